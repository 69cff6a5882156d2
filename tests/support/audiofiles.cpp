#include "audiofiles.h"

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

TagLib::String tagText(const QString& text) { return TagLib::String(text.toStdString(), TagLib::String::UTF8); }

// A frame header for MPEG-1 Layer III, no CRC, 128 kbit/s, 44.1 kHz, no padding, mono; the zero
// side information and main data that follow decode to silence.
QByteArray silentFrame() {
  QByteArray frame(kAudioFrameBytes, '\0');
  frame[0] = static_cast<char>(0xFF);
  frame[1] = static_cast<char>(0xFB);
  frame[2] = static_cast<char>(0x90);
  frame[3] = static_cast<char>(0xC0);
  return frame;
}

void setTextFrame(TagLib::ID3v2::Tag& tag, const char* id, const QString& text) {
  tag.removeFrames(id);
  if (text.isEmpty()) return;
  auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF8);
  frame->setText(tagText(text));
  tag.addFrame(frame);
}

}  // namespace

qint64 writeTaggedAudioFile(const QString& path, const AudioTags& tags, int durationMs) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return -1;
  const qint64 frames = std::max<qint64>(1, (qint64(durationMs) * 44100 + 1152 * 1000 - 1) / (1152 * 1000));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return -1;
    const QByteArray frame = silentFrame();
    for (qint64 i = 0; i < frames; ++i) {
      if (file.write(frame) != frame.size()) return -1;
    }
    if (!file.flush()) return -1;
  }
  {
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    if (!file.isValid()) return -1;
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    tag->setTitle(tagText(tags.title));
    tag->setArtist(tagText(tags.artist));
    tag->setAlbum(tagText(tags.album));
    tag->setGenre(tagText(tags.genre));
    tag->setComment(tagText(tags.comment));
    tag->setTrack(static_cast<unsigned>(std::max(0, tags.trackNumber)));
    tag->setYear(static_cast<unsigned>(std::max(0, tags.year)));
    setTextFrame(*tag, "TCOM", tags.composer);
    setTextFrame(*tag, "TPOS", tags.discNumber > 0 ? QString::number(tags.discNumber) : QString());
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers)) return -1;
  }
  return QFileInfo(path).size();
}
