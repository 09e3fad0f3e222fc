// A fresh folder under the system's temporary folder, removed with all it
// holds when the value goes; tests never write anywhere else.
#pragma once

#include <filesystem>
#include <string_view>

namespace tessaloom::testing {

class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view prefix = "tessaloom-test");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace tessaloom::testing
