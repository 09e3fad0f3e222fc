#include "update/install.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "common/sha256.h"
#include "level_editor/windows.h"
#include "logs/log.h"
#include "update/fresh_name.h"
#include "update/http_get.h"
#include "update/install_record.h"
#include "update/program_path.h"
#include "update/signature.h"

namespace tessaloom::update {
namespace {

constexpr std::string_view kLog = "tessaloom_lib::update";
// With libcurl's 16 KiB pieces a build of tens of MB would be thousands of
// messages, each a script evaluation in the page.
constexpr std::size_t kPieceSize = 512 * 1024;
// Why an update waited for an install in vain; the page offers to try again.
constexpr std::string_view kInstallUnderWay = "an install of Tessaloom is under way; try again once it has finished";

Failure other(std::string text) { return Failure{FailureKind::other, std::move(text)}; }

// Why the program's folder took no download: its own kind where trying
// again can't help.
Failure open_failure(const DownloadFile& file, std::string text) {
  switch (file.refusal()) {
    case FolderRefusal::unwritable: return Failure{FailureKind::folder_unwritable, std::move(text)};
    case FolderRefusal::takes_no_files: return Failure{FailureKind::folder_takes_no_files, std::move(text)};
    case FolderRefusal::none: break;
  }
  return other(std::move(text));
}

std::size_t editor_count(AppHandle& app) {
  std::size_t n = 0;
  for (const auto& label : app.window_labels()) n += is_editor_label(label) ? 1 : 0;
  return n;
}

Status fsync_folder(const std::filesystem::path& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return error(errno_text("couldn't open the program's folder"));
  int rc = fsync(fd);
  close(fd);
  if (rc != 0) return error(errno_text("couldn't flush the program's folder"));
  return {};
}

// The program's first argument, as /proc keeps it: the name it was started by.
std::string started_as() {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string first;
  std::getline(cmdline, first, '\0');
  return first;
}

}  // namespace

void sweep_download_leftovers(const std::filesystem::path& folder) {
  for (const auto& name : remove_download_leftovers(folder)) {
    logs::info(kLog, fmt::format("removed {}, the file of a download that was interrupted", name));
  }
}

Result<std::filesystem::path> install_target(const UpdateSettings& settings) {
  if (settings.target) return *settings.target;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return error("couldn't find the running program: " + ec.message());
  if (exe.string().ends_with(" (deleted)")) return error("the running program's file has been removed");
  // The app never changes its folder, so the one it runs in is the one it
  // was started from.
  auto here = std::filesystem::current_path(ec);
  if (ec) return exe;
  const char* path_list = std::getenv("PATH");
  return program_path(exe, started_as(), here, path_list ? path_list : "");
}

bool is_native_executable(std::span<const std::uint8_t> h) {
  if (h.size() < sizeof(Elf64_Ehdr)) return false;
  Elf64_Ehdr header;
  std::memcpy(&header, h.data(), sizeof header);
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
         header.e_ident[EI_DATA] == ELFDATA2LSB && (header.e_type == ET_EXEC || header.e_type == ET_DYN) &&
         header.e_machine == EM_X86_64;
}

std::optional<Failure> install_update(AppHandle& app, const UpdateSettings& settings, const Update& update,
                                      const Channel& progress, UpdateDownload& download) {
  auto target = install_target(settings);
  if (!target) return other(target.error().text);
  struct stat old {};
  if (stat(target->c_str(), &old) != 0) return other(errno_text("couldn't read the program's file"));

  sweep_download_leftovers(target->parent_path());
  DownloadFile temp(download);
  if (auto opened = temp.open(target->parent_path()); !opened) return open_failure(temp, opened.error().text);
  if (temp.named()) logs::info(kLog, "the program's folder makes no nameless files: the download has a name");

  auto verifier = begin_verify(settings.pubkey, update.signature, update.version);
  if (!verifier) return Failure{FailureKind::signature, verifier.error().text};

  std::optional<std::string> write_failure;
  std::array<std::uint8_t, sizeof(Elf64_Ehdr)> header{};
  std::size_t header_size = 0;
  std::uint64_t downloaded = 0;
  Sha256Stream hash;
  HttpGet get;
  get.url = update.url;
  get.accept = "application/octet-stream";
  // A whole-request limit like the check's would fail every download of a
  // build that takes longer than that; the download is bounded instead by
  // its size, its stalls and its average rate.
  get.limits = HttpLimits{std::chrono::milliseconds(0), settings.connect_limit, settings.stall_limit,
                          settings.download_rate_after, settings.min_download_rate};
  get.max_body = settings.max_download;
  get.loopback_http = settings.loopback_http;
  get.buffer_size = kPieceSize;
  get.on_piece = [&](std::span<const std::uint8_t> piece, std::optional<std::uint64_t> total) {
    if (auto written = temp.write(piece); !written) {
      write_failure = written.error().text;
      return false;
    }
    auto take = std::min(piece.size(), header.size() - header_size);
    std::memcpy(header.data() + header_size, piece.data(), take);
    header_size += take;
    feed(*verifier, piece);
    hash.update(piece);
    downloaded += piece.size();
    // A page that has gone doesn't stop the install.
    (void)app.channel_send(progress, Json{{"step", "downloading"},
                                          {"downloaded", downloaded},
                                          {"total", total ? Json(*total) : Json(nullptr)}});
    return true;
  };
  auto got = http_get(get);
  if (write_failure) return other(*write_failure);
  if (!got) return Failure{FailureKind::download, got.error().text};

  if (auto verified = finish_verify(*verifier); !verified) {
    return Failure{FailureKind::signature, verified.error().text};
  }
  if (!is_native_executable(std::span(header.data(), header_size))) {
    return other("the download isn't a program for this machine");
  }
  if (auto finished = temp.finish(old.st_mode & 07777); !finished) return other(finished.error().text);

  (void)app.channel_send(progress, Json{{"step", "installing"}});
  logs::info(kLog, fmt::format("downloaded the update ({} bytes): installing", downloaded));
  // An editor may have opened during the download; its unsaved work would
  // go with this process.
  if (editor_count(app) > 0) return other("editors_open");

  if (!settings.start_restarter) return other("no restarter is configured");
  auto restarter = settings.start_restarter(*target);
  if (!restarter) return other(restarter.error().text);
  {
    // An install's record lists the new program as the installer's, so a
    // later install or uninstall still knows it; its folder stays locked
    // until the program is in place.
    auto record = ProgramRecordUpdate::begin(*target, hash.finish_hex(), settings.record_wait);
    // Replaced under a running install, the program would be one its record
    // doesn't list, which a later install refuses and an uninstall leaves.
    if (!record && installer_at_work(record.error())) {
      logs::info(kLog, fmt::format("left the program as it is: {}", record.error().text));
      return Failure{FailureKind::install_under_way, std::string(kInstallUnderWay)};
    }
    if (!record) logs::info(kLog, fmt::format("left the install record alone: {}", record.error().text));
    auto placed = temp.put_in_place(*target);
    // On disk before the record forgets the old program.
    if (placed) {
      if (auto flushed = fsync_folder(target->parent_path()); !flushed) logs::warn(kLog, flushed.error().text);
    }
    if (record) {
      auto kept = placed ? record->placed() : record->not_placed();
      if (!kept) logs::warn(kLog, kept.error().text);
    }
    if (!placed) return other(placed.error().text);
  }
  if (auto went = restarter->go(); !went) logs::error(kLog, fmt::format("couldn't restart: {}", went.error().text));
  app.exit(0);
  return std::nullopt;
}

}  // namespace tessaloom::update
