/*
 * Checks that submit_call sends a command down the path its mode asks for. An inline handler runs
 * and replies inside the call, while a task handler, or the later step an inline handler returns,
 * goes to the executor's task queue and its reply comes back through the main queue. The first
 * tests use a queue the test drains by hand, so they can look at the state between two steps
 * without real threads. The last ones put a real WorkerPool behind PoolExecutor and check parallel
 * running and survival of exceptions.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "platform/scripted_platform.hpp"
#include "shell/call_runner.hpp"
#include "shell/services.hpp"
#include "shell/worker_pool.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::json_call;
using testing::QueueExecutor;

// Handlers and reply callbacks write to the one order vector, so its contents show how runs and
// replies interleave. The handlers capture the fixture itself and are therefore only valid while
// it lives.
class CallRunnerTest : public ::testing::Test {
 protected:
  CallRunnerTest() {
    table.add("inline_cmd", Mode::Inline, [this](const Call& call, Services&) {
      // The empty default lets a test submit inline_cmd without a tag.
      order.push_back("ran " + call.args->value("tag", ""));
      return Reply(Json("inline"));
    });
    table.add("task_cmd", Mode::Task, [this](const Call&, Services&) {
      order.push_back("ran task");
      return Reply(Json("task"));
    });
  }
  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
  QueueExecutor executor;
  std::vector<std::string> order;
};

// The executor is never drained here, so every reply found in order must have been sent from
// within submit_call.
TEST_F(CallRunnerTest, InlineCommandsReplyBeforeSubmitReturnsInArrivalOrder) {
  for (std::string tag : {"1", "2", "3"}) {
    submit_call(table, services, executor, json_call("inline_cmd", {{"tag", tag}}),
                [&, tag](Reply r) { order.push_back("reply " + tag + " " + r.json().get<std::string>()); });
  }
  EXPECT_TRUE(executor.tasks.empty());
  EXPECT_EQ(order, (std::vector<std::string>{"ran 1", "reply 1 inline", "ran 2", "reply 2 inline", "ran 3",
                                             "reply 3 inline"}));
}

TEST_F(CallRunnerTest, TaskCommandsRunOnThePoolAndReplyOnMain) {
  std::optional<Reply> reply;
  submit_call(table, services, executor, json_call("task_cmd"), [&](Reply r) { reply = std::move(r); });
  EXPECT_TRUE(order.empty());
  // ASSERT rather than EXPECT, because front() on an empty queue would be undefined.
  ASSERT_EQ(executor.tasks.size(), 1u);
  // The task is moved out and the queue cleared before it runs, so the later drain finds only the
  // reply waiting on the main queue and not a moved-from function.
  auto task = std::move(executor.tasks.front());
  executor.tasks.clear();
  task();
  EXPECT_EQ(order, std::vector<std::string>{"ran task"});
  EXPECT_FALSE(reply) << "the reply waits for the event thread";
  ASSERT_EQ(executor.main.size(), 1u);
  executor.drain();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->json(), "task");
}

TEST_F(CallRunnerTest, InlineCommandsAreNotHeldUpByPendingTasks) {
  std::vector<std::string> replies;
  submit_call(table, services, executor, json_call("task_cmd"), [&](Reply) { replies.push_back("task"); });
  // Submitted second but answered first: the task's reply appears only once drain has run the
  // queue.
  submit_call(table, services, executor, json_call("inline_cmd"), [&](Reply) { replies.push_back("inline"); });
  EXPECT_EQ(replies, std::vector<std::string>{"inline"});
  executor.drain();
  EXPECT_EQ(replies, (std::vector<std::string>{"inline", "task"}));
}

TEST_F(CallRunnerTest, UnknownCommandRepliesAtOnce) {
  std::optional<Reply> reply;
  submit_call(table, services, executor, json_call("nope"), [&](Reply r) { reply = std::move(r); });
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->error(), "command nope not found");
  EXPECT_TRUE(executor.tasks.empty());
}

TEST_F(CallRunnerTest, FailuresOfTasksAndLaterStepsBecomeErrorReplies) {
  // The explicit return type is needed because a lambda that only throws would deduce void, which
  // does not convert to a handler returning Reply.
  table.add("task_bad_alloc", Mode::Task, [](const Call&, Services&) -> Reply { throw std::bad_alloc(); });
  table.add("task_runtime", Mode::Task, [](const Call&, Services&) -> Reply { throw std::runtime_error("disk on fire"); });
  // The two later cases throw after their handler has already returned, so a catch around the
  // handler call alone would not turn them into replies.
  table.add("later_bad_alloc", Mode::Inline, [](const Call&, Services&) {
    return Reply::later([]() -> Reply { throw std::bad_alloc(); });
  });
  table.add("later_error", Mode::Inline, [](const Call&, Services&) {
    return Reply::later([]() -> Reply { throw CommandError{"Input/output error (os error 5)"}; });
  });
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"task_bad_alloc", "std::bad_alloc"},
      {"task_runtime", "disk on fire"},
      {"later_bad_alloc", "std::bad_alloc"},
      {"later_error", "Input/output error (os error 5)"},
  };
  for (const auto& [name, text] : cases) {
    // A fresh optional for each case, so a reply that never comes cannot be hidden by the one
    // before.
    std::optional<Reply> reply;
    submit_call(table, services, executor, json_call(name), [&](Reply r) { reply = std::move(r); });
    executor.drain();
    ASSERT_TRUE(reply) << name;
    ASSERT_TRUE(reply->is_error()) << name;
    EXPECT_EQ(reply->error(), text) << name;
  }
}

TEST_F(CallRunnerTest, AnInlineCommandsLaterStepRunsAsATaskAndItsResultIsTheReply) {
  table.add("inline_later", Mode::Inline, [this](const Call&, Services&) {
    order.push_back("ran inline");
    return Reply::later([this] {
      order.push_back("ran later step");
      return Reply(Json("done"));
    });
  });
  std::optional<Reply> reply;
  submit_call(table, services, executor, json_call("inline_later"), [&](Reply r) { reply = std::move(r); });
  EXPECT_EQ(order, std::vector<std::string>{"ran inline"}) << "the later step is not run on the event thread";
  EXPECT_FALSE(reply);
  ASSERT_EQ(executor.tasks.size(), 1u);
  executor.drain();
  EXPECT_EQ(order, (std::vector<std::string>{"ran inline", "ran later step"}));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->json(), "done");
  // Dispatched directly (no executor), the later step runs at once.
  order.clear();
  EXPECT_EQ(table.dispatch(json_call("inline_later"), services).json(), "done");
  EXPECT_EQ(order, (std::vector<std::string>{"ran inline", "ran later step"}));
}

// The real pool with an executor whose "main thread" is the test thread.
class PoolExecutor : public Executor {
 public:
  explicit PoolExecutor(WorkerPool& pool) : pool_(pool) {}
  void run_task(std::function<void()> work) override { pool_.post(std::move(work)); }
  // Called from pool threads. The queue is changed under the mutex, and the wake-up reaches a main
  // thread waiting in run_main_until.
  void run_on_main(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    main_.push_back(std::move(work));
    cv_.notify_all();
  }
  // Runs queued work on the calling thread and checks done between two pieces of work, without the
  // lock. State that only such work touches therefore needs no lock of its own.
  void run_main_until(const std::function<bool()>& done) {
    while (!done()) {
      std::unique_lock lock(mutex_);
      // The predicate covers work queued before the wait began as well as spurious wake-ups.
      cv_.wait(lock, [this] { return !main_.empty(); });
      auto work = std::move(main_.front());
      main_.pop_front();
      // Released before the work runs, since work that itself calls run_on_main would otherwise
      // deadlock on this non-recursive mutex, and pool threads would be held up.
      lock.unlock();
      work();
    }
  }

 private:
  WorkerPool& pool_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> main_;
};

TEST(WorkerPoolTest, TasksRunOffTheEventThreadAndInParallel) {
  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
  const auto main_id = std::this_thread::get_id();
  // Each task waits until two tasks are inside at once: a pool that ran tasks one after the
  // other would never get there (the wait gives up after a generous bound, failing the test).
  std::mutex m;
  std::condition_variable cv;
  int inside = 0;
  bool met = false;
  table.add("meet", Mode::Task, [&](const Call&, Services&) {
    std::unique_lock lock(m);
    // The count never goes down. The first task makes it 1 and waits, which releases m; the second
    // makes it 2 and wakes the first, and later tasks pass straight through.
    ++inside;
    cv.notify_all();
    const bool ok = cv.wait_for(lock, std::chrono::seconds(20), [&] { return inside >= 2; });
    met = met || ok;
    // The thread comparison travels back as the reply, so its result is gathered on the main
    // thread.
    return Reply(Json(std::this_thread::get_id() != main_id));
  });
  WorkerPool pool(4);
  PoolExecutor executor(pool);
  int replies = 0;
  bool all_off_main = true;
  for (int i = 0; i < 4; ++i) {
    submit_call(table, services, executor, json_call("meet"), [&](Reply r) {
      EXPECT_EQ(std::this_thread::get_id(), main_id);
      all_off_main = all_off_main && r.json().get<bool>();
      ++replies;
    });
  }
  executor.run_main_until([&] { return replies == 4; });
  EXPECT_TRUE(all_off_main);
  EXPECT_TRUE(met) << "task commands run in parallel";
}

TEST(WorkerPoolTest, ATaskThatThrowsLeavesThePoolRunning) {
  // Before, an exception leaving a task reached std::terminate and ended the application.
  WorkerPool pool(1);
  std::mutex m;
  std::condition_variable cv;
  bool after = false;
  pool.post([] { throw std::bad_alloc(); });
  pool.post([] { throw std::runtime_error("boom"); });
  // An int does not derive from std::exception, so a handler for that type alone would not stop
  // it.
  pool.post([] { throw 42; });
  pool.post([&] {
    std::lock_guard lock(m);
    after = true;
    cv.notify_all();
  });
  std::unique_lock lock(m);
  // The predicate also succeeds when the last task finished before this wait started, in which
  // case its notification is already gone.
  EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return after; }));
}

}  // namespace
}  // namespace albora
