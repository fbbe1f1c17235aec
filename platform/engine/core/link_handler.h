#pragma once
// Starts the platform's handler for a link that passed the application's checks: the desktop's
// opener natively, a new browser tab in the browser build (web_link_handler.cpp).

#include <string>

namespace engine {

// Empty when the handler was started, otherwise why not.
std::string StartLinkHandler(const std::string& link);

}  // namespace engine
