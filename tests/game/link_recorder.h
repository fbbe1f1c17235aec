#pragma once
// The store and share links a scene asks the platform to open, kept for the test to read
// instead of opened.

#include <string>
#include <vector>

#include "platform/engine/core/runtime.h"

namespace gametest {

inline void RecordOpenedLinks(engine::Runtime& runtime, std::vector<std::string>& opened) {
  runtime.app().SetLinkOpener([&opened](const std::string& link) {
    opened.push_back(link);
    return true;
  });
}

}  // namespace gametest
