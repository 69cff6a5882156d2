/*
 * Maps each path to every place it holds in the read order and hands out the matching reads of the
 * ReadAhead by index. A path listed more than once gives one read per listing, in turn.
 */
#include "itunes/audiofilereadahead.h"

#include <algorithm>
#include <utility>

AudioFileReadAhead::AudioFileReadAhead(QStringList paths, int ahead)
    : paths_(std::move(paths)),
      positions_([this] {
        QHash<QString, QList<int>> positions;
        for (int i = 0; i < paths_.size(); ++i) positions[paths_[i]].append(i);
        return positions;
      }()),
      reads_(
          static_cast<int>(paths_.size()), [this](int index) { return readAudioFile(paths_[index]); }, ahead) {}

std::optional<AudioFileRead> AudioFileReadAhead::take(const QString& path) {
  const auto found = positions_.constFind(path);
  if (found == positions_.cend()) return std::nullopt;
  const int first = reads_.firstUntaken();
  // The positions rise, so this is the earliest listing not yet passed; when every listing lies
  // before the first untaken read, there is nothing left to give.
  const auto position = std::lower_bound(found->begin(), found->end(), first);
  if (position == found->end()) return std::nullopt;
  return reads_.take(*position);
}
