/*
 * Copies the log files of one folder into a new ZIP archive with libzip and returns the archive's
 * file name. The name is reserved by creating the file first, and from then on an owner object
 * deletes it unless everything succeeds. libzip talks to the disk through two callbacks, one that
 * writes the archive and one that reads a log file, and both record the first failure in a shared
 * state. The log data is read only when the archive is closed. Entry times are patched into the
 * finished file after that, because the headers don't exist earlier.
 */
#include "logs/zip_logs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "common/file_timestamp.h"
#include "common/utf8_lossy.h"
#include "logs/dos_time.h"
#include "logs/utf8_text.h"

namespace tessaloom::logs {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kBufferSize = 8192;
constexpr int kDeflateLevel = 6;
// The upper 16 bits of a ZIP entry's external attributes hold the Unix mode: a regular file,
// readable by all and writable by its owner.
constexpr zip_uint32_t kUnixRegularFile0644 = 0100644u << 16;
// The largest size that fits a 32-bit size field, 4,294,967,295 bytes.
constexpr std::uint64_t kLargestEntry = 0xFFFFFFFFu;  // no ZIP64

std::string system_text(int error) { return std::system_category().message(error); }

// What went wrong first, in the words the export reports, and which log file
// libzip is copying at the moment (empty between entries).
struct ExportState {
  std::optional<std::string> failure;
  std::string copying;

  // Keeps the first text only, since later errors are often just consequences of it.
  void fail(std::string text) {
    if (!failure) failure = std::move(text);
  }
  // Called for failed writes to the archive. The message names the log file being copied at that
  // moment, or gives the bare system text between entries.
  void fail_io(int error) {
    fail(copying.empty() ? system_text(error) : fmt::format("can't zip {}: {}", copying, system_text(error)));
  }
};

// The archive file as a libzip source: writes go through an 8 KiB buffer to
// the file we reserved; reading sees an empty archive, as it is new.
struct ArchiveSink {
  int fd = -1;
  ExportState* state = nullptr;
  zip_error_t error{};
  std::uint64_t position = 0;  // where the next byte goes
  // File offset of the buffer's first byte; the buffered bytes belong at buffer_at up to buffer_at
  // + buffer.size().
  std::uint64_t buffer_at = 0;
  std::vector<char> buffer;

  // Repeats pwrite because it may take fewer bytes than offered. The buffer is cleared and
  // buffer_at moved on only when everything has been written.
  bool flush() {
    std::size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t n = ::pwrite(fd, buffer.data() + done, buffer.size() - done,
                                 static_cast<off_t>(buffer_at + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        state->fail_io(e);
        zip_error_set(&error, ZIP_ER_WRITE, e);
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    buffer_at += buffer.size();
    buffer.clear();
    return true;
  }

  zip_int64_t write(const char* data, zip_uint64_t length) {
    // After a seek the new bytes don't continue the buffered ones. With 100 bytes buffered at 8192
    // and position at 30, those 100 are written out first and the buffer starts again at 30.
    if (buffer_at + buffer.size() != position) {
      if (!flush()) return -1;
      buffer_at = position;
    }
    zip_uint64_t left = length;
    while (left > 0) {
      const std::size_t room = kBufferSize - buffer.size();
      const std::size_t take = static_cast<std::size_t>(std::min<zip_uint64_t>(room, left));
      buffer.insert(buffer.end(), data, data + take);
      data += take;
      left -= take;
      position += take;
      // A full buffer goes out at once: 10,000 bytes written into an empty buffer cause one flush
      // of 8192 and leave 1808 waiting.
      if (buffer.size() == kBufferSize && !flush()) return -1;
    }
    return static_cast<zip_int64_t>(length);
  }

  // libzip calls this for each operation, with the pointer given at creation as self. A result of
  // -1 means failure, and libzip then fetches the details with ZIP_SOURCE_ERROR.
  static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& sink = *static_cast<ArchiveSink*>(self);
    switch (command) {
      case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &sink.error);
        if (!st) return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE;
        st->size = 0;
        return sizeof(zip_stat_t);
      }
      // Nothing to do for these: the descriptor is open already and ArchiveFile closes it, while
      // the sink itself lives on write_archive's stack.
      case ZIP_SOURCE_OPEN:
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_READ:
      case ZIP_SOURCE_SEEK:
      case ZIP_SOURCE_TELL:
      case ZIP_SOURCE_FREE:
      case ZIP_SOURCE_ROLLBACK_WRITE:
      case ZIP_SOURCE_REMOVE:  // asked when the archive has no entries; we keep the file
        return 0;
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&sink.error, data, length);
      case ZIP_SOURCE_BEGIN_WRITE:
        sink.position = sink.buffer_at = 0;
        sink.buffer.clear();
        sink.buffer.reserve(kBufferSize);
        return 0;
      case ZIP_SOURCE_WRITE: return sink.write(static_cast<const char*>(data), length);
      case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(sink.position);
      case ZIP_SOURCE_SEEK_WRITE: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &sink.error);
        if (!args) return -1;
        const std::int64_t end = static_cast<std::int64_t>(std::max(sink.position, sink.buffer_at + sink.buffer.size()));
        std::int64_t base = args->whence == SEEK_SET ? 0 : args->whence == SEEK_CUR ? static_cast<std::int64_t>(sink.position) : end;
        if (args->whence != SEEK_SET && args->whence != SEEK_CUR && args->whence != SEEK_END) {
          zip_error_set(&sink.error, ZIP_ER_INVAL, 0);
          return -1;
        }
        // A target before the start of the file is refused, as position is unsigned and would wrap
        // to a huge offset.
        if (base + args->offset < 0) {
          zip_error_set(&sink.error, ZIP_ER_INVAL, 0);
          return -1;
        }
        // Only position moves; the buffer stays as it is until the next write notices the gap.
        sink.position = static_cast<std::uint64_t>(base + args->offset);
        return 0;
      }
      // Writes out the last, partly filled buffer, without which the end of the archive would be
      // absent from the file.
      case ZIP_SOURCE_COMMIT_WRITE: return sink.flush() ? 0 : -1;
      default: zip_error_set(&sink.error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }
};

// One log file as a libzip source, read in 8 KiB pieces when the archive is
// written. It stops at the size the file had when it was opened, so a line
// appended meanwhile is either wholly in the copy or not at all.
struct LogFileSource {
  // Owned by this object once libzip has accepted the source; the FREE command closes it.
  int fd = -1;
  std::string path;  // as text, for messages
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
  ExportState* state = nullptr;
  zip_error_t error{};

  static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& source = *static_cast<LogFileSource*>(self);
    switch (command) {
      case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_READABLE;
      case ZIP_SOURCE_OPEN:
        // Starts from the beginning on every open, so the source can be read more than once.
        source.offset = 0;
        // Lets a failed archive write name this file until CLOSE clears it again.
        source.state->copying = source.path;
        return 0;
      case ZIP_SOURCE_CLOSE: source.state->copying.clear(); return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source.error);
        if (!st) return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE;
        st->size = source.size;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_READ: {
        // Never goes past the recorded size, so the subtraction can't wrap. A file of 20,000 bytes
        // is read as 8192, 8192 and 3616 bytes when length allows it, and then 0, which tells
        // libzip that the data has ended.
        const std::uint64_t want = std::min<std::uint64_t>({length, source.size - source.offset, kBufferSize});
        while (true) {
          const ssize_t n = ::pread(source.fd, data, want, static_cast<off_t>(source.offset));
          if (n >= 0) {
            source.offset += static_cast<std::uint64_t>(n);
            return n;
          }
          if (errno == EINTR) continue;
          const int e = errno;
          source.state->fail(fmt::format("can't zip {}: {}", source.path, system_text(e)));
          zip_error_set(&source.error, ZIP_ER_READ, e);
          return -1;
        }
      }
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&source.error, data, length);
      // The source deletes itself here, so nothing may use the pointer after this command.
      case ZIP_SOURCE_FREE:
        if (source.fd >= 0) ::close(source.fd);
        zip_error_fini(&source.error);
        delete &source;
        return 0;
      default: zip_error_set(&source.error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }
};

struct Reserved {
  int fd = -1;
  std::string name;
};

// Tries stem.zip, then stem-2.zip up to stem-100.zip. O_EXCL makes the test for a free name and
// the creation one step, so two exports at the same time can't get the same file. Only an existing
// name leads to another try; other errors end the search.
Result<Reserved> reserve_name(const fs::path& destination, const std::string& stem) {
  for (int n = 1; n <= 100; ++n) {
    std::string name = n == 1 ? fmt::format("{}.zip", stem) : fmt::format("{}-{}.zip", stem, n);
    const int fd = ::open((destination / name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) return Reserved{fd, std::move(name)};
    if (errno != EEXIST) return tessaloom::error(fmt::format("can't make the zip: {}", system_text(errno)));
  }
  return tessaloom::error(fmt::format("no free name for {}.zip", stem));
}

Result<std::vector<fs::path>> exported_files(const fs::path& log_dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  fs::directory_iterator it(log_dir, ec);
  // A log folder that doesn't exist counts as one without logs, which leads to an empty archive
  // and not to an error.
  if (ec == std::errc::no_such_file_or_directory) return files;
  if (ec) return tessaloom::error(fmt::format("can't read {}: {}", path_text(log_dir), ec.message()));
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return tessaloom::error(ec.message());
    if (!is_exported_log_name(it->path().filename().string())) continue;
    std::error_code type_ec;
    if (!fs::is_regular_file(it->path(), type_ec)) continue;  // links followed
    files.push_back(it->path());
  }
  // A failed increment turns the iterator into the end iterator, so the loop stops and the error
  // is seen here.
  if (ec) return tessaloom::error(ec.message());
  // Directory order is unspecified; sorting gives the entries a stable order.
  std::sort(files.begin(), files.end());
  return files;
}

// Falls back to 0, the start of 1970, when the file can't be examined or its time lies before
// that.
std::int64_t last_write_seconds(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  return st.st_mtim.tv_sec < 0 ? 0 : static_cast<std::int64_t>(st.st_mtim.tv_sec);
}

std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Reads little-endian as ZIP stores it, whatever the machine's byte order or the pointer's
// alignment: the bytes 50 4b 05 06 give 0x06054b50.
std::uint32_t u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Fills the whole range or returns false. Reaching the end of the file early also counts as
// failure, and then pread sets no errno.
bool pread_all(int fd, unsigned char* data, std::size_t length, std::uint64_t at) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd, data + done, length - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool pwrite_all(int fd, const unsigned char* data, std::size_t length, std::uint64_t at) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pwrite(fd, data + done, length - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes each entry's UTC time into the DOS fields of its local header and
// its central-directory record, found through the end record we just wrote.
Status stamp_entry_times(int fd, const std::map<std::string, DosDateTime>& times) {
  // Reads that merely hit the end of the file leave errno at 0, as it is cleared before the first
  // one, and are reported as EIO.
  const auto fault = [] { return tessaloom::error(system_text(errno ? errno : EIO)); };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fault();
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // An end record without an archive comment is exactly 22 bytes and the last thing in the file.
  // Setting a comment in write_archive would break this lookup.
  std::array<unsigned char, 22> end{};
  errno = 0;
  if (size < end.size() || !pread_all(fd, end.data(), end.size(), size - end.size())) return fault();
  if (u32(end.data()) != 0x06054b50) return tessaloom::error("the archive has no end record");
  const std::uint32_t directory_size = u32(end.data() + 12);
  const std::uint32_t directory_at = u32(end.data() + 16);
  // Adds in 64 bits, as two 32-bit values could wrap, and checks before that much memory is
  // allocated.
  if (std::uint64_t(directory_at) + directory_size > size - end.size()) {
    return tessaloom::error("the archive's directory lies outside it");
  }
  std::vector<unsigned char> directory(directory_size);
  if (!pread_all(fd, directory.data(), directory.size(), directory_at)) return fault();
  std::size_t at = 0;
  // Each directory record has 46 fixed bytes, followed by its name, extra field and comment, whose
  // lengths stand in the fixed part.
  while (at + 46 <= directory.size()) {
    unsigned char* record = directory.data() + at;
    if (u32(record) != 0x02014b50) return tessaloom::error("the archive's directory is damaged");
    const std::size_t name_length = u16(record + 28);
    const std::size_t extra_length = u16(record + 30);
    const std::size_t comment_length = u16(record + 32);
    const std::uint32_t local_at = u32(record + 42);
    // Must come before the name is built, which would otherwise read beyond the directory buffer.
    if (at + 46 + name_length > directory.size()) return tessaloom::error("the archive's directory is damaged");
    const std::string name(reinterpret_cast<const char*>(record + 46), name_length);
    if (auto found = times.find(name); found != times.end()) {
      // Time and date are neighbouring 16-bit fields in both headers, time first and low byte
      // first, so one write of four bytes sets both.
      const unsigned char fields[4] = {
          static_cast<unsigned char>(found->second.time & 0xFF), static_cast<unsigned char>(found->second.time >> 8),
          static_cast<unsigned char>(found->second.date & 0xFF), static_cast<unsigned char>(found->second.date >> 8)};
      // Confirms that the offset really points to a local header before anything there is
      // overwritten.
      std::array<unsigned char, 4> local_signature{};
      if (!pread_all(fd, local_signature.data(), 4, local_at)) return fault();
      if (u32(local_signature.data()) != 0x04034b50) return tessaloom::error("the archive's entry is damaged");
      // The pair begins at byte 10 of the local header and at byte 12 of the directory record.
      // Both copies are set so that they agree.
      if (!pwrite_all(fd, fields, 4, std::uint64_t(local_at) + 10) ||
          !pwrite_all(fd, fields, 4, std::uint64_t(directory_at) + at + 12)) {
        return fault();
      }
    }
    at += 46 + name_length + extra_length + comment_length;
  }
  return {};
}

// The archive holds only the file descriptor we reserved; on any failure it
// is closed and the half-written file deleted.
class ArchiveFile {
 public:
  // Takes over the descriptor; the caller must not close it.
  ArchiveFile(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  ~ArchiveFile() {
    if (fd_ >= 0) {
      ::close(fd_);
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }
  int fd() const { return fd_; }
  Status keep() {
    const int fd = fd_;
    // Cleared before closing, so the destructor neither closes the descriptor a second time nor
    // deletes the archive that was kept.
    fd_ = -1;
    // close can still report a failed write, and then the file is deleted here because the
    // destructor no longer will.
    if (::close(fd) != 0) {
      const int e = errno;
      std::error_code ignored;
      fs::remove(path_, ignored);
      return tessaloom::error(system_text(e));
    }
    return {};
  }

 private:
  fs::path path_;
  // Negative once keep has run, which turns the destructor into a no-op.
  int fd_;
};

// libzip keeps pointers to state and sink, so every way out of this function has to close or
// discard the archive while both still exist.
Status write_archive(int fd, const std::vector<fs::path>& files) {
  ExportState state;
  ArchiveSink sink;
  sink.fd = fd;
  sink.state = &state;
  zip_error_init(&sink.error);
  struct ErrorFini {
    zip_error_t* e;
    ~ErrorFini() { zip_error_fini(e); }
  } sink_error_fini{&sink.error};

  zip_error_t open_error;
  zip_error_init(&open_error);
  zip_source_t* archive_source = zip_source_function_create(&ArchiveSink::callback, &sink, &open_error);
  if (!archive_source) {
    std::string text = zip_error_strerror(&open_error);
    zip_error_fini(&open_error);
    return tessaloom::error(text);
  }
  // On success the archive takes over the source, but on failure it still belongs to the caller
  // and is freed below.
  zip_t* archive = zip_open_from_source(archive_source, ZIP_CREATE | ZIP_TRUNCATE, &open_error);
  if (!archive) {
    std::string text = zip_error_strerror(&open_error);
    zip_error_fini(&open_error);
    zip_source_free(archive_source);
    return tessaloom::error(text);
  }
  zip_error_fini(&open_error);
  // Prefers the recorded system error to libzip's general text. The text is copied before
  // zip_discard, which frees the archive it comes from.
  const auto writer_failure = [&]() -> Status {
    std::string text = state.failure ? *state.failure : std::string(zip_strerror(archive));
    zip_discard(archive);
    return tessaloom::error(std::move(text));
  };

  std::map<std::string, DosDateTime> times;
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    const DosDateTime when = dos_date_time(last_write_seconds(file));
    // Stays open until libzip frees the source, so renaming or deleting the log meanwhile doesn't
    // change which file is copied. One descriptor per log file is therefore held at the same time.
    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      const int e = errno;
      zip_discard(archive);
      return tessaloom::error(fmt::format("can't read {}: {}", path_text(file), system_text(e)));
    }
    struct stat st {};
    std::string trouble;
    if (::fstat(in, &st) != 0) {
      trouble = system_text(errno);
    } else if (static_cast<std::uint64_t>(st.st_size) > kLargestEntry) {
      trouble = "the file is too large for the archive";
    }
    if (!trouble.empty()) {
      ::close(in);
      zip_discard(archive);
      return tessaloom::error(fmt::format("can't zip {}: {}", path_text(file), trouble));
    }
    // Belongs to this function until zip_source_function succeeds, which is why the failure branch
    // below closes and deletes by hand.
    auto* source = new LogFileSource{in, path_text(file), static_cast<std::uint64_t>(st.st_size), 0, &state, {}};
    zip_error_init(&source->error);
    zip_source_t* entry_source = zip_source_function(archive, &LogFileSource::callback, source);
    if (!entry_source) {
      ::close(in);
      zip_error_fini(&source->error);
      delete source;
      return writer_failure();
    }
    const zip_int64_t index = zip_file_add(archive, name.c_str(), entry_source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // Runs the FREE command, which closes the descriptor and deletes the LogFileSource; doing
      // that here too would free it twice.
      zip_source_free(entry_source);
      return writer_failure();
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, kDeflateLevel) != 0 ||
        zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, kUnixRegularFile0644) != 0) {
      return writer_failure();
    }
    // Remembered under the entry name, by which stamp_entry_times finds the record again. The
    // names come from a single folder, so they are unique.
    times[name] = when;
  }

  // The log files are read, compressed and written during this call. If it fails the archive stays
  // open, so writer_failure can still discard it.
  if (zip_close(archive) != 0) return writer_failure();
  if (state.failure) return tessaloom::error(*state.failure);
  if (files.empty()) {
    // libzip writes nothing for an archive without entries; an empty ZIP is
    // its end record alone.
    static const unsigned char end_record[22] = {0x50, 0x4b, 0x05, 0x06};
    if (!pwrite_all(fd, end_record, sizeof end_record, 0)) return tessaloom::error(system_text(errno));
    return {};
  }
  // Works on the descriptor directly, which is possible only now that libzip has finished writing.
  return stamp_entry_times(fd, times);
}

}  // namespace

// Accepts "tessaloom.log" and "tessaloom-2.LOG" but not "tessaloom.log.1", whose last extension is
// "1". The prefix must match exactly, while setting bit 0x20 lets the extension match in either
// case.
bool is_exported_log_name(std::string_view name) {
  if (!is_valid_utf8(name) || name.substr(0, 9) != "tessaloom") return false;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot + 1);
  return extension.size() == 3 && (extension[0] | 0x20) == 'l' && (extension[1] | 0x20) == 'o' &&
         (extension[2] | 0x20) == 'g';
}

Result<std::string> zip_logs(const fs::path& log_dir, const fs::path& destination,
                             std::chrono::system_clock::time_point now) {
  const std::string stem = "tessaloom-logs-" + file_timestamp(now);
  auto reserved = reserve_name(destination, stem);
  if (!reserved) return reserved.error();
  // Created right after the reservation, so each error return below also removes the reserved
  // file.
  ArchiveFile archive(destination / reserved->name, reserved->fd);

  auto files = exported_files(log_dir);
  if (!files) return files.error();
  if (auto written = write_archive(archive.fd(), *files); !written) return written.error();
  // Comes last, since after this call the file is no longer deleted automatically.
  if (auto kept = archive.keep(); !kept) return kept.error();
  return reserved->name;
}

}  // namespace tessaloom::logs
