/*
 * Registers the session's commands and carries the token ones to the store's queue. A handler
 * checks its arguments, then hands the store work and the responder to on_store_thread, which
 * answers with JSON or the error. Each handler holds its own copy of the TokenStore, but a queue
 * it points to is not copied and must outlive the commands.
 */
#include "session_store/session_commands.h"

#include <utility>

#include "browser_sign_in/sign_in_commands.h"
#include "lib/command_table.h"

namespace tessaloom {
namespace {

using session_store::Abandoned;
using session_store::TokenStore;

// Runs one store operation on the store's own thread and answers the call
// when it ends, or when the store's bound has passed first.
void on_store_thread(Call& call, const TokenStore& store, Abandoned abandoned, std::function<Result<Json>()> work,
                     Responder respond) {
  // A TokenStore without a queue shares the one of the process.
  auto& queue = store.queue ? *store.queue : session_store::process_store_queue();
  session_store::call_within(queue, call.app().runtime(), store.bound, abandoned, std::move(work),
                             [respond = std::move(respond)](Result<Json> done) {
                               if (!done) return respond(done.error());
                               respond(Answer{std::move(*done)});
                             });
}

}  // namespace

void add_session_token_commands(CommandTable& table, TokenStore store) {
  table.add_queued("session_token_load", [store](Call& call, Responder respond) {
    // A load changes nothing, so once its caller has been given the timeout error it needn't run
    // at all.
    on_store_thread(call, store, Abandoned::skip, [store]() -> Result<Json> {
      auto token = session_store::load_token(store);
      if (!token) return token.error();
      // No stored token is a success answered with null, distinct from a failed read.
      if (!*token) return Json(nullptr);
      return Json(**token);
    }, std::move(respond));
  });
  table.add_queued("session_token_save", [store](Call& call, Responder respond) {
    // Checked before anything is queued, so a missing token is refused at once even while the
    // store hangs.
    auto token = call.text("token");
    if (!token) return respond(token.error());
    // A save still runs after its caller has timed out; skipping it would lose the token and leave
    // an older one in place.
    on_store_thread(call, store, Abandoned::run, [store, token = std::move(*token)]() -> Result<Json> {
      if (auto saved = session_store::save_token(token, store); !saved) return saved.error();
      return Json(nullptr);
    }, std::move(respond));
  });
  table.add_queued("session_token_clear", [store](Call& call, Responder respond) {
    on_store_thread(call, store, Abandoned::run, [store]() -> Result<Json> {
      if (auto cleared = session_store::clear_token(store); !cleared) return cleared.error();
      return Json(nullptr);
    }, std::move(respond));
  });
}

void add_session_commands(CommandTable& table) {
  add_session_token_commands(table, session_store::session_token_store());
  add_browser_sign_in_commands(table);
}

}  // namespace tessaloom
