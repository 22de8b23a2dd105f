// Open file sessions by id. Each `begin_` command opens a session under a new id and replies
// with it; every later call names its session, so two saves (a project and a PDF) or a save
// and an open never share a file. Ids are never reused, so a call for a session that ended
// cannot reach one begun later. As with SharedSlot, the lock is held only to look a session
// up or to add or remove one; callers work on the shared pointer unlocked.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace albora {

template <class T>
class SessionTable {
 public:
  // Sessions never ended (a page reloaded in the middle of a save) are dropped oldest first
  // beyond this many, so they cannot pile up.
  static constexpr std::size_t kMaxOpen = 16;

  std::uint64_t open(std::shared_ptr<T> session) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = ++last_id_;
    sessions_.emplace(id, std::move(session));
    while (sessions_.size() > kMaxOpen) sessions_.erase(sessions_.begin());
    return id;
  }
  std::shared_ptr<T> get(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(id);
    return it == sessions_.end() ? nullptr : it->second;
  }
  // Removes the session and hands it back; null when it was not open.
  std::shared_ptr<T> close(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return nullptr;
    auto session = std::move(it->second);
    sessions_.erase(it);
    return session;
  }
  std::vector<std::shared_ptr<T>> all() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<T>> out;
    for (const auto& [id, session] : sessions_) out.push_back(session);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::uint64_t last_id_ = 0;
  std::map<std::uint64_t, std::shared_ptr<T>> sessions_;
};

}  // namespace albora
