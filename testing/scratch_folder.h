// A fresh folder under the system's temporary folder, removed with all it
// holds when the value goes; tests never write anywhere else.
#pragma once

#include <filesystem>
#include <set>
#include <string>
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

// A file's whole content as text ("" when it can't be read), and the names
// of the entries of a folder.
std::string read_text_file(const std::filesystem::path& path);
std::set<std::string> names_in(const std::filesystem::path& folder);

}  // namespace tessaloom::testing
