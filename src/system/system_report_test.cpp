/*
 * Checks the report twice: its line order with made-up facts, then the real thread's output caught
 * through the log. The second test can't know the machine's values, so it looks at fixed prefixes,
 * positions and the two texts it passes in.
 */
#include "system/system_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "logs/log.h"

namespace tessaloom::sysinfo {
namespace {

TEST(SystemReport, GathersItsLinesInOrderLeavingOutWhatIsntThere) {
  SystemFacts facts;
  facts.pretty_name = "Debian GNU/Linux 12 (bookworm)";
  facts.kernel_release = "6.1.0-18-amd64";
  facts.cpu_model = "AMD Ryzen 7 5800X";
  facts.threads = 16;
  facts.memory_bytes = 32ull << 30;
  facts.adapters = {{AdapterKey{0x1002, 0x73bf, 0, 0}, {"Navi 21", 16ull << 30, "amdgpu"}}};
  EXPECT_EQ(system_report_lines(facts, "2.42.5", "screen: 1920 \u00d7 1080 at 100%"),
            (std::vector<std::string>{"Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64)",
                                      "CPU: AMD Ryzen 7 5800X, 16 threads; memory: 32 GB",
                                      "graphics: Navi 21 (16 GB, driver amdgpu)", "WebKitGTK 2.42.5",
                                      "screen: 1920 \u00d7 1080 at 100%"}));
  // Empty facts still give three lines, as the system, CPU and web runtime builders have fallback
  // texts.
  EXPECT_EQ(system_report_lines(SystemFacts{}, "2.42.5", std::nullopt),
            (std::vector<std::string>{"Linux", "CPU: unknown; memory: unknown", "WebKitGTK 2.42.5"}));
}

TEST(SystemReport, ThreadLogsTheReportOfThisMachineUnderTheSystemTarget) {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::pair<std::string, std::string>> lines;
  // Runs on the report's thread while the test waits, so the lines are shared under the mutex. It
  // is installed before the start so that the first line isn't missed.
  logs::install_output([&](logs::Level level, std::string_view target, std::string_view message) {
    std::lock_guard lock(mutex);
    if (level == logs::Level::info) lines.emplace_back(target, message);
    arrived.notify_all();
  });
  ASSERT_TRUE(start_system_report(std::string("screen: 2560 \u00d7 1440 at 200%"), "2.42.5"));
  {
    std::unique_lock lock(mutex);
    // A detached thread can't be joined; the screen line is logged last, so its arrival marks the
    // end.
    arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !lines.empty() && lines.back().second.rfind("screen: ", 0) == 0; });
  }
  // The output refers to locals of this test and must be gone before they are.
  logs::install_output(nullptr);
  std::lock_guard lock(mutex);
  // The graphics line depends on the machine, so there are four lines or five, and the later ones
  // are counted from the end.
  ASSERT_GE(lines.size(), 4u);
  for (const auto& [target, message] : lines) EXPECT_EQ(target, "tessaloom_lib::system") << message;
  EXPECT_EQ(lines[1].second.rfind("CPU: ", 0), 0u);
  EXPECT_NE(lines[1].second.find(" threads; memory: "), std::string::npos) << lines[1].second;
  EXPECT_EQ(lines[lines.size() - 2].second, "WebKitGTK 2.42.5");
  EXPECT_EQ(lines.back().second, "screen: 2560 \u00d7 1440 at 200%");
}

}  // namespace
}  // namespace tessaloom::sysinfo
