/*
 * Builds save folders, backups and status files for tests, and reads trees back to compare.
 * FileMap is the common form: write_files puts one on disk, read_files gets one back and digest_of
 * hashes one. write_backup joins these, storing a tree beside the snapshot.json that record_for
 * makes. Failed writes throw, while a walk that meets a listing error stops with what it has
 * found.
 */
#include "testing/save_trees.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "common/sha256.h"
#include "common/utf8_lossy.h"

namespace tessaloom::testing {
namespace fs = std::filesystem;
namespace {

void write_one(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("couldn't write " + path.string());
}

std::string read_one(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void append_u16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void append_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void append_u64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

void write_files(const fs::path& folder, const FileMap& files) {
  fs::create_directories(folder);
  for (const auto& [relative, content] : files) write_one(folder / relative, content);
}

FileMap read_files(const fs::path& folder) {
  FileMap files;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return files;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // is_regular_file follows links, so links must be ruled out first or a link to a file would
    // count as one.
    if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
    files[fs::relative(it->path(), folder).generic_string()] = read_one(it->path());
  }
  return files;
}

std::vector<std::string> folders_below(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_symlink(ec) && it->is_directory(ec)) found.push_back(fs::relative(it->path(), folder).generic_string());
  }
  // The directory iterator promises no order, so sorting makes the answer comparable.
  std::sort(found.begin(), found.end());
  return found;
}

std::string digest_of(const FileMap& files) {
  // Sorted again because utf8_lossy can change names that aren't UTF-8, and with them the map's
  // order. The pointers lead into `files`, which outlives this list.
  std::vector<std::pair<std::string, const std::string*>> sorted;
  for (const auto& [relative, content] : files) sorted.emplace_back(utf8_lossy(relative), &content);
  std::sort(sorted.begin(), sorted.end());
  std::string input;
  for (const auto& [text, content] : sorted) {
    // Each length goes before its bytes, so moving a byte from name to content changes the input.
    // For "top.txt" holding "save a" that is 7 in eight bytes, the name, 6 in eight bytes, the
    // content.
    append_u64(input, text.size());
    input += text;
    append_u64(input, content->size());
    input += *content;
  }
  return sha256_hex(input);
}

FileMap small_save(std::string_view flavour) {
  // The flavour reaches all four files, so "a" and "b" differ in each; an empty one fills slot.bin
  // with 'x'.
  const std::string f(flavour);
  return {
      {"default/Status.sokoban_status", status_bytes({.current = "garden_" + f, .entries = {{"garden_01", true}}})},
      {"default/options.ini", "volume=" + f + "\n"},
      {"profiles/one/slot.bin", std::string(300, f.empty() ? 'x' : f[0])},
      {"top.txt", "save " + f},
  };
}

fs::path add_odd_entries(const fs::path& folder) {
  fs::create_directories(folder);
  // A sibling of `folder`, so a walk gets there only by following the link.
  const fs::path outside = fs::path(folder.string() + "-outside");
  write_one(outside / "elsewhere.txt", "not part of the save");
  // Leads to a file only if `folder` already holds top.txt, as a small_save does.
  fs::create_symlink(folder / "top.txt", folder / "link-to-file");
  fs::create_directory_symlink(outside, folder / "link-to-folder");
  fs::create_symlink(folder / "nowhere", folder / "dangling");
  // Opening a pipe to read blocks until a writer comes, so a listing that reads it would hang.
  if (::mkfifo((folder / "pipe").c_str(), 0644) != 0) throw std::runtime_error("couldn't make a pipe");
  return outside;
}

// `created` goes in unescaped, so it must hold no quotes or backslashes unless a broken record is
// wanted.
std::string record_for(const FileMap& files, const std::string& created, bool clean) {
  return fmt::format("{{\n  \"created\": \"{}\",\n  \"files\": {},\n  \"digest\": \"{}\",\n  \"clean\": {}\n}}", created,
                     files.size(), digest_of(files), clean ? "true" : "false");
}

fs::path write_backup(const fs::path& backups, const std::string& name, const BackupSpec& spec) {
  const fs::path folder = backups / name;
  write_files(folder, spec.files);
  // `no_record` wins over `record`, and `record` over `created` and `clean`. A name from stamp_at
  // is exactly 20 bytes, so it becomes `created` whole.
  if (!spec.no_record) {
    write_one(folder / "snapshot.json",
              spec.record ? *spec.record : record_for(spec.files, spec.created.value_or(name.substr(0, 20)), spec.clean));
  }
  return folder;
}

std::string status_bytes(const StatusFile& file) {
  std::string out;
  for (int i = 0; i < 119; ++i) out.push_back(static_cast<char>(0xA0 + i % 16));
  // A recorded length or count replaces only the number: 500 for "garden_01" claims 500 bytes, yet
  // the same 9 follow.
  append_u16(out, file.recorded_current_length.value_or(static_cast<std::uint16_t>(file.current.size())));
  out += file.current;
  append_u16(out, static_cast<std::uint16_t>(file.second.size()));
  out += file.second;
  append_u32(out, file.recorded_count.value_or(static_cast<std::uint32_t>(file.entries.size())));
  for (std::size_t i = 0; i < file.entries.size(); ++i) {
    append_u16(out, static_cast<std::uint16_t>(file.entries[i].name.size()));
    out += file.entries[i].name;
    if (!(file.drop_last_flag && i + 1 == file.entries.size())) out.push_back(file.entries[i].solved ? '\x01' : '\x00');
  }
  out.append(file.trailing, '\x00');
  // The cut comes last and only shortens. The default file is 143 bytes, so `cut_at` 120 ends it
  // halfway through the first length.
  if (file.cut_at && *file.cut_at < out.size()) out.resize(*file.cut_at);
  return out;
}

// Two digits keep text order the same as time order for seconds 0 to 59.
std::string stamp_at(int second) { return fmt::format("2031-04-07T18-05-{:02}Z", second); }

}  // namespace tessaloom::testing
