/*
 * Checks the parsers on literal text first, then read_system_facts on a temporary folder laid out
 * like the root of a Linux system. The folder tests write fixture files with put, read them
 * through the same paths as on a real machine, and compare the facts; one also passes the adapters
 * on to graphics_line, so reading and formatting are checked together. Each folder test has its
 * own TempFolder, so no files are shared between them.
 */
#include "system/linux_facts.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tessaloom::sysinfo {
namespace {

namespace fs = std::filesystem;

// Owns a fresh folder for one test and deletes it with its contents when the test's scope ends,
// also after a failed ASSERT.
struct TempFolder {
  fs::path path;
  TempFolder() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string and not a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "tessaloom-facts-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path); }
};

// The temporary stream closes at the end of its statement, so the text is on file before the code
// under test opens it.
void put(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(LinuxFacts, ReadTheDistributionProcessorAndMemoryFromTheirFiles) {
  EXPECT_EQ(os_release_pretty_name("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
            "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(os_release_pretty_name("PRETTY_NAME='Arch Linux'"), "Arch Linux");
  EXPECT_EQ(os_release_pretty_name("PRETTY_NAME=Gentoo"), "Gentoo");
  // The raw string holds the backslashes as they would stand in the file; unquoting removes the
  // three that escape a quote, a backslash and a dollar sign.
  EXPECT_EQ(os_release_pretty_name(R"(PRETTY_NAME="Say \"hi\" \\ \$x")"), R"(Say "hi" \ $x)");
  EXPECT_EQ(os_release_pretty_name("PRETTY_NAME=\"  \"\nNAME=x"), std::nullopt);
  EXPECT_EQ(os_release_pretty_name("NAME=x"), std::nullopt);

  EXPECT_EQ(cpuinfo_model_name("processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Ryzen 7 5800X\n"
                               "processor\t: 1\nmodel name\t: other\n"),
            "AMD Ryzen 7 5800X");
  // The key "model" must not pass for "model name", and a blank value leaves the result unset.
  EXPECT_EQ(cpuinfo_model_name("model\t\t: 33\nmodel name\t:   \n"), std::nullopt);
  EXPECT_EQ(cpuinfo_model_name(""), std::nullopt);

  EXPECT_EQ(meminfo_total_bytes("MemTotal:       16318412 kB\nMemFree: 1 kB\n"), 16318412ull * 1024);
  EXPECT_EQ(meminfo_total_bytes("MemTotal:       0 kB\n"), std::nullopt);
  EXPECT_EQ(meminfo_total_bytes("MemTotal: lots kB\n"), std::nullopt);
  // This number exceeds 64 bits, so parsing already fails before the multiplication.
  EXPECT_EQ(meminfo_total_bytes("MemTotal: 99999999999999999999 kB\n"), std::nullopt);

  EXPECT_EQ(cpu_list_count("0-7\n"), 8u);
  EXPECT_EQ(cpu_list_count("0-3,6,8-9"), 7u);
  EXPECT_EQ(cpu_list_count("0"), 1u);
  EXPECT_EQ(cpu_list_count("3-1"), 0u);
  EXPECT_EQ(cpu_list_count("x"), 0u);
}

TEST(LinuxFacts, NameAPciDeviceFromThePciIdsDatabase) {
  const std::string ids =
      "# comment\n"
      "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
      "\t73a5  Navi 21 [Radeon RX 6950 XT]\n"
      "\t\t1002 0e3a  subsystem entry\n"
      "\t73bf  Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]\n"
      "10de  NVIDIA Corporation\n"
      "\t2484  GA104 [GeForce RTX 3070]\n";
  EXPECT_EQ(pci_ids_description(ids, 0x1002, 0x73bf),
            "Advanced Micro Devices, Inc. [AMD/ATI] Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]");
  // 0e3a occurs only in a subsystem entry, so the result falls back to the vendor's name and the
  // id.
  EXPECT_EQ(pci_ids_description(ids, 0x1002, 0x0e3a), "Advanced Micro Devices, Inc. [AMD/ATI] device 0e3a");
  // 2484 is listed under the next vendor, where the search must not reach.
  EXPECT_EQ(pci_ids_description(ids, 0x1002, 0x2484), "Advanced Micro Devices, Inc. [AMD/ATI] device 2484");
  EXPECT_EQ(pci_ids_description(ids, 0x10de, 0x2484), "NVIDIA Corporation GA104 [GeForce RTX 3070]");
  EXPECT_EQ(pci_ids_description(ids, 0x8086, 0x4680), std::nullopt);
}

TEST(LinuxFacts, ListPciGraphicsCardsInOrderAndPassOverPlatformFramebuffers) {
  TempFolder root;
  const fs::path drm = root.path / "sys/class/drm";
  // Imitates the layout of sysfs: the id files sit in a device folder that the card reaches
  // through its "device" link, and a "driver" link there points to a folder named after the
  // driver. The device folder is returned so that a test can add files to it.
  const auto card = [&](const std::string& name, const std::string& vendor, const std::string& device,
                        const std::string& driver) {
    const fs::path dev = root.path / "devices" / name;
    put(dev / "vendor", vendor + "\n");
    put(dev / "device", device + "\n");
    put(dev / "subsystem_vendor", "0x1da2\n");
    put(dev / "subsystem_device", "0xe445\n");
    put(dev / "revision", "0xc1\n");
    fs::create_directories(root.path / "drivers" / driver);
    fs::create_symlink(root.path / "drivers" / driver, dev / "driver");
    fs::create_directories(drm / name);
    fs::create_directory_symlink(dev, drm / name / "device");
    return dev;
  };
  // card10 is made before card2 and would also sort before it as text, so the expected order below
  // holds only with a numeric sort.
  const fs::path amd = card("card10", "0x1002", "0x73bf", "amdgpu");
  // 17163091968 bytes are about 15.98 GiB, which graphics_line shows as "16 GB".
  put(amd / "mem_info_vram_total", "17163091968\n");
  card("card2", "0x10de", "0x2484", "nvidia");
  put(root.path / "sys/module/nvidia/version", "550.54.14\n");
  // simpledrm: no PCI ids. Connectors and render nodes aren't cards.
  fs::create_directories(root.path / "devices/simple-framebuffer.0");
  // The name card0 is accepted as a card, so it is the lack of a vendor file that keeps it out of
  // the adapters.
  fs::create_directories(drm / "card0");
  fs::create_directory_symlink(root.path / "devices/simple-framebuffer.0", drm / "card0" / "device");
  fs::create_directories(drm / "card2-DP-1");
  fs::create_directories(drm / "renderD128");
  // The database leaves out vendor 1002, so the AMD card must appear under its bare ids, "PCI
  // 1002:73bf".
  put(root.path / "usr/share/misc/pci.ids", "10de  NVIDIA Corporation\n\t2484  GA104 [GeForce RTX 3070]\n");

  put(root.path / "etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  put(root.path / "proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
  put(root.path / "proc/cpuinfo", "model name\t: AMD Ryzen 7 5800X 8-Core Processor\n");
  put(root.path / "proc/meminfo", "MemTotal:       32768000 kB\n");
  put(root.path / "sys/devices/system/cpu/online", "0-15\n");

  const SystemFacts facts = read_system_facts(root.path);
  EXPECT_EQ(facts.pretty_name, "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(facts.kernel_release, "6.1.0-18-amd64");
  EXPECT_EQ(facts.cpu_model, "AMD Ryzen 7 5800X 8-Core Processor");
  EXPECT_EQ(facts.threads, 16u);
  EXPECT_EQ(facts.memory_bytes, 32768000ull * 1024);
  EXPECT_EQ(graphics_line(facts.adapters),
            "graphics: NVIDIA Corporation GA104 [GeForce RTX 3070] (driver nvidia 550.54.14); "
            "PCI 1002:73bf (16 GB, driver amdgpu)");
  ASSERT_EQ(facts.adapters.size(), 2u);
  // The subsystem joins 0x1da2 as the upper and 0xe445 as the lower 16 bits.
  EXPECT_EQ(facts.adapters[1].key, (AdapterKey{0x1002, 0x73bf, 0x1da2e445, 0xc1}));
}

TEST(LinuxFacts, CutAFileAtItsLimitInsteadOfReadingOnAndOn) {
  TempFolder root;
  // One byte past the 256-byte limit, and far past the 4096 bytes of another.
  const std::string release = "6.1.0-" + std::string(250, 'x');
  // The prefix of 6 characters and the 250 x's fill the limit of 256 exactly, so "tail" is what
  // gets cut.
  put(root.path / "proc/sys/kernel/osrelease", release + "tail");
  // The cut falls within the spaces, and trimming the rest leaves "0-3", which counts 4.
  put(root.path / "sys/devices/system/cpu/online", "0-3" + std::string(20000, ' '));
  const SystemFacts facts = read_system_facts(root.path);
  EXPECT_EQ(facts.kernel_release, release.substr(0, 256));
  EXPECT_EQ(facts.threads, 4u);
}

// With no files at all, each read fails without throwing, and the missing DRM folder gives an
// empty list.
TEST(LinuxFacts, LeaveUnsetWhatAnEmptyMachineDoesntTell) {
  TempFolder root;
  const SystemFacts facts = read_system_facts(root.path);
  EXPECT_EQ(facts.pretty_name, std::nullopt);
  EXPECT_EQ(facts.cpu_model, std::nullopt);
  EXPECT_EQ(facts.threads, 0u);
  EXPECT_EQ(facts.memory_bytes, std::nullopt);
  EXPECT_TRUE(facts.adapters.empty());
}

}  // namespace
}  // namespace tessaloom::sysinfo
