#include "shell/call_runner.hpp"

#include <memory>

namespace albora {

void submit_call(const CommandTable& table, Services& services, Executor& executor, Call call, ReplySink reply) {
  const CommandEntry* entry = table.find(call.name);
  if (!entry) {
    reply(Reply::error(unknown_command_text(call.name)));
    return;
  }
  if (entry->mode == Mode::Inline) {
    reply(CommandTable::run(*entry, call, services));
    return;
  }
  // std::function needs copyable captures: share the call and the sink instead of copying bodies.
  auto shared_call = std::make_shared<Call>(std::move(call));
  auto shared_reply = std::make_shared<ReplySink>(std::move(reply));
  executor.run_task([entry, shared_call, shared_reply, &services, &executor] {
    auto result = std::make_shared<Reply>(CommandTable::run(*entry, *shared_call, services));
    executor.run_on_main([result, shared_reply] { (*shared_reply)(std::move(*result)); });
  });
}

}  // namespace albora
