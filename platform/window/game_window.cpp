#include "platform/window/game_window.h"

#include <SDL.h>
#include <imgui.h>

#include <cstdio>

#include "platform/engine/render/scene_view.h"
#include "platform/engine/ui/user_settings.h"
#include "platform/engine/ui/widgets.h"
#include "platform/window/graphics_options.h"
#include "platform/window/portrait_cover.h"
#include "platform/window/sound_levels.h"

namespace window {
namespace {

constexpr SDL_Keycode kFrameTimeKey = SDLK_F3;

engine::Vec2 ScreenOf(const engine::GlWindow& w) { return {static_cast<float>(w.width()), static_cast<float>(w.height())}; }

void DrawOnScreenControls(ImDrawList& list, ImFont* font, const engine::Vec2& screen, const touch::DeviceMapping& devices) {
  const touch::OnScreenLayout layout = touch::LayOutOnScreenControls(screen);
  const ImU32 ring = IM_COL32(255, 255, 255, 110), fill = IM_COL32(20, 24, 30, 80), text = IM_COL32(255, 255, 255, 200);
  const ImVec2 stick{layout.stickCentre.x, layout.stickCentre.y};
  list.AddCircleFilled(stick, layout.stickRadius, fill, 40);
  list.AddCircle(stick, layout.stickRadius, ring, 40, 3);
  const engine::Vec2 v = devices.stickValue();
  // Stick y grows upwards and screen y downwards, hence the minus. At a full push the knob moves
  // 0.6 radii, and with its own 0.4 it just touches the ring.
  list.AddCircleFilled({stick.x + v.x * layout.stickRadius * 0.6f, stick.y - v.y * layout.stickRadius * 0.6f},
                       layout.stickRadius * 0.4f, ring, 32);
  for (const touch::OnScreenButton& b : layout.buttons) {
    list.AddCircleFilled({b.centre.x, b.centre.y}, b.radius, fill, 32);
    list.AddCircle({b.centre.x, b.centre.y}, b.radius, ring, 32, 3);
    engine::DrawCentredText(list, font, b.radius * 0.55f, b.centre - engine::Vec2{b.radius, b.radius},
                            b.centre + engine::Vec2{b.radius, b.radius}, text, b.label);
  }
}

}  // namespace

GameWindow::~GameWindow() {
  // The painter and renderer hold GL objects; they go while the context still exists.
  painter_.reset();
  renderer_.reset();
  window_.reset();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::unique_ptr<GameWindow> GameWindow::Open(engine::Runtime& runtime, std::string& error) {
  std::unique_ptr<GameWindow> gw(new GameWindow(runtime));
  const engine::UserSettings& settings = engine::Settings(runtime).settings();
  engine::WindowOptions options;
  options.fullscreen = settings.fullscreen;
  options.vsync = settings.vsync;
  gw->window_ = engine::GlWindow::Open(options, error);
  if (!gw->window_) return nullptr;
  gw->renderer_ = engine::Renderer::Create(gw->window_->dialect(), error);
  if (!gw->renderer_) return nullptr;
  std::string uiError;
  gw->painter_ = engine::UiPainter::Create(gw->window_->dialect(), engine::FindUiFont(), runtime.log(), uiError);
  if (!gw->painter_) {
    error = "the UI drawing could not start on this GL context: " + uiError;
    return nullptr;
  }
  // Controllers are optional: without the subsystem the keyboard, mouse and touch still work.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  return gw;
}

void GameWindow::ApplySettings() {
  engine::UserSettingsService& service = engine::Settings(runtime_);
  if (service.revision() == appliedSettings_) return;
  appliedSettings_ = service.revision();
  const engine::UserSettings& s = service.settings();
  window_->SetFullscreen(s.fullscreen);
  window_->SetVsync(s.vsync);
  ApplySoundLevels(runtime_, s);
  devices_.SetLookTuning(s.lookSensitivity, s.invertLook);
  fieldOfViewOffset_ = s.fieldOfView - engine::UserSettings{}.fieldOfView;
  renderOptions_ = GraphicsOptions(s);
  pixelRatioCap_ = s.pixelRatioCap;
}

PixelSize GameWindow::CappedDrawableSize(PixelSize windowPoints, float devicePixelRatio) const {
  return DrawableSizeFor(windowPoints, devicePixelRatio, pixelRatioCap_);
}

void GameWindow::PointerLockLost() {
  if (!pointerLocked_) return;  // the game only locks it in live play
  touch::TouchInput& input = touch::Input(runtime_);
  input.SetPointerLocked(false);
  input.SetButton(touch::Button::Pause, true);
  input.SetButton(touch::Button::Pause, false);
  pointerLocked_ = sdlLocked_ = false;
  SDL_SetRelativeMouseMode(SDL_FALSE);
}

bool GameWindow::portraitCovered() const { return portrait_; }

void GameWindow::CoverForPortrait(bool portrait) {
  if (portrait == portrait_) return;
  portrait_ = portrait;
  if (!portrait) return;
  // Whatever was held when the phone turned would stay held under the cover.
  touch::TouchInput& input = touch::Input(runtime_);
  input.ReleaseAll();
  input.SetPointerLocked(false);
  pointer_.ReleaseGrabs();
  devices_.ShowOnScreenControls(false, input);
}

void GameWindow::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    quit_ = true;
    return;
  }
  if (focus_.Handle(event, runtime_)) {
    if (!focus_.focused()) {
      pointer_.ReleaseGrabs();
      PointerLockLost();
    }
    return;
  }
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    SDL_GameControllerOpen(event.cdevice.which);
    return;
  }
  const engine::Vec2 screen = ScreenOf(*window_);
  CoverForPortrait(IsPortrait(screen));
  if (portrait_ && IsPlayerInput(event)) return;  // the cover takes it
  if (event.type == SDL_KEYDOWN && event.key.keysym.sym == kFrameTimeKey && !event.key.repeat) {
    showFrameTime_ = !showFrameTime_;
    return;
  }
  touch::TouchInput& input = touch::Input(runtime_);
  if (pointer_.Handle(event, runtime_, screen)) return;
  // A widget button with a key of its own (the HUD's "+ HEALTH" on H) takes that key.
  if (event.type == SDL_KEYDOWN && !event.key.repeat) {
    if (engine::Button* button = engine::ui::ButtonForKey(runtime_, SDL_GetKeyName(event.key.keysym.sym), screen)) {
      button->Press();
      return;
    }
  }
  if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) input.SetPointerLocked(false);
  devices_.Handle(event, input, screen);
}

void GameWindow::Draw(float seconds) {
  const int w = window_->width(), h = window_->height();
  const engine::Vec2 screen{static_cast<float>(w), static_cast<float>(h)};
  CoverForPortrait(IsPortrait(screen));
  // Under the cover the 3D view would not be seen.
  if (!portrait_) {
    int pointsWide = 0, pointsHigh = 0;
    SDL_GetWindowSize(window_->sdlWindow(), &pointsWide, &pointsHigh);
    const PixelSize drawable{w, h};
    const float ratio = pointsWide > 0 ? static_cast<float>(w) / static_cast<float>(pointsWide) : 1.0f;
    engine::RenderOptions options = renderOptions_;
    options.renderScale =
        CappedRenderScale(options.renderScale, drawable, CappedDrawableSize({pointsWide, pointsHigh}, ratio));
    const engine::SceneView view = engine::GatherSceneView(runtime_, h > 0 ? screen.x / screen.y : 1, fieldOfViewOffset_);
    renderer_->Draw(view, w, h, options);
    // A surface's program that does not build on this GL is drawn flat; said once.
    if (!programErrorLogged_ && !renderer_->programError().empty()) {
      runtime_.log().Warning("a surface's shader did not build, its meshes are drawn in flat colour: " +
                             renderer_->programError());
      programErrorLogged_ = true;
    }
  }
  smoothedFrameMs_ += (seconds * 1000 - smoothedFrameMs_) * 0.1f;
  painter_->Draw(runtime_, screen, seconds, [&](ImDrawList& list, ImFont* font) {
    if (portrait_) {
      DrawPortraitCover(list, font, screen);
      return;
    }
    if (devices_.onScreenControlsShown()) DrawOnScreenControls(list, font, screen, devices_);
    if (showFrameTime_) {
      char text[64];
      std::snprintf(text, sizeof text, "%.1f ms  %d draws", static_cast<double>(smoothedFrameMs_), renderer_->lastDrawCount());
      list.AddText(font, 22 * screen.y / 720, {10, 10}, IM_COL32(255, 255, 80, 255), text);
    }
  });
  if (keepFrames_) lastFrame_ = engine::ReadFramebuffer(w, h);
}

bool GameWindow::Frame(float seconds) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  // Relative mouse mode dropped behind the game's back (the browser's Esc, the desktop).
  if (pointerLocked_ && sdlLocked_ && !SDL_GetRelativeMouseMode()) PointerLockLost();
  ApplySettings();
  touch::TouchInput& input = touch::Input(runtime_);
  if (input.pointerLocked() != pointerLocked_) {
    pointerLocked_ = input.pointerLocked();
    sdlLocked_ = SDL_SetRelativeMouseMode(pointerLocked_ ? SDL_TRUE : SDL_FALSE) == 0 && pointerLocked_;
  }
  SDL_ShowCursor(input.pointerVisible() && !pointerLocked_ ? SDL_ENABLE : SDL_DISABLE);
  if (focus_.focused()) devices_.Tick(input, seconds);
  if (focus_.StepFrame(runtime_, seconds)) pointer_.DeliverDrags();
  // The on-screen controls are there only while the frame just run allowed live-play input.
  devices_.ShowOnScreenControls(input.pointerLockAllowed() && !portrait_, input);
  Draw(seconds);
  window_->Swap();
  return !quit_ && !runtime_.app().quitRequested();
}

bool GameWindow::ShowFrame(float seconds) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) quit_ = true;
  }
  ApplySettings();
  runtime_.Frame(seconds);
  Draw(seconds);
  window_->Swap();
  return !quit_ && !runtime_.app().quitRequested();
}

}  // namespace window
