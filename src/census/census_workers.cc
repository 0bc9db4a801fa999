#include "census/census_workers.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace zidaza::census {

core::Status run_workers(unsigned count, const std::function<void(unsigned)>& work,
                         std::atomic<bool>& stop, const std::function<void()>& tick,
                         std::chrono::milliseconds period) {
  std::mutex mutex;
  std::condition_variable ended;
  unsigned running = 0;
  std::vector<std::thread> threads;
  threads.reserve(count);
  core::Status started;
  // Starting thousands of threads while those started already run takes a
  // while, so `tick` is called between the starts too, and a stop ends them.
  auto ticked = std::chrono::steady_clock::now();
  for (unsigned t = 0; t < count && !stop.load(); ++t) {
    if (tick && std::chrono::steady_clock::now() - ticked >= period) {
      tick();
      ticked = std::chrono::steady_clock::now();
    }
    {
      const std::lock_guard lock(mutex);
      ++running;
    }
    // std::thread reports a thread the system would not start only by
    // throwing; it becomes the message here.
    try {
      threads.emplace_back([&, t] {
        work(t);
        const std::lock_guard lock(mutex);
        if (--running == 0) {
          ended.notify_all();
        }
      });
    } catch (const std::system_error& refused) {
      {
        const std::lock_guard lock(mutex);
        --running;
      }
      started = core::failure("cannot start thread " + std::to_string(t + 1) + " of " +
                              std::to_string(count) + ": " + std::strerror(refused.code().value()));
      stop = true;
      break;
    }
  }
  if (started && tick) {
    std::unique_lock lock(mutex);
    while (!ended.wait_for(lock, period, [&] { return running == 0; })) {
      lock.unlock();
      tick();
      lock.lock();
    }
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  return started;
}

}  // namespace zidaza::census
