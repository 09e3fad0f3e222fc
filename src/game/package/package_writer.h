// Writing a whole level package whose entries come from memory or from the
// same-named entries of packages already read, streamed through one buffer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <variant>

#include "common/result.h"
#include "game/package/package_format.h"
#include "game/package/package_index.h"

namespace tessaloom::game {

struct PackageSource {
  // Bytes that the caller holds for the duration of the write.
  struct Bytes {
    std::span<const std::uint8_t> data;
  };
  // The entry of the same name in this package, copied from its file.
  struct FromPackage {
    const PackageIndex* index = nullptr;
  };
  std::variant<Bytes, FromPackage> from;

  static PackageSource bytes(std::span<const std::uint8_t> data) { return {Bytes{data}}; }
  static PackageSource from_package(const PackageIndex& index) { return {FromPackage{&index}}; }
};

struct PackageItem {
  std::string name;
  PackageSource source;
};

// Called after each entry with 0.15 + 0.75 × entries written / entries.
using PackageProgress = std::function<void(double)>;

// Writes the items in order, then the table of contents, then the caller's
// header carrying the table's offset, and flushes the file to the disk. The
// output is left in place when the write fails: callers write under a
// temporary name and rename only after success.
Status write_package(const std::filesystem::path& path, const PackageHeader& header,
                     std::span<const PackageItem> items, const PackageProgress& progress);

}  // namespace tessaloom::game
