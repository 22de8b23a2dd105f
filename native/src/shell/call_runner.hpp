// Runs one call according to its command's mode and hands the reply back on the event thread.
#pragma once

#include <functional>

#include "shell/command.hpp"
#include "shell/dispatcher.hpp"
#include "shell/executor.hpp"

namespace albora {

using ReplySink = std::function<void(Reply)>;

// Called on the event thread. Inline commands (and unknown names) reply before this returns,
// so they keep their arrival order, unless their reply has a later step (Reply::later): that
// step runs as a task, like task commands, which reply later through run_on_main.
void submit_call(const CommandTable& table, Services& services, Executor& executor, Call call, ReplySink reply);

}  // namespace albora
