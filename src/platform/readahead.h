#pragma once
// Work done ahead on a thread of its own: the results of items 0, 1, 2, ... (reading and parsing
// the files a run handles next, one by one) are worked out in their order while the caller is busy
// with the item before, on the machine's second core. The thread stays at most a few items ahead of
// the last one taken, so what waits in memory stays small. A caller that skips items simply takes
// a later one: the skipped results are dropped and the thread moves on from there.

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

template <typename T>
class ReadAhead {
 public:
  // work(index) gives item index's result, or nothing when the item is better done by the caller;
  // it runs on the thread, and whatever it throws leaves the item without a result.
  ReadAhead(int count, std::function<std::optional<T>(int index)> work, int ahead)
      : work_(std::move(work)), ahead_(std::max(1, ahead)), results_(static_cast<std::size_t>(std::max(0, count))) {
    thread_ = std::thread([this] { run(); });
  }
  // Stops the thread once its current item is done, dropping what was not taken.
  ~ReadAhead() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Item index's result, waiting for it if the thread is at it; nothing when the item has none, was
  // taken or passed over already, or is out of range. The items before it that were not taken are
  // passed over.
  std::optional<T> take(int index) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (index < taken_ || index >= count()) return std::nullopt;
    for (int passed = taken_; passed < index; ++passed) results_[passed].reset();
    taken_ = index;
    changed_.notify_all();
    changed_.wait(lock, [this, index] { return next_ > index; });
    std::optional<T> result = std::exchange(results_[index], std::nullopt);
    taken_ = index + 1;
    changed_.notify_all();
    return result;
  }

  // The first item that was neither taken nor passed over.
  int firstUntaken() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return taken_;
  }

 private:
  int count() const { return static_cast<int>(results_.size()); }

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stop_ || (std::max(next_, taken_) < count() && next_ - taken_ < ahead_); });
      if (stop_) return;
      // Items passed over are not worked on.
      next_ = std::max(next_, taken_);
      const int index = next_;
      lock.unlock();
      std::optional<T> result;
      try {
        result = work_(index);
      } catch (...) {
        result.reset();
      }
      lock.lock();
      // The caller may have passed it over meanwhile.
      if (index >= taken_) results_[index] = std::move(result);
      ++next_;
      changed_.notify_all();
    }
  }

  const std::function<std::optional<T>(int)> work_;
  const int ahead_;
  std::vector<std::optional<T>> results_;  // by item
  std::mutex mutex_;
  std::condition_variable changed_;
  int next_ = 0;   // the item the thread works on next
  int taken_ = 0;  // the first item neither taken nor passed over
  bool stop_ = false;
  std::thread thread_;
};
