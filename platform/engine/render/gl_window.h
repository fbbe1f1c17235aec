#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context (GLES 3.0 where that is all
// there is), resizable, switchable to fullscreen, with vsync on or off. It owns no loop: the
// front end polls events and swaps once per frame.

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

enum class GlslDialect;

struct WindowOptions {
  std::string title = "Squadfire";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
};

class GlWindow {
 public:
  ~GlWindow();
  // Null with the reason in `error` when there is no display or no usable GL context.
  static std::unique_ptr<GlWindow> Open(const WindowOptions& options, std::string& error);

  SDL_Window* sdlWindow() const { return window_; }
  void* glContext() const { return context_; }
  GlslDialect dialect() const;
  // Drawable size in pixels.
  int width() const;
  int height() const;
  bool fullscreen() const { return fullscreen_; }
  bool vsync() const { return vsync_; }
  // Desktop-sized fullscreen, so switching never changes the display's mode.
  void SetFullscreen(bool on);
  void SetVsync(bool on);
  void Swap();

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool es_ = false;
  bool fullscreen_ = false;
  bool vsync_ = true;
};

}  // namespace engine
