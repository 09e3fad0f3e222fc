/*
 * Checks the size and position arithmetic on made-up monitors, and the order in which monitors are
 * asked for against a fake app. The helper puts a panel above each work area, so mixing up the
 * whole monitor with its work area shifts the expected y. Position tests pass on the same monitors
 * the size was computed from, as the functions require.
 */
#include "level_editor/window_size.h"

#include <gtest/gtest.h>

#include "testing/fake_app.h"

namespace tessaloom {
namespace {

// A monitor at (x, y) whose work area is `width` x `height` device pixels
// below a 40-pixel panel.
MonitorInfo monitor(std::uint32_t width, std::uint32_t height, double scale, std::int32_t x = 0, std::int32_t y = 0) {
  MonitorInfo m;
  m.width = width;
  m.height = height + 40;
  m.scale = scale;
  m.x = x;
  m.y = y;
  m.work_area = PixelRect{x, y + 40, width, height};
  return m;
}

EditorMonitors on_main(const MonitorInfo& m) { return {m, std::nullopt}; }
EditorMonitors on_primary(const MonitorInfo& m) { return {std::nullopt, m}; }

TEST(EditorWindowSize, FitsTheMainWindowsWorkAreaWithinItsBounds) {
  struct Case {
    std::uint32_t width, height;
    double scale;
    EditorWindowSize size;
  };
  // At scale 1.5, 1920 x 1032 is 1280 x 688 logical; less 16 and 40 that is 1264 x 648. The 800 x
  // 560 row hits both floors: 784 is raised to 980 and 520 to 560.
  const Case cases[] = {
      {1920, 1040, 1.0, {1400, 1000, 1060}},
      {1366, 728, 1.0, {1350, 688, 1060}},
      {1024, 728, 1.0, {1008, 688, 1008}},
      {800, 560, 1.0, {980, 560, 980}},
      {1920, 1032, 1.5, {1264, 648, 1060}},
      {3840, 2080, 2.0, {1400, 1000, 1060}},
  };
  for (const auto& c : cases) {
    const auto size = editor_window_size(on_main(monitor(c.width, c.height, c.scale)));
    EXPECT_EQ(size, c.size) << c.width << " x " << c.height << " at " << c.scale << ": " << size.width << " x "
                            << size.height << ", " << size.min_width;
  }
}

TEST(EditorWindowSize, TheMainWindowsMonitorWinsThenThePrimaryThenTheDefault) {
  const EditorWindowSize small{1008, 688, 1008};
  EXPECT_EQ(editor_window_size(EditorMonitors{monitor(1024, 728, 1), monitor(1920, 1040, 1)}), small);
  EXPECT_EQ(editor_window_size(on_primary(monitor(1024, 728, 1))), small);
  EXPECT_EQ(editor_window_size({}), (EditorWindowSize{1400, 1000, 1060}));
}

TEST(EditorWindowSize, AScaleThatIsNoScaleCountsAsOne) {
  // Dividing by a scale of 0 would make the width infinite; read as 1, 1024 - 16 gives 1008.
  EXPECT_EQ(editor_window_size(on_main(monitor(1024, 728, 0))), (EditorWindowSize{1008, 688, 1008}));
}

TEST(EditorWindowPosition, CentresOnTheWorkAreaOfTheMonitorTheSizeCameFrom) {
  // 1920 x 1040 below a panel: (1920 - 1400) / 2 across, 40 + (1040 - 1000) / 2 down.
  const EditorMonitors beside{monitor(1920, 1040, 1, 1920, 0), monitor(1920, 1040, 1)};
  EXPECT_EQ(editor_window_position(beside, editor_window_size(beside)), (std::array<int, 2>{1920 + 260, 60}));
  const EditorMonitors primary = on_primary(monitor(1920, 1040, 1));
  EXPECT_EQ(editor_window_position(primary, editor_window_size(primary)), (std::array<int, 2>{260, 60}));
  // Device pixels at scale 2 are halved: a 1920 x 1040 logical area at (1920, 20).
  const EditorMonitors hidpi = on_main(monitor(3840, 2080, 2, 3840, 0));
  // The panel's 40 device pixels become 20 logical, and (1040 - 1000) / 2 adds 20 more, so y is
  // 40. The origin 3840 is halved to 1920 as well.
  EXPECT_EQ(editor_window_position(hidpi, editor_window_size(hidpi)), (std::array<int, 2>{1920 + 260, 40}));
  EXPECT_EQ(editor_window_position({}, editor_window_size({})), std::nullopt);
}

TEST(EditorWindowPosition, AWindowLargerThanTheWorkAreaStartsAtItsCorner) {
  // The size comes out as 980 x 560 on an 800 x 500 area, so both centring gaps are negative and
  // are raised to 0.
  const EditorMonitors tiny = on_main(monitor(800, 500, 1, 100, 0));
  EXPECT_EQ(editor_window_position(tiny, editor_window_size(tiny)), (std::array<int, 2>{100, 40}));
}

TEST(EditorMonitors, AsksForThePrimaryOnlyWhenTheMainWindowHasNone) {
  testing::FakeApp app;
  // Both monitors are set, so an empty primary in the answer shows that the early return was
  // taken.
  app.monitor = monitor(1366, 728, 1);
  app.primary = monitor(1920, 1040, 1);
  auto both = editor_monitors(app);
  ASSERT_TRUE(both.main);
  EXPECT_EQ(both.main->work_area.width, 1366u);
  EXPECT_FALSE(both.primary);

  app.monitor.reset();  // the main window is on no monitor
  auto primary = editor_monitors(app);
  EXPECT_FALSE(primary.main);
  ASSERT_TRUE(primary.primary);
  EXPECT_EQ(primary.primary->work_area.width, 1920u);

  app.monitor = monitor(1366, 728, 1);
  ASSERT_TRUE(app.destroy_window("main"));  // asking fails
  EXPECT_EQ(editor_monitors(app).primary->work_area.width, 1920u);

  app.primary.reset();
  const auto none = editor_monitors(app);
  EXPECT_FALSE(none.main);
  EXPECT_FALSE(none.primary);
}

}  // namespace
}  // namespace tessaloom
