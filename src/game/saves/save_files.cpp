/*
 * Finds where a save's files really are, lists them, digests them and copies them one at a time.
 * save_target follows the links and linked_save_present then checks its answer. The list from
 * list_save_files feeds save_digest, which depends on the sorted order. File access goes through
 * platform::Files, and failures come back as values.
 */
#include "game/saves/save_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "common/sha256.h"
#include "game/saves/names.h"

namespace tessaloom::game::saves {
namespace fs = std::filesystem;
namespace {

void hash_u64_le(Sha256Stream& hash, std::uint64_t value) {
  std::array<std::uint8_t, 8> bytes{};
  // Lowest byte first on any machine: 258 becomes 02 01 and six zero bytes.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  hash.update(bytes);
}

// As many links as the system's own path lookup follows (Linux's MAXSYMLINKS).
constexpr int kLinkHops = 40;

}  // namespace

Result<fs::path> save_target(platform::Files& files, const fs::path& save) {
  fs::path here = save;
  for (int hop = 0;; ++hop) {
    auto kind = files.kind(here);
    // A path that can't be examined is returned as it is, not reported, so callers need
    // linked_save_present to notice a missing target.
    if (!kind || *kind != platform::EntryKind::link) return here;
    // Checked before the link is read, so 40 links are followed and a 41st fails. This also ends a
    // loop of links.
    if (hop == kLinkHops) return error(platform::errno_text(ELOOP));
    auto named = files.read_link(here);
    if (!named) return error(fmt::format("can't read the link {}: {}", path_text(here), named.error().text));
    if (named->empty()) return error(fmt::format("the link {} names nothing", path_text(here)));
    // ".." is kept rather than folded away, since folding it could go wrong where a folder in the
    // path is itself a link.
    here = named->is_absolute() ? *named : here.parent_path() / *named;
    // A target written with a closing "/" still names its folder.
    while (here.has_relative_path() && here.filename().empty()) here = here.parent_path();
  }
}

Status linked_save_present(platform::Files& files, const fs::path& save, const fs::path& target) {
  // Equal paths mean that no link was followed. A missing save is then simply absent, which is not
  // a failure here.
  if (target == save) return {};
  auto kind = files.kind(target);
  if (kind) return {};
  return error(fmt::format("the save folder {} is a link to {}, which can't be found: {}", path_text(save),
                           path_text(target), kind.error().text));
}

Result<SaveFileList> list_save_files(platform::Files& files, const fs::path& folder) {
  SaveFileList list;
  std::vector<fs::path> pending{fs::path()};  // relative to `folder`
  while (!pending.empty()) {
    const fs::path relative = std::move(pending.back());
    pending.pop_back();
    // Joining an empty path would add a closing slash to the folder.
    const fs::path here = relative.empty() ? folder : folder / relative;
    auto entries = files.list(here);
    if (!entries) return error(fmt::format("can't read {}: {}", path_text(here), entries.error().text));
    for (auto& entry : *entries) {
      fs::path path = relative.empty() ? entry.name : relative / entry.name;
      switch (entry.kind) {
        case platform::EntryKind::folder:
          pending.push_back(std::move(path));
          break;
        case platform::EntryKind::file:
          list.push_back({path, path_text(path)});
          break;
        case platform::EntryKind::unreadable:
          // One unreadable entry fails the whole list, so a partial list can't pass for a complete
          // save.
          return error(entry.failure);
        case platform::EntryKind::link:
        case platform::EntryKind::other:
          break;
      }
    }
  }
  std::sort(list.begin(), list.end(), [](const SaveFile& a, const SaveFile& b) {
    if (a.text != b.text) return a.text < b.text;
    // Different names can share one text, as the bytes E8 and E9 both show as U+FFFD. The stored
    // bytes then settle the order and keep the digest repeatable.
    return a.relative.native() < b.relative.native();
  });
  return list;
}

Result<std::string> save_digest(platform::Files& files, const fs::path& folder, const SaveFileList& list) {
  Sha256Stream hash;
  std::vector<std::uint8_t> buffer(kDigestReadSize);
  for (const auto& entry : list) {
    const auto unreadable = [&](const Error& failure) {
      return error(fmt::format("can't read the save's {}: {}", entry.text, failure.text));
    };
    auto file = files.open(folder / entry.relative, platform::OpenMode::read);
    if (!file) return unreadable(file.error());
    auto size = files.size(*file);
    if (!size) return unreadable(size.error());
    // The lengths mark where each name and content ends, so moving bytes from one to the other
    // changes the digest.
    hash_u64_le(hash, entry.text.size());
    hash.update(entry.text);
    hash_u64_le(hash, *size);
    std::uint64_t total = 0;
    // A file that keeps growing is given up on one piece past its size.
    while (total <= *size) {
      auto n = files.read(*file, buffer);
      if (!n) return unreadable(n.error());
      if (*n == 0) break;
      hash.update(std::span<const std::uint8_t>(buffer.data(), *n));
      total += *n;
    }
    if (total != *size) return error(fmt::format("the save's {} changed while read", entry.text));
  }
  return hash.finish_hex();
}

SaveFileList without_record(SaveFileList list) {
  // The whole relative path is compared, so "deeper/snapshot.json" stays in the list.
  std::erase_if(list, [](const SaveFile& f) { return f.relative.native() == kRecordName; });
  return list;
}

Status make_folders_below(platform::Files& files, const fs::path& base, const fs::path& relative) {
  fs::path here = base;
  for (const auto& part : relative) {
    here /= part;
    auto kind = files.kind(here);
    // A link counts as a link here, not as the folder it leads to, so nothing is created on its
    // far side.
    if (kind && *kind == platform::EntryKind::folder) continue;
    if (kind) return error(platform::errno_text(ENOTDIR));
    if (auto made = files.create_folder(here); !made) return made;
  }
  return {};
}

std::optional<CopyFailure> copy_file(platform::Files& files, const fs::path& from, const fs::path& to) {
  auto source = files.open(from, platform::OpenMode::read);
  if (!source) return CopyFailure{CopyStep::open_source, source.error().text};
  // The source is opened first, so an unreadable source leaves an existing target with its
  // content.
  auto target = files.open(to, platform::OpenMode::replace);
  if (!target) return CopyFailure{CopyStep::open_target, target.error().text};
  if (auto copied = files.copy(*source, *target); !copied) return CopyFailure{CopyStep::copy, copied.error().text};
  return std::nullopt;
}

}  // namespace tessaloom::game::saves
