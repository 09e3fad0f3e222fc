/*
 * Registers two tasks that turn a picture into an AVIF through the ToAvif function they are given:
 * one answers the bytes directly, the other asks for a file and sends the result on the call's
 * channel. Both log a failed encoding as a warning with the window's label and return its text
 * unchanged. An answer they return, good or bad, passes through then_give_back, which queues the
 * memory clean-up.
 */
#include "screenshot/commands.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <fmt/format.h>

#include "lib/command_table.h"
#include "logs/log.h"
#include "screenshot/limits.h"
#include "screenshot/read_picked_screenshot.h"
#include "screenshot/spare_memory.h"

namespace tessaloom::screenshot {
namespace {

// These only filter the dialog; the extension of the chosen path isn't checked again here.
const std::vector<std::string> kPictureExtensions = {"png", "jpg", "jpeg", "webp", "gif", "bmp"};

Result<Answer> screenshot_make(Call& call, const ToAvif& to_avif) {
  auto window = call.window();
  if (!window) return window.error();
  const CommandRequest& request = call.request();
  // The body is the picture itself; a JSON body reaches here only to be
  // refused.
  if (!request.is_bytes || request.body.size() > kLargestInput) return error(std::string(kUnreadable));
  auto avif = to_avif(request.body);
  if (!avif) {
    logs::warn(kScreenshotTarget,
               fmt::format("couldn't make the level's screenshot ({}): {}", *window, avif.error().text));
    return avif.error();
  }
  return Answer{std::move(*avif)};
}

Result<Answer> screenshot_pick(Call& call, const ToAvif& to_avif) {
  auto window = call.window();
  if (!window) return window.error();
  auto title = call.text("title");
  if (!title) return title.error();
  auto kind = call.text("kind");
  if (!kind) return kind.error();
  auto events = call.channel("events");
  if (!events) return events.error();

  auto paths = call.app().dialogs().pick_files(OpenFilesDialog{
      .parent_label = *window, .title = *title, .filters = {FileFilter{*kind, kPictureExtensions}}, .multiple = false});
  // No paths means a cancelled dialog, which is an answer of false and not an error.
  if (!paths) return Answer{Json(false)};
  if (paths->size() != 1 || paths->front().empty()) {
    return error("the file dialog answered something that isn't a file path");
  }
  // Sent before the file is read, so the page gets it even when reading or encoding then fails.
  if (auto sent = call.app().channel_send(*events, Json("encoding")); !sent) return sent.error();

  auto avif = read_picked_screenshot(paths->front(), to_avif);
  if (!avif) {
    logs::warn(kScreenshotTarget, fmt::format("couldn't make a screenshot ({}): {}", *window, avif.error().text));
    return avif.error();
  }
  // Logged ahead of the send, because the send moves the bytes out of avif.
  logs::info(kScreenshotTarget, fmt::format("made a screenshot ({}, {} bytes)", *window, avif->size()));
  if (auto sent = call.app().channel_send_bytes(*events, std::move(*avif)); !sent) return sent.error();
  return Answer{Json(true)};
}

// Passes a screenshot command's answer on and gives back what its encoding
// freed, on another pool thread, so that the answer doesn't wait for it.
Result<Answer> then_give_back(Call& call, Result<Answer> answer) {
  // The answer was computed before this function was entered, so the encoding is over by now.
  asio::post(call.app().blocking_pool(), give_back_spare_memory);
  return answer;
}

}  // namespace

void add_screenshot_commands(CommandTable& table, ToAvif to_avif) {
  // Each task keeps its own copy of to_avif, which as a parameter is gone when this function
  // returns.
  table.add_task("screenshot_make",
                 [to_avif](Call& call) { return then_give_back(call, screenshot_make(call, to_avif)); });
  table.add_task("screenshot_pick",
                 [to_avif](Call& call) { return then_give_back(call, screenshot_pick(call, to_avif)); });
}

}  // namespace tessaloom::screenshot
