// The installer's record of what it put in a prefix, kept true when the
// updater replaces the program it installed: PREFIX/share/tessaloom/
// installed-files, lines "# comment", "folder REL" and "file SHA256HEX REL",
// where several "file" lines for one REL mean any of those hashes is the
// installer's. Whoever reads and then writes it holds an exclusive flock on
// its folder for the whole of it, as the installer does.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tessaloom::update {

inline constexpr std::string_view kRecordFolder = "share/tessaloom";
inline constexpr std::string_view kRecordName = "installed-files";
// The updater's new record before it is renamed over the old one: this
// prefix and six letters or digits. The installer removes what a killed
// update left under it.
inline constexpr std::string_view kRecordTempPrefix = ".installed-files.update.";
// The program's place in its prefix, as the record names it.
inline constexpr std::string_view kRecordedProgram = "bin/tessaloom";
// Far more than the installer writes; a larger record isn't one.
inline constexpr std::size_t kMaxRecordSize = 1024 * 1024;
// Why the record couldn't be had while an installer was at work on it: its
// lock held past the wait, or its folder replaced at every try.
inline constexpr std::string_view kRecordLocked = "the installer kept its record locked";
inline constexpr std::string_view kRecordFolderChanging = "the install record's folder kept changing";

// The hashes the record lists for `rel`, in their order.
std::vector<std::string> recorded_hashes(std::string_view record, std::string_view rel);

// The record with `rel`'s "file" lines replaced by one per hash, where its
// first one was; every other line as it was.
std::string record_with_hashes(std::string_view record, std::string_view rel, const std::vector<std::string>& hashes);

// The record of `prefix`, its folder locked until the value is dropped.
class HeldRecord {
 public:
  HeldRecord(int folder, std::string text) : folder_(folder), text_(std::move(text)) {}
  ~HeldRecord();
  HeldRecord(HeldRecord&& other) noexcept;
  HeldRecord& operator=(HeldRecord&&) = delete;
  HeldRecord(const HeldRecord&) = delete;
  HeldRecord& operator=(const HeldRecord&) = delete;

  // The record as it was read, or as last written.
  const std::string& text() const { return text_; }
  // Writes `text` under a temporary name in the folder, flushed, and
  // renames it over the record.
  Status write(std::string text);

 private:
  int folder_ = -1;  // the record's folder, opened and locked
  std::string text_;
};

// Locks the record's folder under `prefix`, waiting up to `wait` for the
// installer, and reads the record. An error says why it can't be had: no
// folder or record, one that isn't a plain file, the lock not given.
Result<HeldRecord> hold_install_record(const std::filesystem::path& prefix, std::chrono::milliseconds wait);

// Whether `failure`, of hold_install_record or ProgramRecordUpdate::begin,
// means an installer was at work on the record all the while.
bool installer_at_work(const Error& failure);

// The record kept true while the update replaces the program: begun before
// the rename over it, ended after. Its folder stays locked throughout.
class ProgramRecordUpdate {
 public:
  // When `program` is PREFIX/bin/tessaloom and the record lists its bytes as
  // they are now, writes the record with `new_hash` listed beside them. An
  // error says why the record is left alone.
  static Result<ProgramRecordUpdate> begin(const std::filesystem::path& program, const std::string& new_hash,
                                           std::chrono::milliseconds wait);
  // The new program is in place: its line lists only the new hash.
  Status placed();
  // The rename failed: the record as it was.
  Status not_placed();

 private:
  ProgramRecordUpdate(HeldRecord held, std::string before, std::string new_hash)
      : held_(std::move(held)), before_(std::move(before)), new_hash_(std::move(new_hash)) {}
  HeldRecord held_;
  std::string before_;
  std::string new_hash_;
};

}  // namespace tessaloom::update
