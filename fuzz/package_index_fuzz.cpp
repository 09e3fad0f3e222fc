// Feeds arbitrary bytes to the package reader as a file: the table of
// contents must be read or refused, and every listed entry read or refused,
// without a crash, a hang or a leak. An odd first byte puts a good header in
// front whose table offset the second byte chooses, so that the fuzzer
// spends its time in the table rather than on the header's tag.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "game/package/package_index.h"

namespace {

// One name per process, made afresh for every input and removed after it:
// libFuzzer ends without running static destructors.
const std::string& scratch_path() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("tessaloom-fuzz-package-" + std::to_string(::getpid()))).string();
  return path;
}

void check(const std::string& path) {
  auto index = tessaloom::game::read_package_index(path);
  if (!index) return;
  if (index->by_name.size() > index->entries.size()) abort();
  for (const auto& entry : index->entries) {
    auto bytes = tessaloom::game::read_package_entry(*index, entry.name);
    if (bytes && bytes->size() != index->entries[index->by_name.at(entry.name)].size) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (size >= 2 && (data[0] & 1) != 0) {
    bytes.assign(tessaloom::game::kPackageHeaderSize, 0);
    std::memcpy(bytes.data(), "simp", 4);
    const std::uint64_t toc = tessaloom::game::kPackageHeaderSize + data[1];
    tessaloom::store_le<std::uint64_t>(bytes.data() + tessaloom::game::kTocOffsetAt, toc);
    bytes.insert(bytes.end(), data + 2, data + size);
  }
  FILE* file = std::fopen(scratch_path().c_str(), "wb");
  if (file == nullptr) abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) abort();
  std::fclose(file);
  check(scratch_path());
  ::unlink(scratch_path().c_str());
  return 0;
}
