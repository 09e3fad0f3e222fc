/*
 * Feeds the report's text builders literal values and compares whole strings, so nothing depends
 * on the machine running it. The builders nest: an adapter line contains a memory text, the
 * graphics line joins adapter lines, and the system and CPU lines treat blank input as missing. A
 * change to rounding or trimming can therefore show up in several tests at once.
 */
#include "system/report_format.h"

#include <gtest/gtest.h>

namespace tessaloom::sysinfo {
namespace {

constexpr double kGiB = 1073741824.0;

TEST(MemoryText, WritesGigabytesWithAtMostOneDecimalAndMegabytesBelowOne) {
  // The unit is chosen before rounding: one byte under 1 GiB is still counted in megabytes and
  // rounds up to "1024 MB". From ten gigabytes up the decimal goes, with halves rounded up, so
  // 12.5 gives "13 GB". 9.96 rounds to ten and must not read "10.0 GB".
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {
      {16ull << 30, "16 GB"},
      {static_cast<std::uint64_t>(12.5 * kGiB), "13 GB"},
      {static_cast<std::uint64_t>(9.96 * kGiB), "10 GB"},
      {static_cast<std::uint64_t>(7.9004 * kGiB), "7.9 GB"},
      {static_cast<std::uint64_t>(6.5 * kGiB), "6.5 GB"},
      {4ull << 30, "4 GB"},
      {1ull << 30, "1 GB"},
      {(1ull << 30) - 1, "1024 MB"},
      {1ull << 29, "512 MB"},
      {0, "0 MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(memory_text(c.bytes), c.text) << c.bytes;
}

TEST(AdapterLine, PutsTheKnownDetailsInParentheses) {
  // A memory size of 0 means unknown and is left out, not written as "0 MB". With no driver
  // either, the parentheses go too.
  const struct {
    GraphicsAdapter adapter;
    const char* text;
  } cases[] = {
      {{"AMD Navi 21", 8ull << 30, "amdgpu"}, "AMD Navi 21 (8 GB, driver amdgpu)"},
      {{"NVIDIA AD104", 12ull << 30, "nvidia 550.54.14"}, "NVIDIA AD104 (12 GB, driver nvidia 550.54.14)"},
      {{"Intel Iris Xe", 0, "i915"}, "Intel Iris Xe (driver i915)"},
      {{"PCI 1234:1111", 1ull << 29, std::nullopt}, "PCI 1234:1111 (512 MB)"},
      {{"Plain", 0, std::nullopt}, "Plain"},
      {{"", 0, std::nullopt}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(adapter_line(c.adapter), c.text);
}

TEST(GraphicsLine, ListsEachAdapterOnceUnderTheFirstOfItsKind) {
  // The first and third entries share this key, so the third is dropped together with its
  // different name.
  const AdapterKey gpu{0x1002, 0x73bf, 0x1da2e445, 0xc1};
  const AdapterKey other{0x8086, 0x4680, 0, 0x0c};
  const std::vector<SeenAdapter> adapters = {
      {gpu, {"first", 16ull << 30, "amdgpu"}},
      {other, {"intel", 0, "i915"}},
      {gpu, {"second of the same kind", 0, std::nullopt}},
  };
  EXPECT_EQ(graphics_line(adapters), "graphics: first (16 GB, driver amdgpu); intel (driver i915)");
  EXPECT_EQ(graphics_line({}), std::nullopt);
}

TEST(SystemAndCpuLines, FallBackWhereNothingCouldBeRead) {
  EXPECT_EQ(system_line(std::string("  Debian GNU/Linux 12 (bookworm) "), std::string("6.1.0-18-amd64\n")),
            "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64)");
  EXPECT_EQ(system_line(std::nullopt, std::string("6.1.0")), "Linux (kernel 6.1.0)");
  // A name of nothing but white space counts as missing.
  EXPECT_EQ(system_line(std::string(" \t"), std::nullopt), "Linux");

  EXPECT_EQ(cpu_line(std::string(" AMD Ryzen 7 5800X 8-Core Processor "), 16, 32ull << 30),
            "CPU: AMD Ryzen 7 5800X 8-Core Processor, 16 threads; memory: 32 GB");
  EXPECT_EQ(cpu_line(std::string("x"), 1, std::nullopt), "CPU: x, 1 threads; memory: unknown");
  // The no-break space is trimmed away, leaving no model; zero threads and zero memory also count
  // as unread.
  EXPECT_EQ(cpu_line(std::string("\u00a0 "), 0, 0), "CPU: unknown; memory: unknown");

  EXPECT_EQ(web_runtime_line("2.42.5"), "WebKitGTK 2.42.5");
  EXPECT_EQ(web_runtime_line(""), "WebKitGTK's version unknown");
}

TEST(TrimSpace, RemovesUnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trim_space("\u3000\u00a0 a b\u2028\t\n"), "a b");
  // In UTF-8 the dagger is E2 80 A0, sharing two bytes with the line separator E2 80 A8, so
  // trimming must compare whole characters.
  EXPECT_EQ(trim_space("\u2020x\u2020"), "\u2020x\u2020");  // a dagger isn't space
  EXPECT_EQ(trim_space(" \u0085 "), "");
}

}  // namespace
}  // namespace tessaloom::sysinfo
