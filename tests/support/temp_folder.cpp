/*
 * Makes a uniquely named folder and removes it with its owner, and writes test files with their
 * parent folders.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

TempFolder::TempFolder(std::string_view prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp replaces the X's inside the string itself, so afterwards pattern holds the real path.
  if (!mkdtemp(pattern.data())) {
    // Saved first, since building the message could change errno.
    const int error = errno;
    throw std::system_error(error, std::generic_category(), "cannot make a temp folder like '" + pattern + "'");
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteText(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace testsupport
