#include "level_editor/open_editor.h"

#include <fmt/format.h>

#include <cmath>

#include "level_editor/editor_label.h"
#include "lib/main_thread_step.h"
#include "logs/log.h"

namespace tessaloom {
namespace {

constexpr std::string_view kTarget = "tessaloom_lib::level_editor";

std::string window_title(std::string_view name) { return fmt::format("{} - Tessaloom", name); }

int pixels(double logical) { return static_cast<int>(std::lround(logical)); }

struct Plan {
  std::string label;
  std::string subject;
  std::string route;
  std::string title;
};

// The stored level's half of the step. Answers the label to bring forward,
// or none when `label` now holds the level.
std::optional<std::string> claim_level(AppHandle& app, EditorWindows& windows, const std::string& label,
                                       const std::string& id) {
  bool forgot = false;
  while (auto holder = editor_window_for_level(windows, label, id)) {
    if (window_exists(app, *holder)) {
      if (forgot) announce_level_editors(app);
      return holder;
    }
    // An entry whose window has gone (a missed destroy, a late save from a
    // closed window) would otherwise answer success and open nothing, and
    // keep the level marked open until restart. Forget it and look again.
    forgot = forget_editor_window(windows, *holder) || forgot;
  }
  announce_level_editors(app);
  return std::nullopt;
}

Status build_editor(AppHandle& app, EditorWindows& windows, const Plan& plan, const EditorOpening& opening) {
  const WindowSpec spec = editor_window_spec(plan.label, plan.route, plan.title, editor_monitors(app),
                                             opening.background, opening.theme);
  if (auto built = app.create_window(spec); !built) {
    logs::error(kTarget, fmt::format("couldn't open a level editor window: {}", built.error().text));
    if (forget_editor_window(windows, plan.label)) announce_level_editors(app);
    return built.error();
  }
  logs::info(kTarget, fmt::format("opened {} ({})", plan.label, plan.subject));
  return {};
}

}  // namespace

WindowSpec editor_window_spec(const std::string& label, const std::string& route, const std::string& title,
                              const EditorMonitors& monitors, const std::optional<Rgb>& background,
                              const std::optional<std::string>& theme) {
  const EditorWindowSize size = editor_window_size(monitors);
  WindowSpec spec;
  spec.label = label;
  spec.url = route;
  spec.title = title;
  spec.width = pixels(size.width);
  spec.height = pixels(size.height);
  spec.min_width = pixels(size.min_width);
  spec.min_height = pixels(kEditorMinHeight);
  spec.position = editor_window_position(monitors, size);
  // Without any monitor to measure, the shell centres it where it can.
  spec.centered = !spec.position;
  spec.background = background;
  if (theme == "dark" || theme == "light") spec.theme = theme;
  return spec;
}

Status open_level_editor(AppHandle& app, EditorWindows& windows, levels::Levels& levels,
                         const EditorOpening& opening) {
  Plan plan;
  plan.label = next_editor_label();
  if (!opening.level_id) {
    // A new level records itself once its page has saved it.
    plan.subject = "a new level";
    plan.route = "editor";
    plan.title = window_title(opening.new_level_name);
    return run_main_thread_step(app, [&] { return build_editor(app, windows, plan, opening); });
  }
  const std::string& id = *opening.level_id;
  // The levels lock is taken and released here, never with the editors'.
  auto stored = levels::get_level(levels, id);
  if (!stored) return stored.error();
  plan.subject = fmt::format("level {}", id);
  plan.route = fmt::format("editor/{}", id);
  plan.title = window_title(stored->content.name);
  // Deciding and building in one step means no call ever sees a label
  // recorded for a window that is not built yet: two quick opens of one
  // level still make one window.
  return run_main_thread_step(app, [&]() -> Status {
    if (auto holder = claim_level(app, windows, plan.label, id)) {
      logs::info(kTarget, fmt::format("level {} is open in {}: brought forward", id, *holder));
      return app.bring_forward(*holder);
    }
    return build_editor(app, windows, plan, opening);
  });
}

}  // namespace tessaloom
