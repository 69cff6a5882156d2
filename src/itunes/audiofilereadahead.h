#pragma once
// Reads the audio files an import is about to add, in their order, on a thread of its own and a few
// files ahead: TagLib's reading of one song then runs beside the library's work on the song before,
// on the machine's second core. A read is only as good as the file it was made of: whoever takes it
// checks that the file is still the one read (isSameUnchangedFile) before trusting it.

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "itunes/localtagreader.h"

class AudioFileReadAhead {
 public:
  // Starts reading paths, at most ahead files beyond the one taken last.
  explicit AudioFileReadAhead(QStringList paths, int ahead = 16);
  // Stops the thread, dropping what it has not handed out.
  ~AudioFileReadAhead();
  AudioFileReadAhead(const AudioFileReadAhead&) = delete;
  AudioFileReadAhead& operator=(const AudioFileReadAhead&) = delete;

  // The read of path, waiting for it if the thread is at it: nothing when path is not among the next
  // files to be taken (a file not expected, or one whose read was taken already). The reads of the
  // files before it, which were not asked for, are dropped.
  std::optional<AudioFileRead> take(const QString& path);

 private:
  void run();

  const QStringList paths_;
  const int ahead_;
  std::vector<std::optional<AudioFileRead>> reads_;  // by the index of their path
  std::mutex mutex_;
  std::condition_variable changed_;
  int next_ = 0;   // the index the thread reads next
  int taken_ = 0;  // the index of the first path not taken or passed over
  bool stop_ = false;
  std::thread thread_;
};
