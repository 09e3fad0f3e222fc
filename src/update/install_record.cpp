/*
 * Keeps an install's record true while the program it lists is replaced.
 * ProgramRecordUpdate::begin locks the record's folder through hold_install_record, checks that
 * the present program is a recorded one, and writes a record naming both the old and the new hash.
 * The caller then swaps the file and calls placed to keep just the new hash, or not_placed to
 * bring back the earlier text. The lock lasts as long as the HeldRecord inside, across all these
 * steps.
 */
#include "update/install_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <thread>

#include "common/sha256.h"
#include "update/fresh_name.h"

namespace tessaloom::update {
namespace {

using namespace std::chrono_literals;

// An uninstall may remove the folder between its opening and its lock.
constexpr int kLockTries = 3;

// A SHA-256 is 32 bytes, so 64 hex digits. Uppercase digits are refused, and a line with them
// counts as naming no file.
bool is_hash(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // The second search can't fail, since a character that isn't blank was found above.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The hash of a "file HASH REL" line, when REL is `rel`; read as the
// installer's shell reads it, by words.
std::optional<std::string_view> file_line_hash(std::string_view line, std::string_view rel) {
  line = trim(line);
  if (!line.starts_with("file ") && !line.starts_with("file\t")) return std::nullopt;
  line = trim(line.substr(4));
  const auto end = line.find_first_of(" \t");
  if (end == std::string_view::npos) return std::nullopt;
  const auto hash = line.substr(0, end);
  // Blanks around REL are cut but those inside it are compared as they stand, so a path with
  // spaces can match.
  if (!is_hash(hash) || trim(line.substr(end)) != rel) return std::nullopt;
  return hash;
}

template <class Visit>
void each_line(std::string_view text, Visit visit) {
  // A closing newline starts no extra empty line, while an empty line between others is visited.
  while (!text.empty()) {
    const auto end = text.find('\n');
    visit(text.substr(0, end));
    // npos + 1 wraps to 0, so without this break an unterminated last line would be visited
    // forever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Inode numbers are unique only within one device, so both are compared.
bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Locks the open folder `fd`, trying until `deadline`: 0, EWOULDBLOCK when
// someone held it all the while, or the errno of a lock the folder can't take.
int lock_until(int fd, std::chrono::steady_clock::time_point deadline) {
  // The lock is tried before the deadline is looked at, so a wait of zero still makes one attempt.
  // A blocking flock would have no time limit.
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    if (std::chrono::steady_clock::now() >= deadline) return EWOULDBLOCK;
    std::this_thread::sleep_for(20ms);
  }
  return 0;
}

Result<std::string> read_record(int folder) {
  // Opened relative to the locked folder, whatever its path names by now. O_NOFOLLOW turns a link
  // into ELOOP, and O_NONBLOCK keeps a FIFO from hanging the open before its type is checked.
  const int fd = openat(folder, std::string(kRecordName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return error("there is no install record");
  if (fd < 0 && errno == ELOOP) return error("the install record isn't a plain file");
  if (fd < 0) return error(errno_text("couldn't read the install record"));
  struct stat st {};
  std::string text;
  const bool plain = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Checked before the text is sized, so an oversized file costs no memory.
  const bool bounded = plain && static_cast<std::uint64_t>(st.st_size) <= kMaxRecordSize;
  if (bounded) {
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
  }
  close(fd);
  if (!plain) return error("the install record isn't a plain file");
  if (!bounded) return error("the install record is larger than an installer writes");
  return text;
}

Result<std::string> file_sha256(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return error(errno_text("couldn't read the program"));
  Sha256Stream stream;
  std::vector<std::uint8_t> buffer(1024 * 1024);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The text is taken before close, which may change errno.
      const std::string text = errno_text("couldn't read the program");
      close(fd);
      return error(text);
    }
    if (n == 0) break;
    stream.update(std::span(buffer.data(), static_cast<std::size_t>(n)));
  }
  close(fd);
  return stream.finish_hex();
}

}  // namespace

// Hashes come in the record's order with repeats kept; one path has several while a replacement is
// under way.
std::vector<std::string> recorded_hashes(std::string_view record, std::string_view rel) {
  std::vector<std::string> hashes;
  each_line(record, [&](std::string_view line) {
    if (auto hash = file_line_hash(line, rel)) hashes.emplace_back(*hash);
  });
  return hashes;
}

// The new lines stand where the first line for `rel` stood, and its other lines are dropped. With
// hashes A and B, the lines "A rel, C other, D rel" become "A rel, B rel, C other".
std::string record_with_hashes(std::string_view record, std::string_view rel, const std::vector<std::string>& hashes) {
  std::string out;
  bool written = false;
  const auto write_hashes = [&] {
    for (const auto& hash : hashes) out += fmt::format("file {} {}\n", hash, rel);
    written = true;
  };
  each_line(record, [&](std::string_view line) {
    if (file_line_hash(line, rel)) {
      if (!written) write_hashes();
      return;
    }
    out += line;
    out += '\n';
  });
  // No line named `rel`, so its lines go at the end.
  if (!written) write_hashes();
  return out;
}

// Closing the descriptor also releases the folder's lock.
HeldRecord::~HeldRecord() {
  if (folder_ >= 0) close(folder_);
}

HeldRecord::HeldRecord(HeldRecord&& other) noexcept : folder_(other.folder_), text_(std::move(other.text_)) {
  // Otherwise the source's destructor would close the descriptor and drop the lock under its new
  // owner.
  other.folder_ = -1;
}

// Writes and flushes a temporary file first, then renames it over the record, so an interrupted
// write leaves the earlier record in place. `text_` changes only on success.
Status HeldRecord::write(std::string text) {
  std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < kFreshNameTries; ++attempt) {
    const std::string name = fresh_name(kRecordTempPrefix, random);
    // O_EXCL refuses a name that is taken, even by a link, and the loop draws another.
    const int fd = openat(folder_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return error(errno_text("couldn't write the install record"));
    std::string_view rest = text;
    bool ok = true;
    while (ok && !rest.empty()) {
      const ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // The installer writes its record readable by all, whatever the umask.
    ok = ok && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    // Read before close and unlinkat can overwrite errno.
    const std::string failure = ok ? std::string() : errno_text("couldn't write the install record");
    close(fd);
    if (!ok) {
      unlinkat(folder_, name.c_str(), 0);
      return error(failure);
    }
    // The rename puts a different file in the record's place; the lock is on the folder, so it
    // still holds.
    if (renameat(folder_, name.c_str(), folder_, std::string(kRecordName).c_str()) != 0) {
      const std::string renamed = errno_text("couldn't replace the install record");
      unlinkat(folder_, name.c_str(), 0);
      return error(renamed);
    }
    (void)fsync(folder_);
    text_ = std::move(text);
    return {};
  }
  return error("couldn't write the install record: no free name");
}

Result<HeldRecord> hold_install_record(const std::filesystem::path& prefix, std::chrono::milliseconds wait) {
  const auto folder = prefix / kRecordFolder;
  // One deadline serves all the tries, so trying again doesn't lengthen the wait.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return error("there is no install record");
    // A link, or something else in a folder's place.
    if (fd < 0 && (errno == ENOTDIR || errno == ELOOP)) return error("the install record's folder isn't a folder");
    if (fd < 0) return error(errno_text("couldn't open the install record's folder"));
    if (const int code = lock_until(fd, deadline); code != 0) {
      close(fd);
      if (code == EWOULDBLOCK) return error(std::string(kRecordLocked));
      // No installer holds it: its folder takes no lock at all.
      errno = code;
      return error(errno_text("couldn't lock the install record's folder"));
    }
    // Still the folder at that path, not one an uninstall removed meanwhile.
    struct stat locked {};
    struct stat now {};
    // A lock on a removed folder guards nothing at that path. If the path is gone or names another
    // inode, the folder is opened and locked anew.
    if (fstat(fd, &locked) == 0 && lstat(folder.c_str(), &now) == 0 && same_file(locked, now)) {
      auto text = read_record(fd);
      if (!text) {
        close(fd);
        return text.error();
      }
      // The descriptor now belongs to the HeldRecord, so it isn't closed here.
      return HeldRecord(fd, std::move(*text));
    }
    close(fd);
  }
  return error(std::string(kRecordFolderChanging));
}

// Compares whole texts, so these two errors must be passed on unaltered; words added in front
// would make this false.
bool installer_at_work(const Error& failure) {
  return failure.text == kRecordLocked || failure.text == kRecordFolderChanging;
}

// A failure at any step leaves the record's text as it was.
Result<ProgramRecordUpdate> ProgramRecordUpdate::begin(const std::filesystem::path& program,
                                                      const std::string& new_hash, std::chrono::milliseconds wait) {
  const auto bin = program.parent_path();
  // For /opt/x/bin/tessaloom the prefix is /opt/x. Another layout is refused before anything is
  // locked.
  if (program.filename() != "tessaloom" || bin.filename() != "bin") {
    return error(fmt::format("the program {} isn't in an install's bin folder", program.string()));
  }
  auto held = hold_install_record(bin.parent_path(), wait);
  if (!held) return held.error();
  const auto hashes = recorded_hashes(held->text(), kRecordedProgram);
  if (hashes.empty()) return error("the install record doesn't name the program");
  // Hashed under the lock, so an installer that takes the same lock can't swap the program between
  // this check and the write.
  auto current = file_sha256(program);
  if (!current) return current.error();
  if (std::find(hashes.begin(), hashes.end(), *current) == hashes.end()) {
    return error("the program has changed since it was installed");
  }
  std::string before = held->text();
  // Both hashes stay listed until the outcome is known, so the record fits whichever program an
  // interruption leaves on disk.
  std::vector<std::string> both = hashes;
  // Installing a build that is already recorded adds no second line for it.
  if (std::find(both.begin(), both.end(), new_hash) == both.end()) both.push_back(new_hash);
  if (auto written = held->write(record_with_hashes(before, kRecordedProgram, both)); !written) {
    return written.error();
  }
  return ProgramRecordUpdate(std::move(*held), std::move(before), new_hash);
}

// Narrows the text that lists both hashes to the new one; call it once the program is in place.
Status ProgramRecordUpdate::placed() {
  return held_.write(record_with_hashes(held_.text(), kRecordedProgram, {new_hash_}));
}

// Puts back the very text begin read, not one rebuilt from its lines.
Status ProgramRecordUpdate::not_placed() { return held_.write(before_); }

}  // namespace tessaloom::update
