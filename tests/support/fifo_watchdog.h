#pragma once
// Guards a test that hands a FIFO to a loader: should the loader open it (and
// block, as nothing writes to it), the watchdog opens the writing end after a
// while, so the loader sees an empty file and the test fails instead of
// hanging.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace Tamb::testing {

class FifoWatchdog {
  public:
    explicit FifoWatchdog(std::string fifo, std::chrono::seconds patience = std::chrono::seconds(10))
        : thread_([this, fifo = std::move(fifo), patience] {
              std::unique_lock lock(mutex_);
              if (done_cv_.wait_for(lock, patience, [this] { return done_; }))
                  return;
              fired_ = true;
              // Until the loader is in its open and comes back.
              while (!done_) {
                  lock.unlock();
                  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                      ::close(fd);
                  lock.lock();
                  done_cv_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; });
              }
          }) {}
    ~FifoWatchdog() { finish(); }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // True when the loader came back before the watchdog had to unblock it.
    bool finish() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return !fired_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

} // namespace Tamb::testing
