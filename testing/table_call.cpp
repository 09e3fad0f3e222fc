/*
 * Both entry points wrap their arguments in a CommandRequest and pass it to send, which dispatches
 * it and blocks until the callback delivers the answer. They differ in the raw-body flag and in
 * whether the body is dumped JSON or the caller's bytes.
 */
#include "testing/table_call.h"

#include <future>
#include <memory>

namespace tessaloom::testing {
namespace {

std::optional<Result<Answer>> send(const CommandTable& table, FakeApp& app, CommandRequest request) {
  auto promise = std::make_shared<std::promise<Result<Answer>>>();
  auto answer = promise->get_future();
  // std::promise can't be copied, so the callback holds it through a shared pointer.
  if (!dispatch_with(table, app, std::move(request), [promise](Result<Answer> r) { promise->set_value(std::move(r)); })) {
    // Returning before get() matters: with nothing dispatched, the wait would never end.
    return std::nullopt;
  }
  return answer.get();
}

}  // namespace

std::optional<Result<Answer>> call_on_table(const CommandTable& table, FakeApp& app, std::string name,
                                            const Json& args, std::string label) {
  const std::string text = args.dump();
  return send(table, app, CommandRequest{std::move(name), std::move(label), false, Bytes(text.begin(), text.end())});
}

std::optional<Result<Answer>> call_on_table_bytes(const CommandTable& table, FakeApp& app, std::string name,
                                                  Bytes body, std::string label) {
  return send(table, app, CommandRequest{std::move(name), std::move(label), true, std::move(body)});
}

}  // namespace tessaloom::testing
