// Downloads the pending update beside the running executable, checks it,
// and puts it in that executable's place.
#pragma once

#include <filesystem>
#include <optional>

#include "lib/app_handle.h"
#include "update/download_file.h"
#include "update/failure.h"
#include "update/release.h"
#include "update/settings.h"

namespace tessaloom::update {

// The executable to replace: the settings' target, else the running program
// by the path it was started by (see program_path), else /proc/self/exe; an
// error when the running file has been removed.
Result<std::filesystem::path> install_target(const UpdateSettings& settings);

// Removes and logs what interrupted downloads left in the program's folder.
void sweep_download_leftovers(const std::filesystem::path& folder);

// Whether `header` starts an ELF executable for this machine.
bool is_native_executable(std::span<const std::uint8_t> header);

// Runs the install after its refusals: download with a message per piece on
// `progress`, verify, replace `target`, start the restarter and end the
// app with 0. None means the app was told to exit. The download's file is
// `download`'s while it exists.
std::optional<Failure> install_update(AppHandle& app, const UpdateSettings& settings, const Update& update,
                                      const Channel& progress, UpdateDownload& download);

}  // namespace tessaloom::update
