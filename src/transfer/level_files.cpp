/*
 * Runs the import and export commands: each reads its arguments, shows a dialog and then touches
 * the chosen files. On import, a file that can't be read becomes an entry with an error word, so
 * the others still arrive; on export, a failed write fails the whole command. Cancelling a dialog
 * is a normal answer, an empty array or false, and is not logged.
 */
#include "transfer/level_files.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/read_at_most.h"
#include "common/utf8_lossy.h"
#include "lib/command_table.h"
#include "logs/log.h"
#include "transfer/replace_file.h"

namespace tessaloom::transfer {
namespace {

namespace fs = std::filesystem;

// A path such as "/a/b/" or one ending in ".." has no usable last part, so the whole path is shown
// instead.
std::string file_name_text(const fs::path& path) {
  const fs::path last = path.filename();
  if (last.empty() || last == "." || last == "..") return utf8_lossy(path.native());
  return utf8_lossy(last.native());
}

std::vector<FileFilter> json_filter(std::string kind) { return {FileFilter{std::move(kind), {"json"}}}; }

Result<Answer> level_files_pick(Call& call) {
  auto window = call.window();
  if (!window) return window.error();
  auto title = call.text("title");
  if (!title) return title.error();
  auto kind = call.text("kind");
  if (!kind) return kind.error();

  auto paths = call.app().dialogs().pick_files(
      OpenFilesDialog{.parent_label = *window, .title = *title, .filters = json_filter(*kind), .multiple = true});
  if (!paths) return Answer{Json::array()};
  // One empty path refuses the whole choice before any file is read.
  if (std::any_of(paths->begin(), paths->end(), [](const fs::path& p) { return p.empty(); })) {
    return error("the file dialog answered something that isn't a file path");
  }
  logs::info(kTransferTarget, fmt::format("importing {} level files", paths->size()));
  // One file at a time, in the dialog's order: at most one is open.
  Json files = Json::array();
  for (const auto& path : *paths) files.push_back(picked_file_json(read_picked_file(path)));
  return Answer{std::move(files)};
}

Result<Answer> level_save_file(Call& call) {
  auto window = call.window();
  if (!window) return window.error();
  auto file_name = call.text("fileName");
  if (!file_name) return file_name.error();
  auto title = call.text("title");
  if (!title) return title.error();
  auto kind = call.text("kind");
  if (!kind) return kind.error();
  auto text = call.text("text");
  if (!text) return text.error();

  auto path = call.app().dialogs().save_file(SaveFileDialog{
      .parent_label = *window, .title = *title, .suggested_name = *file_name, .filters = json_filter(*kind)});
  if (!path) return Answer{Json(false)};
  if (path->empty()) return error("the file dialog answered something that isn't a file path");
  if (auto written = replace_file(*path, *text); !written) {
    // The log and the page get the same system text; neither message adds the chosen path.
    logs::error(kTransferTarget, fmt::format("couldn't export a level to a file: {}", written.error().text));
    return written.error();
  }
  logs::info(kTransferTarget, "exported a level to a file");
  return Answer{Json(true)};
}

}  // namespace

PickedFile read_picked_file(const fs::path& path) {
  PickedFile file;
  file.name = file_name_text(path);
  // The extra byte tells a file of exactly 8388608 bytes, which is accepted, from a longer one
  // without reading the rest of it.
  auto bytes = read_at_most(path, kPickedFileLimit + 1);
  if (!bytes) {
    logs::warn(kTransferTarget, fmt::format("couldn't read a picked file: {}", bytes.error().text));
    // The page gets this fixed word; the system's reason goes to the log.
    file.error = "unreadable";
  } else if (bytes->size() > kPickedFileLimit) {
    file.error = "too_large";
  } else {
    // The limit counts raw bytes, so the text can come out longer: a bad byte may become a
    // three-byte replacement character.
    file.text = utf8_lossy(*bytes);
  }
  return file;
}

// Absent fields are left out rather than written as null, so the page can test for the key.
Json picked_file_json(const PickedFile& file) {
  Json out = Json::object();
  out["name"] = file.name;
  if (file.text) out["text"] = *file.text;
  if (file.error) out["error"] = *file.error;
  return out;
}

void add_level_file_commands(CommandTable& table) {
  table.add_task("level_files_pick", level_files_pick);
  table.add_task("level_save_file", level_save_file);
}

}  // namespace tessaloom::transfer
