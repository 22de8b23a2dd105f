#include "shell/call_runner.hpp"

#include <memory>

#include "shell/guarded.hpp"

namespace albora {
namespace {

// Runs `reply_of` on a worker and hands its reply to the sink on the event thread. Should the
// hand-over itself fail (memory), the sink still gets an error text when that is possible.
void reply_from_worker(Executor& executor, std::shared_ptr<ReplySink> sink, std::function<Reply()> reply_of) {
  executor.run_task([&executor, sink, reply_of = std::move(reply_of)] {
    auto failure = run_guarded(
        [&] {
          auto result = std::make_shared<Reply>(reply_of());
          executor.run_on_main([result, sink] { (*sink)(std::move(*result)); });
        },
        "the reply could not be delivered");
    if (failure) executor.run_on_main([text = std::move(*failure), sink] { (*sink)(Reply::error(text)); });
  });
}

}  // namespace

void submit_call(const CommandTable& table, Services& services, Executor& executor, Call call, ReplySink reply) {
  const CommandEntry* entry = table.find(call.name);
  if (!entry) {
    reply(Reply::error(unknown_command_text(call.name)));
    return;
  }
  if (entry->mode == Mode::Inline) {
    Reply result = CommandTable::run(*entry, call, services);
    if (!result.is_later()) {
      reply(std::move(result));
      return;
    }
    // The command's blocking last step (a sync to disk) runs off the event thread.
    auto later = std::make_shared<Reply>(std::move(result));
    reply_from_worker(executor, std::make_shared<ReplySink>(std::move(reply)),
                      [entry, later] { return CommandTable::finish(*entry, std::move(*later)); });
    return;
  }
  // std::function needs copyable captures: share the call and the sink instead of copying bodies.
  auto shared_call = std::make_shared<Call>(std::move(call));
  reply_from_worker(executor, std::make_shared<ReplySink>(std::move(reply)),
                    [entry, shared_call, &services] {
                      return CommandTable::finish(*entry, CommandTable::run(*entry, *shared_call, services));
                    });
}

}  // namespace albora
