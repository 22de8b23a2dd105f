// The application's executor: task commands on a worker pool, replies on the GLib main loop.
#pragma once

#include "shell/executor.hpp"
#include "shell/worker_pool.hpp"

namespace albora {

class GlibExecutor : public Executor {
 public:
  GlibExecutor() : pool_(WorkerPool::default_size()) {}
  void run_task(std::function<void()> work) override { pool_.post(std::move(work)); }
  void run_on_main(std::function<void()> work) override;

 private:
  WorkerPool pool_;
};

}  // namespace albora
