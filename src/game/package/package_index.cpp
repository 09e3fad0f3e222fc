#include "game/package/package_index.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <span>

#include "common/little_endian.h"
#include "common/utf8_check.h"
#include "common/utf8_lossy.h"
#include "game/package/package_file.h"

namespace tessaloom::game {

namespace {

// Reads the table of contents front to back in small chunks, so that a
// table that claims (or is) a large part of the file never has to sit in
// memory whole. `end` is the file's length, the table's end.
class TableReader {
 public:
  TableReader(const PackageFile& file, std::uint64_t begin, std::uint64_t end)
      : file_(file), pos_(std::min(begin, end)), end_(end), chunk_(64 * 1024) {}

  std::uint64_t remaining() const { return end_ - pos_; }

  // Copies the next `n` bytes into `out` (the caller has checked that the
  // table holds them) and moves past them.
  Status take(std::uint8_t* out, std::size_t n) {
    while (n > 0) {
      if (chunk_at_ == chunk_len_) {
        const auto status = refill();
        if (!status) return status;
      }
      const std::size_t step = std::min(n, chunk_len_ - chunk_at_);
      std::memcpy(out, chunk_.data() + chunk_at_, step);
      chunk_at_ += step;
      pos_ += step;
      out += step;
      n -= step;
    }
    return {};
  }

  Status skip(std::size_t n) {
    std::uint8_t scratch[64];
    while (n > 0) {
      const std::size_t step = std::min(n, sizeof scratch);
      const auto status = take(scratch, step);
      if (!status) return status;
      n -= step;
    }
    return {};
  }

 private:
  Status refill() {
    const std::uint64_t want = std::min<std::uint64_t>(chunk_.size(), end_ - pos_);
    auto got = file_.read_at(pos_, chunk_.data(), static_cast<std::size_t>(want));
    if (!got) return got.error();
    // The file got shorter since its length was taken.
    if (*got == 0) return error(kUnexpectedEnd);
    chunk_len_ = *got;
    chunk_at_ = 0;
    return {};
  }

  const PackageFile& file_;
  std::uint64_t pos_;
  std::uint64_t end_;
  std::vector<std::uint8_t> chunk_;
  std::size_t chunk_len_ = 0;
  std::size_t chunk_at_ = 0;
};

enum class TableFault { damaged, io };

struct TableFailure {
  TableFault fault;
  std::string system_error;
};

// Reads the counted records; a record that overruns the table or names
// itself in bytes that aren't UTF-8 makes the whole table damaged.
std::optional<TableFailure> read_records(TableReader& table, std::uint64_t count,
                                         std::vector<PackageEntry>& entries) {
  for (std::uint64_t i = 0; i < count; ++i) {
    // The count is not trusted to size anything: an absurd count runs out of
    // table bytes and is reported as damage.
    if (table.remaining() < 4) return TableFailure{TableFault::damaged, {}};
    std::uint8_t word[8];
    if (auto s = table.take(word, 4); !s) return TableFailure{TableFault::io, s.error().text};
    const std::uint32_t name_len = load_u32_le(word);
    if (table.remaining() < static_cast<std::uint64_t>(name_len) + 1 + 8 + 8)
      return TableFailure{TableFault::damaged, {}};
    PackageEntry entry;
    entry.name.resize(name_len);
    if (auto s = table.take(reinterpret_cast<std::uint8_t*>(entry.name.data()), name_len); !s)
      return TableFailure{TableFault::io, s.error().text};
    if (!is_valid_utf8(entry.name)) return TableFailure{TableFault::damaged, {}};
    // The byte after the name is written as 0 but never looked at.
    if (auto s = table.skip(1); !s) return TableFailure{TableFault::io, s.error().text};
    if (auto s = table.take(word, 8); !s) return TableFailure{TableFault::io, s.error().text};
    entry.size = load_u64_le(word);
    if (auto s = table.take(word, 8); !s) return TableFailure{TableFault::io, s.error().text};
    entry.offset = load_u64_le(word);
    entries.push_back(std::move(entry));
  }
  return std::nullopt;
}

}  // namespace

Result<PackageIndex> read_package_index(const std::filesystem::path& path) {
  const std::string shown = path_text(path);
  const auto cant_read = [&](const std::string& why) { return error(fmt::format("can't read {}: {}", shown, why)); };
  const auto damaged = [&] { return error(fmt::format("{} has a damaged table of contents", shown)); };

  auto file = PackageFile::open_for_reading(path);
  if (!file) return cant_read(file.error().text);

  PackageIndex index;
  index.path = path;
  auto got = file->read_at(0, index.header.data(), index.header.size());
  if (!got) return cant_read(got.error().text);
  if (*got < kPackageHeaderSize) return cant_read(kUnexpectedEnd);
  if (std::memcmp(index.header.data(), kPackageTag.data(), kPackageTag.size()) != 0)
    return error(fmt::format("{} isn't a Simple_Package file", shown));

  const std::uint64_t toc_offset = load_u64_le(index.header.data() + kTocOffsetAt);
  auto file_size = file->size();
  if (!file_size) return cant_read(file_size.error().text);

  try {
    // An offset at or past the end leaves an empty table, refused below.
    TableReader table(*file, toc_offset, *file_size);
    if (table.remaining() < kTocMinimumSize) return damaged();
    std::uint8_t head[kTocMinimumSize];
    if (auto s = table.take(head, sizeof head); !s) return cant_read(s.error().text);
    if (std::memcmp(head, kTocTag.data(), kTocTag.size()) != 0) return damaged();
    const std::uint64_t count = load_u64_le(head + kTocCountAt);
    if (count > 0) {
      if (table.remaining() < kTocHeadSize - kTocMinimumSize) return damaged();
      if (auto s = table.skip(kTocHeadSize - kTocMinimumSize); !s) return cant_read(s.error().text);
    }
    if (auto failure = read_records(table, count, index.entries)) {
      if (failure->fault == TableFault::io) return cant_read(failure->system_error);
      return damaged();
    }
  } catch (const std::bad_alloc&) {
    return cant_read(system_error_text(ENOMEM));
  }

  index.by_name.reserve(index.entries.size());
  for (std::size_t i = 0; i < index.entries.size(); ++i) index.by_name[index.entries[i].name] = i;
  return index;
}

const PackageEntry* find_package_entry(const PackageIndex& index, std::string_view name) {
  const auto it = index.by_name.find(std::string(name));
  if (it == index.by_name.end() || it->second >= index.entries.size()) return nullptr;
  return &index.entries[it->second];
}

Result<std::vector<std::uint8_t>> read_package_entry(const PackageIndex& index, std::string_view name) {
  const PackageEntry* entry = find_package_entry(index, name);
  if (!entry) return error(fmt::format("no {} in the package", name));
  const auto cant_read = [&](const std::string& why) {
    return error(fmt::format("can't read {} from {}: {}", name, path_text(index.path), why));
  };

  auto file = PackageFile::open_for_reading(index.path);
  if (!file) return cant_read(file.error().text);
  auto file_size = file->size();
  if (!file_size) return cant_read(file_size.error().text);
  // Bound the recorded offset and size by the file before anything is
  // allocated for them; the subtraction cannot overflow the way a sum can.
  if (entry->offset > *file_size || entry->size > *file_size - entry->offset) return cant_read(kUnexpectedEnd);

  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(entry->size));
  } catch (const std::exception&) {
    return cant_read(system_error_text(ENOMEM));
  }
  auto got = file->read_at(entry->offset, bytes.data(), bytes.size());
  if (!got) return cant_read(got.error().text);
  if (*got != bytes.size()) return cant_read(kUnexpectedEnd);
  return bytes;
}

}  // namespace tessaloom::game
