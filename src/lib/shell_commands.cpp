// The two commands the dispatcher carries out itself.
#include <fmt/format.h>

#include "lib/command_table.h"
#include "lib/web_url.h"
#include "logs/log.h"

namespace tessaloom {
namespace {

constexpr std::string_view kTarget = "tessaloom_lib";

Result<Answer> app_exit(Call& call) {
  AppHandle& app = call.app();
  // The page calls this only from the splash page's Exit when the game is missing.
  logs::info(kTarget, "exiting (the game isn't installed)");
  app.exit(0);
  return Answer{};
}

Result<Answer> web_page_open(Call& call) {
  AppHandle& app = call.app();
  auto text = call.text("url");
  if (!text) return text.error();
  auto url = parse_web_page_url(*text);
  if (!url) return url.error();
  logs::info(kTarget, fmt::format("opening {} in the browser", *url));
  if (auto opened = app.opener().open_url(*url); !opened) return opened.error();
  return Answer{};
}

}  // namespace

void add_shell_commands(CommandTable& table) {
  table.add("app_exit", app_exit);
  table.add("web_page_open", web_page_open);
}

}  // namespace tessaloom
