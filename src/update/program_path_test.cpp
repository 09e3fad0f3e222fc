/*
 * Tests which path program_path picks when the prefix's bin folder is a link, using real files and
 * links because the choice rests on stat and lstat. The resolved program is the same in each case;
 * the way it was started varies. The answer is the path through the prefix where that holds, and
 * otherwise the resolved program.
 */
#include "update/program_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/scratch_folder.h"

namespace tessaloom::update {
namespace {

namespace fs = std::filesystem;

// An install whose `bin` folder is a link to another disk, as a user who
// moved it there leaves it: the kernel names the program by where it lies.
struct LinkedBin {
  // The paths below build on this and on each other, so the order of declaration matters; the
  // constructor then creates what they name.
  testing::ScratchFolder scratch{"tessaloom-program-path"};
  fs::path disk = scratch / "disk/bin";
  fs::path prefix = scratch / "home/.local";
  fs::path exe = disk / "tessaloom";
  fs::path linked = prefix / "bin/tessaloom";

  LinkedBin() {
    fs::create_directories(disk);
    fs::create_directories(prefix);
    fs::create_directory_symlink(disk, prefix / "bin");
    std::ofstream(exe) << "program";
    fs::create_directories(scratch / "other/bin");
    // Same file name, different file: it is told apart by device and inode, not by name.
    std::ofstream(scratch / "other/bin/tessaloom") << "another program";
    fs::create_directories(scratch / "home/bin");
    // A link to the program file itself, reached through the linked bin. It names the same file
    // but is refused for being a link, whereas a link higher up in the path is accepted.
    fs::create_symlink(linked, scratch / "home/bin/tessaloom");
  }
};

TEST(ProgramPath, IsThePathTheProgramWasStartedByWhereItNamesTheSameFile) {
  LinkedBin install;
  const auto home = install.scratch / "home";
  const std::string prefix_bin = (install.prefix / "bin").string();
  const std::string other_bin = (install.scratch / "other/bin").string();
  struct Case {
    const char* what;
    std::string argv0;
    fs::path start_folder;
    std::string path_list;
    fs::path expected;
  };
  // In the case with "/nowhere::", the list splits into /nowhere and two empty entries; the first
  // empty one stands for the start folder, PREFIX/bin, and finds the program there.
  const Case cases[] = {
      {"by its whole path", install.linked.string(), "/", "", install.linked},
      {"by a path from the start folder", ".local/bin/tessaloom", home, "", install.linked},
      {"by a path with dots in it", (install.prefix / "bin/../bin/./tessaloom").string(), "/", "", install.linked},
      {"by its name on PATH", "tessaloom", "/", "/nowhere:" + prefix_bin, install.linked},
      {"by its name, another program first on PATH", "tessaloom", "/", other_bin + ":" + prefix_bin, install.linked},
      {"by its name, an empty PATH entry being the start folder", "tessaloom", install.prefix / "bin", "/nowhere::",
       install.linked},
      {"by the path the kernel names", install.exe.string(), "/", "", install.exe},
      // Started by a link to the program itself: the install lies where it leads.
      {"by a link to the program", (home / "bin/tessaloom").string(), "/", "", install.exe},
      {"by another program's path", (install.scratch / "other/bin/tessaloom").string(), "/", "", install.exe},
      {"by its name, found nowhere on PATH", "tessaloom", "/", "/nowhere", install.exe},
      {"by a name that isn't there", "/gone/tessaloom", "/", "", install.exe},
      {"by nothing", "", "/", prefix_bin, install.exe},
      {"by a relative path with no start folder", "bin/tessaloom", "", "", install.exe},
  };
  for (const auto& c : cases) {
    // Paths compare by their text, so the linked and the resolved path count as different though
    // both lead to one file.
    EXPECT_EQ(program_path(install.exe, c.argv0, c.start_folder, c.path_list), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tessaloom::update
