#include "intake/decoders/decode_memory_budget.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "intake/image.hpp"

namespace albora::intake {

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

std::string mib(std::uint64_t bytes) { return std::to_string((bytes + kMiB - 1) / kMiB) + " MiB"; }

}  // namespace

MemoryBudget::MemoryBudget(std::uint64_t capacity) : capacity_(capacity) {}

void MemoryBudget::acquire(std::uint64_t bytes) {
  if (bytes > capacity_) {
    throw DecodeError("The image needs " + mib(bytes) + " of memory to decode, more than the " + mib(capacity_) +
                      " that all photo decoding may use at once");
  }
  if (bytes == 0) return;
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  ++waiting_;
  changed_.wait(lock, [&] { return ticket == serving_ && in_use_ + bytes <= capacity_; });
  --waiting_;
  ++serving_;
  in_use_ += bytes;
  lock.unlock();
  changed_.notify_all();  // the next in line may fit too
}

void MemoryBudget::release(std::uint64_t bytes) {
  if (bytes == 0) return;
  {
    std::lock_guard lock(mutex_);
    in_use_ -= std::min(bytes, in_use_);
  }
  changed_.notify_all();
}

std::uint64_t MemoryBudget::in_use() const {
  std::lock_guard lock(mutex_);
  return in_use_;
}

std::size_t MemoryBudget::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

std::uint64_t decode_memory_budget_for(std::uint64_t physical_bytes, std::uint64_t address_space_limit) {
  // A quarter of the memory: the web view, the interface and the rest of the desktop keep the
  // rest, and decoding peaks are short. At least 1 GiB, so that a 16384 x 16384 photo can still
  // be decoded on a small machine; at most 8 GiB, because more buys no speed (a few workers,
  // mostly scaled JPEG decodes of a few MiB each) and only raises what a folder of hostile
  // photos can take. Under an address-space limit, half of it: libraries, stacks and the
  // renditions need the rest.
  std::uint64_t budget = std::clamp(physical_bytes / 4, kGiB, 8 * kGiB);
  if (address_space_limit > 0) budget = std::min(budget, address_space_limit / 2);
  return budget;
}

MemoryBudget& decode_memory_budget() {
  static MemoryBudget budget([] {
    const long pages = ::sysconf(_SC_PHYS_PAGES), page_size = ::sysconf(_SC_PAGE_SIZE);
    const std::uint64_t physical =
        pages > 0 && page_size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) : 0;
    rlimit limit{};
    std::uint64_t address_space = 0;
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) address_space = limit.rlim_cur;
    return decode_memory_budget_for(physical, address_space);
  }());
  return budget;
}

struct DecodeMemoryScope::Share {
  MemoryBudget& budget;
  std::uint64_t source = 0;
  std::uint64_t decode = 0;
  std::uint64_t held = 0;

  // Holds source + decode. Growth gives back what is held and waits for the whole new amount,
  // so a thread never waits while holding a part: two growing requests cannot block each other.
  void update() {
    const std::uint64_t wanted = source + decode;
    if (wanted <= held) return;
    budget.release(held);
    held = 0;
    budget.acquire(wanted);
    held = wanted;
  }
};

namespace {
thread_local DecodeMemoryScope::Share* t_current = nullptr;
}

DecodeMemoryScope::DecodeMemoryScope(MemoryBudget& budget) {
  if (t_current) return;
  share_ = new Share{budget};
  t_current = share_;
}

DecodeMemoryScope::~DecodeMemoryScope() {
  if (!share_) return;
  share_->budget.release(share_->held);
  t_current = nullptr;
  delete share_;
}

void hold_source_memory(std::uint64_t bytes) {
  if (!t_current) return;
  t_current->source = bytes;
  t_current->update();
}

void reserve_decode_memory(std::uint64_t bytes) {
  if (!t_current) return;
  t_current->decode = std::max(t_current->decode, bytes);
  t_current->update();
}

}  // namespace albora::intake
