#pragma once
// The game in a window: one call runs one frame (events in, a game frame, the 3D view, the
// widgets and on-screen controls, the swap), so a desktop loop and a browser's frame callback
// can both drive it. Applies the player's settings (display, sound level, look, field of view)
// as they change. The on-screen controls show only in live play; a window taller than wide is
// covered by the "turn your phone" line, which keeps the player's input from the game.

#include <memory>
#include <string>

#include "platform/engine/core/runtime.h"
#include "platform/engine/render/gl_window.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/render/screenshot.h"
#include "platform/engine/ui/ui_painter.h"
#include "platform/engine/ui/user_settings.h"
#include "platform/touch/device_mapping.h"
#include "platform/window/drawable_size.h"
#include "platform/window/focus_gate.h"
#include "platform/window/pointer_router.h"

namespace window {

class GameWindow {
 public:
  ~GameWindow();
  // Null with the reason in `error` when no window or GL context can be made.
  static std::unique_ptr<GameWindow> Open(engine::Runtime& runtime, std::string& error);

  // One frame of `seconds` (the real time since the last one). False once the player closed the
  // window or the game asked to quit.
  bool Frame(float seconds);
  // One frame of `seconds` that only shows the game: no input reaches it from the devices (a
  // bot plays), the frame runs whether or not the window has focus, and closing the window
  // still ends the run. False once the window was closed or the game asked to quit.
  bool ShowFrame(float seconds);
  // The drawable a window of `windowPoints` wants at `devicePixelRatio` device pixels per point:
  // the ratio up to the player's cap (`UserSettings::pixelRatioCap`). The web page sizes its
  // canvas by it; natively a larger drawable draws its 3D view at this size and scales it up.
  PixelSize CappedDrawableSize(PixelSize windowPoints, float devicePixelRatio) const;
  // The pointer lock was taken from the game (the browser took Esc; the desktop took the
  // pointer, or the window lost focus while locked): in live play that pauses as Esc does, by a
  // tap of "Pause" the next frame reads. Without a lock it does nothing.
  void PointerLockLost();
  // The "turn your phone" cover is over the view (the window is taller than wide).
  bool portraitCovered() const;
  // The last frame as drawn, read before its swap.
  const engine::Pixels& lastFrame() const { return lastFrame_; }
  // Keep a copy of every frame drawn (for screenshots); off by default, it costs a read-back.
  void KeepFrames(bool keep) { keepFrames_ = keep; }
  FocusGate& focus() { return focus_; }
  engine::GlWindow& glWindow() { return *window_; }
  engine::Renderer& renderer() { return *renderer_; }
  engine::UiPainter& painter() { return *painter_; }
  const touch::DeviceMapping& devices() const { return devices_; }
  bool frameTimeShown() const { return showFrameTime_; }

 private:
  explicit GameWindow(engine::Runtime& runtime) : runtime_(runtime) {}
  void HandleEvent(const SDL_Event& event);
  void ApplySettings();
  void Draw(float seconds);
  void CoverForPortrait(bool portrait);

  engine::Runtime& runtime_;
  std::unique_ptr<engine::GlWindow> window_;
  std::unique_ptr<engine::Renderer> renderer_;
  std::unique_ptr<engine::UiPainter> painter_;
  touch::DeviceMapping devices_;
  FocusGate focus_;
  PointerRouter pointer_;
  engine::Pixels lastFrame_;
  bool keepFrames_ = false;
  bool quit_ = false;
  bool showFrameTime_ = false;
  bool programErrorLogged_ = false;
  float smoothedFrameMs_ = 16.7f;
  unsigned appliedSettings_ = ~0u;
  float fieldOfViewOffset_ = 0;
  engine::RenderOptions renderOptions_;
  bool pointerLocked_ = false;  // the lock as last applied to SDL
  bool sdlLocked_ = false;      // SDL took it (a display may refuse relative mouse mode)
  bool portrait_ = false;
  float pixelRatioCap_ = engine::UserSettings{}.pixelRatioCap;
};

}  // namespace window
