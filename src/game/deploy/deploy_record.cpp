/*
 * Turns a State into JSON text and back, and keeps that text in a file. Writing builds a JSON
 * tree, dumps it and then takes the marks off the 128-bit numbers. Reading parses the text and
 * hands the tree down through small readers that return none on a wrong form, so one bad value
 * gives up the whole record. In parse_deploy_state that none becomes an empty State, so a caller
 * can't tell a bad record from a new one, while write_deploy_state returns its errors.
 */
#include "game/deploy/deploy_record.h"

#include <algorithm>

#include "common/json.h"
#include "common/json_text.h"

namespace tessaloom::game::deploy {
namespace fs = std::filesystem;
namespace {

// Large enough for any real record, small enough to hold in memory.
constexpr std::uint64_t kMaxRecordBytes = 64 * 1024 * 1024;

// nlohmann's integers stop at 64 bits, so modified_ns goes into the tree as
// its digits in a string under this marker and is unquoted after dumping. A
// string's own quotes are always escaped, so the marker can't be forged.
constexpr std::string_view kBigNumberMark = "\x01u128:";

// None becomes a JSON null, which read_optional takes back as none. The mark goes on even when the
// number would fit in 64 bits, so there is one path for writing.
Json fingerprint_json(const std::optional<Fingerprint>& print) {
  if (!print) return nullptr;
  Json out = Json::object();
  out["size"] = print->size;
  out["modified_ns"] = std::string(kBigNumberMark) + u128_decimal(print->modified_ns);
  return out;
}

std::string unmark_big_numbers(std::string text) {
  // The marker is dumped as a \u0001 escape.
  const std::string mark = "\"\\u0001u128:";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    const auto end = text.find('"', at + mark.size());
    text.erase(end, 1);
    text.erase(at, mark.size());
  }
  return text;
}

// A number that fits in 64 bits comes as an unsigned integer; a binary value is read as decimal
// digits, one byte each. Negative and fractional numbers are neither and give none.
std::optional<u128> read_u128(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (!value.is_binary()) return std::nullopt;
  u128 out = 0;
  const u128 max = ~static_cast<u128>(0);
  for (const auto byte : value.get_binary()) {
    const unsigned digit = byte - '0';
    // Tested before multiplying, since unsigned overflow would wrap silently. The largest value
    // ends in 455: once all digits but the last are read, a final 5 gives a limit equal to `out`
    // and passes, while a final 6 lowers the limit by one and fails.
    if (out > (max - digit) / 10) return std::nullopt;
    out = out * 10 + digit;
  }
  return out;
}

const Json* member(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> read_text(const Json& object, const char* name) {
  const Json* value = member(object, name);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::vector<std::string>> read_texts(const Json& object, const char* name) {
  const Json* value = member(object, name);
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& item : *value) {
    if (!item.is_string()) return std::nullopt;
    out.push_back(item.get<std::string>());
  }
  return out;
}

// An optional member: missing or null is none; `ok` turns false on a value of
// the wrong form.
template <class T, class Read>
std::optional<T> read_optional(const Json& object, const char* name, bool& ok, Read read) {
  const Json* value = member(object, name);
  if (!value || value->is_null()) return std::nullopt;
  // `read` gives none for a wrong form, which would look the same as a missing member; `ok` keeps
  // the two apart, so callers must test it before using the result.
  auto out = read(*value);
  if (!out) ok = false;
  return out;
}

std::optional<Fingerprint> read_fingerprint(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const Json* size = member(value, "size");
  const Json* modified = member(value, "modified_ns");
  // `size` must fit in 64 bits, while modified_ns goes through read_u128 and may be larger.
  if (!size || !size->is_number_unsigned() || !modified) return std::nullopt;
  const auto ns = read_u128(*modified);
  if (!ns) return std::nullopt;
  return Fingerprint{size->get<std::uint64_t>(), *ns};
}

std::optional<Backup> read_backup(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto sha = read_text(value, "sha256");
  if (!sha) return std::nullopt;
  bool ok = true;
  auto live = read_optional<Fingerprint>(value, "live", ok, read_fingerprint);
  if (!ok) return std::nullopt;
  return Backup{std::move(*sha), live};
}

std::optional<Applied> read_applied(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto build = read_text(value, "build");
  auto levels = read_texts(value, "levels");
  auto digest = read_text(value, "digest");
  auto package_sha = read_text(value, "package_sha256");
  auto added = read_texts(value, "added_files");
  // One of these five missing or of the wrong form gives none; an empty string or list is
  // accepted.
  if (!build || !levels || !digest || !package_sha || !added) return std::nullopt;
  bool ok = true;
  auto replaces = read_optional<std::string>(value, "replaces", ok, [](const Json& v) {
    return v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
  });
  auto package = read_optional<Fingerprint>(value, "package", ok, read_fingerprint);
  if (!ok) return std::nullopt;
  return Applied{std::move(*build), std::move(*levels), std::move(*digest), std::move(*package_sha),
                 std::move(replaces), package, std::move(*added)};
}

std::optional<State> read_state(const Json& root) {
  if (!root.is_object()) return std::nullopt;
  const Json* format = member(root, "format");
  // Read as 64 bits, not as the 32 of kDeployFormat, so 4294967297 isn't cut down to 1 and taken
  // for this format.
  if (!format || !format->is_number_unsigned() || format->get<std::uint64_t>() != kDeployFormat) {
    return std::nullopt;
  }
  const Json* backups = member(root, "backups");
  if (!backups || !backups->is_object()) return std::nullopt;
  State state;
  for (const auto& [key, value] : backups->items()) {
    auto backup = read_backup(value);
    if (!backup) return std::nullopt;
    state.backups[key] = std::move(*backup);
  }
  bool ok = true;
  state.applied = read_optional<Applied>(root, "applied", ok, read_applied);
  if (!ok) return std::nullopt;
  return state;
}

}  // namespace

std::string u128_decimal(u128 value) {
  std::string digits;
  // Runs at least once, so that 0 gives "0". Digits come out lowest first, 120 as "021", and are
  // then reversed.
  do {
    digits.push_back(static_cast<char>('0' + static_cast<unsigned>(value % 10)));
    value /= 10;
  } while (value != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

fs::path deploy_record_path(const fs::path& data_folder) { return data_folder / "deploy.json"; }

std::string serialize_deploy_state(const State& state) {
  Json root = Json::object();
  root["format"] = state.format;
  Json backups = Json::object();
  for (const auto& [key, backup] : state.backups) {
    Json item = Json::object();
    item["sha256"] = backup.sha256;
    item["live"] = fingerprint_json(backup.live);
    backups[key] = std::move(item);
  }
  root["backups"] = std::move(backups);
  if (state.applied) {
    const Applied& a = *state.applied;
    Json item = Json::object();
    item["build"] = a.build;
    item["levels"] = a.levels;
    item["digest"] = a.digest;
    item["package_sha256"] = a.package_sha256;
    item["replaces"] = a.replaces ? Json(*a.replaces) : Json(nullptr);
    item["package"] = fingerprint_json(a.package);
    item["added_files"] = a.added_files;
    root["applied"] = std::move(item);
  } else {
    root["applied"] = nullptr;
  }
  // Texts the record holds come from file names and may be any bytes: replace
  // what isn't UTF-8 rather than throw.
  return unmark_big_numbers(dump_json(root, 2)) + "\n";
}

State parse_deploy_state(std::string_view text) {
  auto root = parse_json_strict(text, 64, true);
  if (!root) return State{};
  auto state = read_state(*root);
  return state ? std::move(*state) : State{};
}

State read_deploy_state(platform::Files& files, const fs::path& data_folder) {
  auto file = files.open(deploy_record_path(data_folder), platform::OpenMode::read);
  if (!file) return State{};
  auto size = files.size(*file);
  // Tested before the buffer is made, so an oversized file costs no memory; exactly 64 MiB still
  // passes.
  if (!size || *size > kMaxRecordBytes) return State{};
  std::string text(*size, '\0');
  std::size_t have = 0;
  // A read may return fewer bytes than asked for, so it repeats from `have`. Zero ends the loop
  // early when the file is shorter than its reported size, and the resize below drops the unfilled
  // tail, which would otherwise leave NUL bytes after the JSON.
  while (have < text.size()) {
    auto got = files.read(*file, std::span(reinterpret_cast<std::uint8_t*>(text.data()) + have,
                                           text.size() - have));
    if (!got) return State{};
    if (*got == 0) break;
    have += *got;
  }
  text.resize(have);
  return parse_deploy_state(text);
}

Status write_deploy_state(platform::Files& files, const fs::path& data_folder, const State& state) {
  if (auto made = files.create_folders(data_folder); !made) return made.error();
  const std::string text = serialize_deploy_state(state);
  const fs::path temporary = data_folder / "deploy.tmp";
  {
    auto file = files.open(temporary, platform::OpenMode::replace);
    if (!file) return file.error();
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (auto wrote = files.write(*file, bytes); !wrote) return wrote.error();
    // Errors up to here return with deploy.json untouched. The flush must come before the rename,
    // or the new name could reach the disk ahead of the bytes.
    if (auto flushed = files.flush(*file); !flushed) return flushed.error();
  }
  if (auto renamed = files.rename(temporary, deploy_record_path(data_folder)); !renamed) {
    return renamed.error();
  }
  // By now the new record has taken the old one's place, so an error here doesn't mean that the
  // old one is still there.
  return files.flush_folder(data_folder);
}

}  // namespace tessaloom::game::deploy
