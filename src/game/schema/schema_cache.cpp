/*
 * Turns the game executable's bytes into a checked entity schema, with a JSON copy on disk that
 * saves the scan while the digest stays the same. load_entity_schema reads and hashes the
 * executable; entity_schema_for then gets the document through cached_game_schema and builds and
 * checks the types from it. The reader runs only when the cached copy is missing or refused.
 * Trouble with the cache is never an error for the caller, only a scan, while a failure of the
 * executable, the reader or the type check is passed on.
 */
#include "game/schema/schema_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "common/json.h"
#include "common/sha256.h"
#include "game/schema/entity_type_check.h"
#include "game/schema/entity_types.h"
#include "game/schema/schema_json.h"

namespace tessaloom::game {
namespace {

constexpr std::size_t kBuildKeyDigits = 16;
constexpr std::size_t kDigestDigits = 64;

std::string reason(int error_number) { return std::generic_category().message(error_number); }

// Reads a whole file of at most `limit` bytes into the container it answers,
// so that a large file is held once; the errno of the failure otherwise
// (EFBIG past the limit).
template <class Bytes>
Result<Bytes> read_file_bounded(const std::filesystem::path& path, std::uintmax_t limit, int& failure) {
  // Cleared first because the test after the close takes a nonzero value as failure, whatever the
  // caller had left in it.
  failure = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    failure = errno;
    return Error{reason(failure)};
  }
  Bytes out;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    failure = errno;
  } else if (static_cast<std::uintmax_t>(info.st_size) > limit) {
    // Tested before the reserve, so a huge file costs no memory. A size equal to the limit still
    // passes.
    failure = EFBIG;
  } else {
    out.reserve(static_cast<std::size_t>(info.st_size));
    // Reading goes on to the end of file instead of stopping at st_size, which only sizes the
    // reserve; the limit is therefore tested again for each block.
    char buffer[1 << 16];
    while (true) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0) {
        // A signal arrived before any byte was read; the same read is tried again.
        if (errno == EINTR) continue;
        failure = errno;
        break;
      }
      if (n == 0) break;
      if (out.size() + static_cast<std::size_t>(n) > limit) {  // grew while read
        failure = EFBIG;
        break;
      }
      out.insert(out.end(), buffer, buffer + n);
    }
  }
  ::close(fd);
  // Uses the saved number, since close may change errno. Bytes read before the failure are
  // dropped.
  if (failure != 0) return Error{reason(failure)};
  return out;
}

// A text "1", a float 1.0 and a null pointer all give false. The number is fetched with the
// signedness it was parsed with, so no conversion comes before the comparison.
bool is_integer_one(const Json* value) {
  if (!value || !value->is_number_integer()) return false;
  return value->is_number_unsigned() ? value->get<std::uint64_t>() == 1
                                     : value->get<std::int64_t>() == 1;
}

}  // namespace

std::filesystem::path schema_work_folder(const std::filesystem::path& data_folder) {
  return data_folder / "game";
}

std::string build_key(std::string_view exe_sha256) {
  // A digest shorter than 16 digits gives a shorter key, not an exception.
  return std::string(exe_sha256.substr(0, kBuildKeyDigits));
}

std::filesystem::path schema_cache_path(const std::filesystem::path& work_folder,
                                        std::string_view key) {
  return work_folder / fmt::format("schema-{}.json", key);
}

std::optional<GameSchema> read_cached_schema(const std::filesystem::path& file,
                                             std::string_view exe_sha256) {
  int failure = 0;
  const auto text = read_file_bounded<std::string>(file, kMaxCacheBytes, failure);
  if (!text) return std::nullopt;
  auto document = parse_json_strict(*text, kCacheMaxDepth);
  if (!document || !document->is_object()) return std::nullopt;
  const auto format = document->find("format");
  if (format == document->end() || !is_integer_one(&*format)) return std::nullopt;
  // The file name holds only 16 digits; only the full digest tells builds apart.
  const auto digest = document->find("exe_sha256");
  // The length test refuses a shortened digest even when the file holds the same shortened text.
  if (digest == document->end() || !digest->is_string() ||
      digest->get_ref<const std::string&>() != exe_sha256 || exe_sha256.size() != kDigestDigits) {
    return std::nullopt;
  }
  // Nothing beyond the two fields is checked: a document without structs is a hit here and fails
  // later, in entity_schema_for.
  return std::move(*document);
}

bool write_cached_schema(const std::filesystem::path& work_folder, std::string_view key,
                         const GameSchema& schema) {
  std::error_code ec;
  // A folder that already exists is no error.
  std::filesystem::create_directories(work_folder, ec);
  if (ec) return false;
  // Written in place: deployment holds the game's busy state, so no other
  // writer runs, and a file cut short by a crash fails to parse next time.
  std::ofstream out(schema_cache_path(work_folder, key), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  const std::string text = compact_sorted_text(schema);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closed before the result is taken, because buffered bytes may reach the disk only now and a
  // full disk would show up here.
  out.close();
  return static_cast<bool>(out);
}

Result<GameSchema> cached_game_schema(std::span<const std::uint8_t> exe,
                                      std::string_view exe_sha256,
                                      const std::filesystem::path& work_folder,
                                      const SchemaReader& reader) {
  const std::string key = build_key(exe_sha256);
  if (auto cached = read_cached_schema(schema_cache_path(work_folder, key), exe_sha256)) {
    return std::move(*cached);
  }
  auto schema = reader(exe, exe_sha256);
  // A failed read leaves no cache file, so the next call tries the reader again.
  if (!schema) return schema.error();
  // A cache that can't be written only costs a scan next time.
  (void)write_cached_schema(work_folder, key, *schema);
  return schema;
}

Result<std::vector<std::uint8_t>> read_game_exe(const std::filesystem::path& exe_path) {
  int failure = 0;
  auto bytes = read_file_bounded<std::vector<std::uint8_t>>(exe_path, kMaxExeBytes, failure);
  if (!bytes) {
    // The name in the message is fixed, whatever file name exe_path ends in.
    return Error{fmt::format("can't read the game's {}: {}", "gloamreach.exe", bytes.error().text)};
  }
  return bytes;
}

Result<EntitySchema> entity_schema_for(std::span<const std::uint8_t> exe,
                                       std::string_view exe_sha256,
                                       const std::filesystem::path& work_folder,
                                       const SchemaReader& reader) {
  const auto schema = cached_game_schema(exe, exe_sha256, work_folder, reader);
  if (!schema) return schema.error();
  auto types = entity_types(*schema);
  if (!types) return types.error();
  // The cache was filled before this check, so a build that fails here fails again next time
  // without a scan.
  if (const auto check = check_entity_types(*types); !check) return check.error();
  return types;
}

Result<EntitySchema> load_entity_schema(const std::filesystem::path& exe_path,
                                        const std::filesystem::path& work_folder,
                                        const SchemaReader& reader) {
  const auto exe = read_game_exe(exe_path);
  if (!exe) return exe.error();
  // The digest is taken from the same bytes the reader gets, so a file changed on disk meanwhile
  // can't be cached under the wrong key.
  return entity_schema_for(*exe, sha256_hex(*exe), work_folder, reader);
}

}  // namespace tessaloom::game
