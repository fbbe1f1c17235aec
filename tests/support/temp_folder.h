#pragma once
// A fresh folder of the test's (or benchmark's) own under the system's temp folder, removed with
// everything in it when the object goes. The name is unique on the machine (mkdtemp), so runs of
// other builds at the same time never share it.

#include <filesystem>
#include <string_view>

namespace testsupport {

class TempFolder {
 public:
  // `prefix` starts the folder's name, so a stray folder tells who left it.
  explicit TempFolder(std::string_view prefix = "squadfire-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes `text` to the file, making the folders it needs first.
void WriteText(const std::filesystem::path& file, std::string_view text);

}  // namespace testsupport
