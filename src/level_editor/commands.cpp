/*
 * Answers the level editor commands, which share the managed map from editor window labels to
 * level ids. A command first reads the states and arguments it needs and returns the first error,
 * so a refused argument changes nothing. A save then records the caller's level, announces the
 * list and retitles the window, while opening is handed on to the shared opening routine.
 * Registration at the end ties the command names to these handlers.
 */
#include "level_editor/commands.h"

#include <fmt/format.h>

#include <algorithm>

#include "level_editor/open_editor.h"
#include "level_editor/windows.h"
#include "lib/command_table.h"
#include "logs/log.h"

namespace tessaloom {
namespace {

constexpr std::string_view kTarget = "tessaloom_lib::level_editor";

// `background`: exactly three integers 0 to 255, or null.
Result<std::optional<Rgb>> read_background(Call& call) {
  constexpr std::string_view kKey = "background";
  auto value = call.optional_member(kKey);
  if (!value) return value.error();
  // Null means no colour was given, which is a valid answer and differs from the errors below.
  if (!*value) return std::optional<Rgb>();
  const Json& list = **value;
  if (!list.is_array()) {
    return call.invalid(kKey, fmt::format("invalid type: {}, expected an array of length 3", describe_json_value(list)));
  }
  if (list.size() != 3) {
    return call.invalid(kKey, fmt::format("invalid length {}, expected an array of length 3", list.size()));
  }
  Rgb rgb{};
  for (std::size_t i = 0; i < 3; ++i) {
    const Json& item = list[i];
    // Refuses 2.5 and "2" before the integer reads below, so no value is rounded or converted into
    // a colour.
    if (!item.is_number_integer()) {
      return call.invalid(kKey, fmt::format("invalid type: {}, expected u8", describe_json_value(item)));
    }
    // Each integer is read in the signedness it is stored with. A huge unsigned value read as
    // signed could turn negative, and a negative one read as unsigned could turn huge. So 256
    // fails the first test and -1 the second.
    const bool in_range = item.is_number_unsigned() ? item.get<std::uint64_t>() <= 255
                                                    : item.get<std::int64_t>() >= 0 && item.get<std::int64_t>() <= 255;
    if (!in_range) return call.invalid(kKey, fmt::format("invalid value: {}, expected u8", describe_json_value(item)));
    rgb[i] = static_cast<std::uint8_t>(item.get<std::int64_t>());
  }
  return std::optional<Rgb>(rgb);
}

Result<Answer> level_editors_open(Call& call) {
  auto windows = call.state<EditorWindows>("windows");
  if (!windows) return windows.error();
  Json ids = Json::array();
  // One id per map entry: a level held by two windows is listed twice.
  for (auto& id : list_editor_levels(**windows)) ids.push_back(std::move(id));
  return Answer{std::move(ids)};
}

Result<Answer> level_editors_close(Call& call) {
  logs::info(kTarget, "closing the level editors (before an update)");
  close_level_editors(call.app());
  return Answer{};
}

Result<Answer> level_editor_windows(Call& call) {
  // Counted from the windows themselves: a new level's editor holds no entry
  // until it has saved.
  const auto labels = call.app().window_labels();
  return Answer{Json(std::count_if(labels.begin(), labels.end(), [](const auto& l) { return is_editor_label(l); }))};
}

Result<Answer> level_editor_saved(Call& call) {
  auto label = call.window();
  if (!label) return label.error();
  auto windows = call.state<EditorWindows>("windows");
  if (!windows) return windows.error();
  auto id = call.text("id");
  if (!id) return id.error();
  auto name = call.text("name");
  if (!name) return name.error();

  // The label comes from the calling window, not from the arguments, so a window can only record a
  // level for itself.
  if (!is_editor_label(*label)) return error("only level editor windows hold levels");
  if (!is_level_id(*id)) return error("a level's id must be a UUID, lowercase with hyphens");
  AppHandle& app = call.app();
  // A window that has gone records nothing: no destroy would remove it again.
  if (window_exists(app, *label)) {
    (void)register_editor_window(**windows, *label, *id);
    // Follows the recording, so the announced list already includes this level.
    announce_level_editors(app);
  }
  // Runs for a vanished window as well, so a late save answers with the title's failure although
  // nothing was recorded.
  if (auto titled = app.set_title(*label, fmt::format("{} - Tessaloom", *name)); !titled) return titled.error();
  return Answer{};
}

Result<Answer> open_level_editor_command(Call& call) {
  auto windows = call.state<EditorWindows>("windows");
  if (!windows) return windows.error();
  auto levels = call.state<levels::Levels>("levels");
  if (!levels) return levels.error();
  auto level_id = call.optional_text("levelId");
  if (!level_id) return level_id.error();
  auto name = call.text("newLevelName");
  if (!name) return name.error();
  auto background = read_background(call);
  if (!background) return background.error();
  auto theme = call.optional_text("theme");
  if (!theme) return theme.error();

  // The arguments are copied out of their results here, after each has been checked for an error.
  const EditorOpening opening{*level_id, *name, *background, *theme};
  if (auto opened = open_level_editor(call.app(), **windows, **levels, opening); !opened) return opened.error();
  return Answer{};
}

}  // namespace

void add_level_editor_commands(CommandTable& table) {
  table.add("level_editors_open", level_editors_open);
  table.add("level_editors_close", level_editors_close);
  table.add("level_editor_windows", level_editor_windows);
  table.add("level_editor_saved", level_editor_saved);
  // Added as a task, unlike the four above, so two openings can be under way at once.
  table.add_task("open_level_editor", open_level_editor_command);
}

}  // namespace tessaloom
