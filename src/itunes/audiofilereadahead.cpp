#include "itunes/audiofilereadahead.h"

#include <algorithm>
#include <utility>

AudioFileReadAhead::AudioFileReadAhead(QStringList paths, int ahead)
    : paths_(std::move(paths)), ahead_(std::max(1, ahead)), reads_(paths_.size()) {
  thread_ = std::thread([this] { run(); });
}

AudioFileReadAhead::~AudioFileReadAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void AudioFileReadAhead::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || (next_ < paths_.size() && next_ - taken_ < ahead_); });
    if (stop_) return;
    // Files the import passed over are not read.
    next_ = std::max(next_, taken_);
    if (next_ >= paths_.size()) continue;
    const int index = next_;
    lock.unlock();
    // Whatever goes wrong in a read leaves it empty: the file is then read again when it is added.
    std::optional<AudioFileRead> read;
    try {
      read = readAudioFile(paths_[index]);
    } catch (...) {
      read.reset();
    }
    lock.lock();
    reads_[index] = std::move(read);
    ++next_;
    changed_.notify_all();
  }
}

std::optional<AudioFileRead> AudioFileReadAhead::take(const QString& path) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Only the window the thread works in is looked through: a file that is not expected costs no
  // search through every path.
  const int end = std::min<int>(paths_.size(), taken_ + ahead_);
  int index = taken_;
  while (index < end && paths_[index] != path) ++index;
  if (index == end) return std::nullopt;
  // The paths passed over will not be asked for; their reads go, and the thread may move on.
  for (int passed = taken_; passed < index; ++passed) reads_[passed].reset();
  taken_ = index;
  changed_.notify_all();
  changed_.wait(lock, [this, index] { return next_ > index; });
  std::optional<AudioFileRead> read = std::exchange(reads_[index], std::nullopt);
  taken_ = index + 1;
  changed_.notify_all();
  return read;
}
