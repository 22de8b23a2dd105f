// The command table: one entry per command name, selected by the name's length and then by
// comparing the name. Pure C++; unit-tested without a window.
#pragma once

#include <array>
#include <stdexcept>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command.hpp"

namespace albora {

struct Services;  // shell/services.hpp: shared states, platform, folders

using Handler = std::function<Reply(const Call&, Services&)>;

struct CommandEntry {
  std::string name;
  Mode mode;
  Handler handler;
};

class CommandTable {
 public:
  // Registers a command; a second registration of the same name replaces the first.
  void add(std::string name, Mode mode, Handler handler);
  const CommandEntry* find(std::string_view name) const;

  // Runs the command on the calling thread, a later step included; every failure becomes an
  // error reply, an unknown name included. Callers that honour the mode (inline vs task) use
  // find(), run() and finish() themselves.
  Reply dispatch(const Call& call, Services& services) const;
  // The command's reply, which may still be a later step (Reply::later).
  static Reply run(const CommandEntry& entry, const Call& call, Services& services);
  // Runs a later step and gives its reply; any other reply is handed back as it is.
  static Reply finish(const CommandEntry& entry, Reply reply);

 private:
  static constexpr std::size_t kMaxNameLength = 64;
  std::array<std::vector<CommandEntry>, kMaxNameLength + 1> by_length_{};
};

std::string unknown_command_text(std::string_view name);

}  // namespace albora
