#include "session_store/session_commands.h"

#include "browser_sign_in/sign_in_commands.h"
#include "lib/command_table.h"

namespace tessaloom {

void add_session_token_commands(CommandTable& table, session_store::TokenStore store) {
  table.add_task("session_token_load", [store](Call&) -> Result<Answer> {
    auto token = session_store::load_token(store);
    if (!token) return token.error();
    if (!*token) return Answer{};
    return Answer{Json(**token)};
  });
  table.add_task("session_token_save", [store](Call& call) -> Result<Answer> {
    auto token = call.text("token");
    if (!token) return token.error();
    if (auto saved = session_store::save_token(*token, store); !saved) return saved.error();
    return Answer{};
  });
  table.add_task("session_token_clear", [store](Call&) -> Result<Answer> {
    if (auto cleared = session_store::clear_token(store); !cleared) return cleared.error();
    return Answer{};
  });
}

void add_session_commands(CommandTable& table) {
  add_session_token_commands(table, session_store::session_token_store());
  add_browser_sign_in_commands(table);
}

}  // namespace tessaloom
