#pragma once
// A game runtime with a real window on the virtual display, stepped and drawn frame by frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/window/game_window.h"
#include "tests/support/game_fixture.h"

namespace windowtest {

class WindowTest : public testsupport::GameTest {
 protected:
  // Opens the window on the current runtime; fails the test when there is no display.
  void OpenWindow() {
    std::string error;
    window_ = window::GameWindow::Open(runtime(), error);
    ASSERT_NE(window_, nullptr) << error;
    window_->KeepFrames(true);
  }
  // Runs and draws frames; the last one is returned.
  const engine::Pixels& Draw(int frames = 1) {
    for (int i = 0; i < frames; ++i) window_->Frame(kFrameTime);
    return window_->lastFrame();
  }
  void TearDown() override {
    window_.reset();
    GameTest::TearDown();
  }
  std::unique_ptr<window::GameWindow> window_;
};

}  // namespace windowtest
