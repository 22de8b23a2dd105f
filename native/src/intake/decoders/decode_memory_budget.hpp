// One budget for the memory that photo decoding holds at once, shared by every thread of the
// process that decodes: the command workers, the read-ahead threads and anything else that
// reads a photo into memory. Each photo is bounded on its own (image_limits.hpp), but a handful
// of hostile photos decoded side by side would still ask for many times what the machine has;
// with the budget the later ones wait for room instead.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace albora::intake {

class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t capacity);

  std::uint64_t capacity() const { return capacity_; }
  // Waits, first come first served, until `bytes` fit beside what others hold, then holds them.
  // Throws DecodeError at once when `bytes` alone exceed the capacity: waiting would not help.
  void acquire(std::uint64_t bytes);
  void release(std::uint64_t bytes);

  std::uint64_t in_use() const;
  std::size_t waiting() const;  // requests waiting for room (for tests)

 private:
  const std::uint64_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t in_use_ = 0;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
  std::size_t waiting_ = 0;
};

// The budget for a machine with this much physical memory and this address-space limit
// (0: none).
std::uint64_t decode_memory_budget_for(std::uint64_t physical_bytes, std::uint64_t address_space_limit);

// The process's budget, sized from this machine on first use.
MemoryBudget& decode_memory_budget();

// One request's share of a budget, held by the calling thread from construction to
// destruction. It grows as the request learns what it needs: the source bytes, then the
// decode that a header announces (the largest of the decoders tried; they run one after
// another). A scope opened while another is open on the same thread joins it.
class DecodeMemoryScope {
 public:
  explicit DecodeMemoryScope(MemoryBudget& budget = decode_memory_budget());
  ~DecodeMemoryScope();
  DecodeMemoryScope(const DecodeMemoryScope&) = delete;
  DecodeMemoryScope& operator=(const DecodeMemoryScope&) = delete;

  struct Share;  // what the thread's outermost scope holds

 private:
  Share* share_ = nullptr;  // null when this scope joined an outer one
};

// The source's bytes, held while the request runs. No effect outside a scope.
void hold_source_memory(std::uint64_t bytes);
// What a decode about to start will hold at its peak. No effect outside a scope.
void reserve_decode_memory(std::uint64_t bytes);

}  // namespace albora::intake
