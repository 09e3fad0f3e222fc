#include "transfer/level_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "common/utf8_lossy.h"
#include "lib/command_table.h"
#include "logs/log.h"
#include "transfer/replace_file.h"

namespace tessaloom::transfer {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadChunk = 64 * 1024;

Error system_error(int code) { return error(std::generic_category().message(code)); }

// At most `limit` bytes of a regular file. Opened without blocking, so a FIFO
// with no writer can't hold the thread; the check is made on the opened
// handle, so the file can't be swapped between the check and the read.
Result<std::string> read_at_most(const fs::path& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return system_error(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return system_error(errno);
  if (S_ISDIR(info.st_mode)) return system_error(EISDIR);
  if (!S_ISREG(info.st_mode)) return error("not a regular file");
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return system_error(errno);

  // The reported size only guides the first allocation; the limit bounds
  // what is read whatever the size says.
  std::string bytes;
  bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1, limit));
  while (bytes.size() < limit) {
    const std::size_t want = std::min(kReadChunk, limit - bytes.size());
    const std::size_t at = bytes.size();
    bytes.resize(at + want);
    const ssize_t n = ::read(fd, bytes.data() + at, want);
    if (n < 0) {
      bytes.resize(at);
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    bytes.resize(at + static_cast<std::size_t>(n));
    if (n == 0) break;
  }
  return bytes;
}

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
  auto bytes = read_at_most(path, kPickedFileLimit + 1);
  if (!bytes) {
    logs::warn(kTransferTarget, fmt::format("couldn't read a picked file: {}", bytes.error().text));
    file.error = "unreadable";
  } else if (bytes->size() > kPickedFileLimit) {
    file.error = "too_large";
  } else {
    file.text = utf8_lossy(*bytes);
  }
  return file;
}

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
