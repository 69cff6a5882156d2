/*
 * Reads an audio file through a BlockReader stream handed to TagLib and turns its tags and audio
 * properties into a StoredTrack. The helpers pull the composer and disc number from TagLib's
 * property map, which the basic tag interface lacks. The stream's stat, and the whole bytes when
 * it holds them, come back beside the track so a caller can reuse them.
 */
#include "itunes/localtagreader.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include <QFile>
#include <QFileInfo>

#include "itunes/blockreader.h"

namespace {

QString fromTagLib(const TagLib::String& text) { return QString::fromUtf8(text.toCString(true)); }

// A number such as a disc number may be written "2/3": the part before the slash counts.
int leadingNumber(const TagLib::PropertyMap& properties, const char* key) {
  const auto found = properties.find(key);
  if (found == properties.end() || found->second.isEmpty()) return 0;
  const QString text = fromTagLib(found->second.front()).trimmed();
  // "2/3" gives "2", so 2; text that is no number gives 0.
  return text.section(QLatin1Char('/'), 0, 0).trimmed().toInt();
}

QString joined(const TagLib::PropertyMap& properties, const char* key) {
  const auto found = properties.find(key);
  if (found == properties.end()) return {};
  QStringList values;
  // Several composers, such as "A" and "B", become "A / B".
  for (const TagLib::String& value : found->second) values.append(fromTagLib(value));
  return values.join(QStringLiteral(" / "));
}

}  // namespace

AudioFileRead readAudioFile(const QString& path) {
  AudioFileRead read;
  BlockReader stream(QFile::encodeName(path));
  // A stream that cannot be opened leaves every part of the result empty.
  if (!stream.isOpen()) return read;
  read.facts = stream.facts();
  TagLib::FileRef file(&stream, true, TagLib::AudioProperties::Average);
  // Here the facts are kept but the track stays empty.
  if (file.isNull() || !file.audioProperties()) return read;
  const TagLib::AudioProperties* audio = file.audioProperties();
  // A file TagLib opens by its name but finds no sound in is not a song either.
  if (audio->lengthInMilliseconds() <= 0 && audio->bitrate() <= 0) return read;

  StoredTrack track;
  track.size = stream.length();
  // A negative length or bit rate from TagLib becomes 0.
  track.totalTimeMs = std::max(0, audio->lengthInMilliseconds());
  track.bitRate = std::max(0, audio->bitrate());
  if (const TagLib::Tag* tag = file.tag()) {
    track.name = fromTagLib(tag->title());
    track.artist = fromTagLib(tag->artist());
    track.album = fromTagLib(tag->album());
    track.genre = fromTagLib(tag->genre());
    track.comment = fromTagLib(tag->comment());
    // The clamp keeps a huge unsigned value from turning negative when cast to int.
    track.trackNumber = static_cast<int>(std::min(tag->track(), 999999u));
    track.year = static_cast<int>(std::min(tag->year(), 999999u));
  }
  const TagLib::PropertyMap properties = file.file()->properties();
  track.composer = joined(properties, "COMPOSER");
  // A disc number written "-1" is stored as 0, meaning none.
  track.discNumber = std::max(0, leadingNumber(properties, "DISCNUMBER"));
  if (track.name.isEmpty()) track.name = QFileInfo(path).completeBaseName();
  read.track = std::move(track);
  // The content comes back only with a track that was read.
  read.content = stream.content();
  return read;
}
