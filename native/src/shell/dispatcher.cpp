#include "shell/dispatcher.hpp"

#include <exception>

namespace albora {

void CommandTable::add(std::string name, Mode mode, Handler handler) {
  // Longer names than the table holds are a programming error, caught by the first test run.
  if (name.empty() || name.size() > kMaxNameLength) throw std::invalid_argument("command name length: " + name);
  auto& bucket = by_length_[name.size()];
  for (auto& entry : bucket) {
    if (entry.name == name) {
      entry = CommandEntry{std::move(name), mode, std::move(handler)};
      return;
    }
  }
  bucket.push_back(CommandEntry{std::move(name), mode, std::move(handler)});
}

const CommandEntry* CommandTable::find(std::string_view name) const {
  if (name.empty() || name.size() > kMaxNameLength) return nullptr;
  for (const auto& entry : by_length_[name.size()]) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

Reply CommandTable::dispatch(const Call& call, Services& services) const {
  const CommandEntry* entry = find(call.name);
  if (!entry) return Reply::error(unknown_command_text(call.name));
  return finish(*entry, run(*entry, call, services));
}

namespace {

// Nothing is thrown across the bridge: every failure becomes the reply's error text.
template <class Work>
Reply guarded(const CommandEntry& entry, Work&& work) {
  try {
    return work();
  } catch (const CommandError& e) {
    return Reply::error(e.text);
  } catch (const std::exception& e) {
    return Reply::error(e.what());
  } catch (...) {
    return Reply::error("command " + entry.name + " failed");
  }
}

}  // namespace

Reply CommandTable::run(const CommandEntry& entry, const Call& call, Services& services) {
  return guarded(entry, [&] { return entry.handler(call, services); });
}

Reply CommandTable::finish(const CommandEntry& entry, Reply reply) {
  if (!reply.is_later()) return reply;
  LaterWork work = reply.take_later();
  return guarded(entry, [&] {
    Reply done = work();
    // A later step ends with a plain reply; one that asks for yet another is a programming error.
    if (done.is_later()) return Reply::error("command " + entry.name + " failed");
    return done;
  });
}

std::string unknown_command_text(std::string_view name) {
  return "command " + std::string(name) + " not found";
}

}  // namespace albora
