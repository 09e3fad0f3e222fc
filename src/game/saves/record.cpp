/*
 * Turns a backup's Info into JSON and back, and keeps that text on disk. Reading gives none on
 * every failure, so a caller can't tell a missing record from a damaged one, while the writers
 * return the error. Both writers share write_record_to: a new record goes straight to its path
 * unflushed, a replacement goes through a flushed work file and a rename.
 */
#include "game/saves/record.h"

#include <fmt/format.h>

#include <vector>

#include "common/json.h"
#include "common/json_text.h"
#include "game/saves/names.h"

namespace tessaloom::game::saves {
namespace fs = std::filesystem;
namespace {

// The span only borrows the text, which must outlive its use.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

Status write_record_to(platform::Files& files, const fs::path& path, platform::OpenMode mode, const Info& info,
                       bool flush) {
  auto file = files.open(path, mode);
  if (!file) return file.error();
  // The temporary text lives until the write call has returned, so the borrowed bytes stay valid.
  if (auto written = files.write(*file, bytes_of(record_text(info))); !written) return written;
  if (flush) return files.flush(*file);
  return {};
}

}  // namespace

std::string record_text(const Info& info) {
  return fmt::format("{{\n  \"created\": {},\n  \"files\": {},\n  \"digest\": {},\n  \"clean\": {}\n}}",
                     dump_json(Json(info.created)), info.files, dump_json(Json(info.digest)),
                     info.clean ? "true" : "false");
}

std::optional<Info> parse_record(std::string_view text) {
  auto parsed = parse_json_strict(text, 8);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const Json& json = *parsed;
  const auto created = json.find("created");
  const auto files = json.find("files");
  const auto digest = json.find("digest");
  const auto clean = json.find("clean");
  if (created == json.end() || files == json.end() || digest == json.end() || clean == json.end()) return std::nullopt;
  // -1 reads as a signed integer and 1.0 as a float: neither is a count.
  if (!created->is_string() || !files->is_number_unsigned() || !digest->is_string() || !clean->is_boolean()) {
    return std::nullopt;
  }
  return Info{created->get<std::string>(), files->get<std::uint64_t>(), digest->get<std::string>(),
              clean->get<bool>()};
}

std::optional<Info> read_record(platform::Files& files, const fs::path& folder) {
  auto file = files.open(folder / kRecordName, platform::OpenMode::read);
  if (!file) return std::nullopt;
  // One byte more than the limit, so a record of exactly 65536 bytes is told from a longer one
  // without reading the rest.
  std::string text(kRecordLimit + 1, '\0');
  std::size_t filled = 0;
  // A read may return fewer bytes than asked for; only 0 means the end.
  while (filled < text.size()) {
    auto n = files.read(*file, std::span(reinterpret_cast<std::uint8_t*>(text.data()) + filled, text.size() - filled));
    if (!n) return std::nullopt;
    if (*n == 0) break;
    filled += *n;
  }
  if (filled > kRecordLimit) return std::nullopt;
  text.resize(filled);
  return parse_record(text);
}

Status write_new_record(platform::Files& files, const fs::path& path, const Info& info) {
  return write_record_to(files, path, platform::OpenMode::create_new, info, false);
}

Status replace_record(platform::Files& files, const fs::path& backup, const Info& info) {
  // Joined from the native name, not path_text, so a name that isn't UTF-8 keeps its bytes.
  const fs::path work = backup.parent_path() / (backup.filename().native() + std::string(kRecordWorkSuffix));
  Status done = write_record_to(files, work, platform::OpenMode::replace, info, true);
  if (done) done = files.rename(work, backup / kRecordName);
  if (!done) {
    (void)files.remove(work);
    // The first failure is the one returned; the removal's own result is dropped.
    return done;
  }
  (void)files.flush_folder(backup);
  // The new record is already in place by now, so a failed folder flush isn't reported.
  return {};
}

}  // namespace tessaloom::game::saves
