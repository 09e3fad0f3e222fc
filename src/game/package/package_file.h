// A plain file descriptor for the package reader and writer. Failures carry
// the operating system's description of what went wrong; the callers put it
// into their own messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/result.h"

namespace tessaloom::game {

// The description the package messages use for data that end too early.
inline constexpr const char* kUnexpectedEnd = "unexpected end of file";

std::string system_error_text(int err);

class PackageFile {
 public:
  static Result<PackageFile> open_for_reading(const std::filesystem::path& path);
  // Creates the file, replacing any file of that name.
  static Result<PackageFile> create(const std::filesystem::path& path);

  PackageFile(PackageFile&& other) noexcept;
  PackageFile& operator=(PackageFile&& other) noexcept;
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;
  ~PackageFile();

  Result<std::uint64_t> size() const;
  // Reads up to `n` bytes at `offset`; fewer only when the file ends first.
  Result<std::size_t> read_at(std::uint64_t offset, std::uint8_t* out, std::size_t n) const;
  Status write_all(const std::uint8_t* data, std::size_t n);
  Status write_at(std::uint64_t offset, const std::uint8_t* data, std::size_t n);
  // Has the operating system put the file's data on the disk.
  Status sync();
  Status close();

 private:
  explicit PackageFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace tessaloom::game
