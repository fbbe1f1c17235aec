#include "platform/engine/render/gl_window.h"

#include <SDL.h>

#include "platform/engine/render/shaders.h"

namespace engine {

// Also runs when Open gives up halfway, hence the null checks. The object exists only once the
// video subsystem has started, so this quit always matches one start.
GlWindow::~GlWindow() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<GlWindow> GlWindow::Open(const WindowOptions& options, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display for the window: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<GlWindow> w(new GlWindow());
  // Core 3.3 first; GLES 3.0 when the driver has no desktop core profile (some stacks refuse
  // SDL's GLX attributes too, so each try is checked).
  struct Attempt {
    int profile, major, minor, flags;
    bool es;
  };
  const Attempt attempts[] = {
#ifndef __EMSCRIPTEN__
      // A browser would answer a core request with WebGL all the same, and GLSL 330 fails there.
      {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG, false},
#endif
      {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, 0, true},
  };
  std::string lastError;
  for (const Attempt& a : attempts) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, a.flags);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags);
    if (!w->window_) {
      lastError = SDL_GetError();
      continue;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) {
      w->es_ = a.es;
      break;
    }
    lastError = SDL_GetError();
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->context_) {
    error = "no OpenGL 3.3 core or GLES 3.0 context: " + lastError;
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  w->fullscreen_ = options.fullscreen;
  w->SetVsync(options.vsync);
  return w;
}

GlslDialect GlWindow::dialect() const { return es_ ? GlslDialect::Es300 : GlslDialect::Core330; }

int GlWindow::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int GlWindow::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void GlWindow::SetFullscreen(bool on) {
  if (on == fullscreen_) return;
  // The flag changes only when SDL accepts the switch, so after a refusal fullscreen() still tells
  // the real state and a later call tries again.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

void GlWindow::SetVsync(bool on) {
  // Adaptive vsync first when asked for it; a driver without it takes plain vsync.
  if (on) {
    // The second call runs only if the first is refused; if both are, vsync_ ends up false
    // although it was asked for.
    vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  } else {
    SDL_GL_SetSwapInterval(0);
    vsync_ = false;
  }
}

void GlWindow::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace engine
