/*
 * Streams a package to disk front to back: a zeroed header, each item's data in order, the table
 * of contents, and last the real header over the zeros. write_package owns the output file,
 * write_items drives a Writer through the items and collects their sizes, and finish turns those
 * sizes into table records. All but the final header goes through one OutputBuffer, which must be
 * flushed before the header is written at offset 0. The first failure ends the write and supplies
 * the message the caller gets.
 */
#include "game/package/package_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "common/little_endian.h"
#include "common/utf8_lossy.h"
#include "game/package/package_file.h"

namespace tessaloom::game {

namespace {

// Reported when a name is too long for the 32-bit length field of its table record.
constexpr const char* kOutOfRange = "out of range integral type conversion attempted";

// Every byte of the new package passes through this one buffer, so copying a
// large entry never holds it in memory whole.
class OutputBuffer {
 public:
  explicit OutputBuffer(PackageFile& file) : file_(file), buffer_(kPackageWriteBufferSize) {}

  // Flushes only when more bytes arrive at a full buffer, so data can stay behind after any put.
  // The last bytes reach the file only through an explicit flush().
  Status put(const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
      if (used_ == buffer_.size()) {
        if (auto s = flush(); !s) return s;
      }
      const std::size_t step = std::min(n, buffer_.size() - used_);
      std::memcpy(buffer_.data() + used_, data, step);
      used_ += step;
      data += step;
      n -= step;
    }
    return {};
  }

  // Free space at the buffer's end to fill in place; flushes first when full.
  Result<std::span<std::uint8_t>> space() {
    if (used_ == buffer_.size()) {
      if (auto s = flush(); !s) return s.error();
    }
    return std::span<std::uint8_t>(buffer_.data() + used_, buffer_.size() - used_);
  }
  // The caller has filled n bytes at the start of the span from space(); n may not exceed that
  // span, as later writes trust used_.
  void commit(std::size_t n) { used_ += n; }

  // Empties the buffer even when the write fails. The bytes are not kept for a retry, so an error
  // here has to end the whole write.
  Status flush() {
    if (used_ == 0) return {};
    auto s = file_.write_all(buffer_.data(), used_);
    used_ = 0;
    return s;
  }

 private:
  PackageFile& file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
};

class Writer {
 public:
  Writer(const std::filesystem::path& path, PackageFile& out) : shown_(path_text(path)), out_(out), buffer_(out) {}

  Error cant_write(const std::string& why) const { return error(fmt::format("can't write {}: {}", shown_, why)); }

  // Writes one item's data and answers the number of bytes written.
  Result<std::uint64_t> write_item(const PackageItem& item) {
    if (const auto* bytes = std::get_if<PackageSource::Bytes>(&item.source.from)) {
      if (auto s = buffer_.put(bytes->data.data(), bytes->data.size()); !s) return cant_write(s.error().text);
      return static_cast<std::uint64_t>(bytes->data.size());
    }
    // The index must be non-null and outlive the writer, because its address is also the key under
    // which the open source file is kept.
    const PackageIndex& index = *std::get<PackageSource::FromPackage>(item.source.from).index;
    const PackageEntry* entry = find_package_entry(index, item.name);
    if (!entry) return error(fmt::format("no {} in {}", item.name, path_text(index.path)));
    auto source = source_file(index);
    if (!source) return source.error();
    return copy_entry(**source, *entry, item.name, index);
  }

  // Needs one size per item in item order, since offsets are the running sum of the sizes. With a
  // 64-byte header, sizes 3, 0 and 5 give offsets 64, 67 and 67, and the table lands at 72.
  Status finish(std::span<const PackageItem> items, const std::vector<std::uint64_t>& sizes,
                const PackageHeader& header) {
    std::vector<std::uint8_t> head(kTocHeadSize, 0);
    std::memcpy(head.data(), kTocTag.data(), kTocTag.size());
    store_le<std::uint64_t>(head.data() + kTocCountAt, items.size());
    if (auto s = buffer_.put(head.data(), head.size()); !s) return cant_write(s.error().text);

    std::uint64_t offset = kPackageHeaderSize;
    std::vector<std::uint8_t> record;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string& name = items[i].name;
      if (name.size() > std::numeric_limits<std::uint32_t>::max()) return error(kOutOfRange);
      record.clear();
      append_u32_le(record, static_cast<std::uint32_t>(name.size()));
      record.insert(record.end(), name.begin(), name.end());
      // The closing zero isn't counted in the length field. A record thus takes 4 + 1 + 8 + 8 = 21
      // bytes plus the name.
      record.push_back(0);
      append_u64_le(record, sizes[i]);
      append_u64_le(record, offset);
      offset += sizes[i];
      if (auto s = buffer_.put(record.data(), record.size()); !s) return cant_write(s.error().text);
    }
    // The header write below bypasses the buffer, so the table's tail has to go out first. The
    // sync comes after both so that it covers the patched header too.
    if (auto s = buffer_.flush(); !s) return cant_write(s.error().text);

    // `offset` now stands right after the last entry's data: the table.
    PackageHeader patched = header;
    store_le<std::uint64_t>(patched.data() + kTocOffsetAt, offset);
    if (auto s = out_.write_at(0, patched.data(), patched.size()); !s) return cant_write(s.error().text);
    if (auto s = out_.sync(); !s) return cant_write(s.error().text);
    return {};
  }

  OutputBuffer& buffer() { return buffer_; }

 private:
  // Each source package is opened once per write, however many of its
  // entries are copied, and closed when the writer goes.
  Result<PackageFile*> source_file(const PackageIndex& index) {
    // Keyed by the index's address, not its path. Map nodes don't move, so a returned pointer
    // stays valid while other sources are added.
    auto it = sources_.find(&index);
    if (it == sources_.end()) {
      auto opened = PackageFile::open_for_reading(index.path);
      if (!opened) return error(fmt::format("can't read {}: {}", path_text(index.path), opened.error().text));
      it = sources_.emplace(&index, std::move(*opened)).first;
    }
    return &it->second;
  }

  // Reads straight into the buffer's free space and advances by what each read delivered, so short
  // reads are fine. An entry of size 0 reads nothing.
  Result<std::uint64_t> copy_entry(const PackageFile& source, const PackageEntry& entry, const std::string& name,
                                   const PackageIndex& index) {
    std::uint64_t at = entry.offset;
    std::uint64_t left = entry.size;
    while (left > 0) {
      auto space = buffer_.space();
      if (!space) return cant_write(space.error().text);
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(space->size(), left));
      auto got = source.read_at(at, space->data(), want);
      if (!got) return cant_write(got.error().text);
      // Nothing read while bytes are still due means the file ends before the recorded size;
      // without this check the loop would never finish.
      if (*got == 0) return error(fmt::format("{} is cut short in {}", name, path_text(index.path)));
      buffer_.commit(*got);
      at += *got;
      left -= *got;
    }
    return entry.size;
  }

  std::string shown_;
  PackageFile& out_;
  OutputBuffer buffer_;
  std::map<const PackageIndex*, PackageFile> sources_;
};

Status write_items(Writer& writer, const PackageHeader& header, std::span<const PackageItem> items,
                   const PackageProgress& progress) {
  // Room for the header, written last once the table's offset is known.
  const std::uint8_t placeholder[kPackageHeaderSize] = {};
  if (auto s = writer.buffer().put(placeholder, sizeof placeholder); !s) return writer.cant_write(s.error().text);

  std::vector<std::uint64_t> sizes;
  sizes.reserve(items.size());
  const double n = static_cast<double>(items.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    auto size = writer.write_item(items[k]);
    if (!size) return size.error();
    sizes.push_back(*size);
    // Three items report 0.4, 0.65 and 0.9. Without items the loop is skipped, so n = 0 never
    // divides.
    if (progress) progress(0.15 + 0.75 * static_cast<double>(k + 1) / n);
  }
  return writer.finish(items, sizes, header);
}

}  // namespace

Status write_package(const std::filesystem::path& path, const PackageHeader& header,
                     std::span<const PackageItem> items, const PackageProgress& progress) {
  auto out = PackageFile::create(path);
  if (!out) return error(fmt::format("can't write {}: {}", path_text(path), out.error().text));
  Status result;
  {
    Writer writer(path, *out);
    try {
      result = write_items(writer, header, items, progress);
    } catch (const std::bad_alloc&) {
      result = writer.cant_write(system_error_text(ENOMEM));
    }
  }  // source packages close here
  // The file is closed after a failure as well, but an earlier error takes precedence over one
  // from closing.
  auto closed = out->close();
  if (result && !closed) return error(fmt::format("can't write {}: {}", path_text(path), closed.error().text));
  return result;
}

}  // namespace tessaloom::game
