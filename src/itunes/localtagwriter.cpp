#include "itunes/localtagwriter.h"

#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/popularimeterframe.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <atomic>

#include "platform/filerewrite.h"

namespace {

enum class Container { None, Mpeg, Mp4, Flac, OggVorbis, OggOpus };

Container containerOf(const QString& path) {
  const QString extension = QFileInfo(path).suffix().toLower();
  if (extension == u"mp3") return Container::Mpeg;
  // AAC and Apple Lossless songs, audio books, protected songs and the iPod's videos.
  for (const char* mp4 : {"m4a", "m4b", "m4p", "m4v", "mp4"})
    if (extension == QLatin1String(mp4)) return Container::Mp4;
  if (extension == u"flac") return Container::Flac;
  if (extension == u"ogg" || extension == u"oga") return Container::OggVorbis;
  if (extension == u"opus") return Container::OggOpus;
  return Container::None;
}

TagLib::String tagText(const QString& text) { return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8); }

struct TagTexts {
  std::optional<TagLib::String> rating;
  std::optional<TagLib::String> playCount;
};

TagTexts textsOf(const UserDataTags& tags) {
  TagTexts texts;
  if (tags.rating) texts.rating = tagText(fmpsRatingText(*tags.rating));
  // A whole number: some players read the count as an integer and would take "7.0" for nothing.
  if (tags.playCount) texts.playCount = tagText(QString::number(*tags.playCount));
  return texts;
}

bool setUserText(TagLib::ID3v2::Tag& tag, const char* description, const TagLib::String& value) {
  if (auto* frame = TagLib::ID3v2::UserTextIdentificationFrame::find(&tag, description)) {
    const TagLib::StringList fields = frame->fieldList();
    if (fields.size() == 2 && fields[1] == value) return false;
    frame->setText(value);
    return true;
  }
  tag.addFrame(
      new TagLib::ID3v2::UserTextIdentificationFrame(description, TagLib::StringList(value), TagLib::String::UTF8));
  return true;
}

// Every POPM frame gets the values, so that no player finds an older rating in a frame of its own.
bool setPopularimeters(TagLib::ID3v2::Tag& tag, const UserDataTags& tags) {
  bool changed = false;
  if (tag.frameList("POPM").isEmpty()) {
    tag.addFrame(new TagLib::ID3v2::PopularimeterFrame());
    changed = true;
  }
  for (TagLib::ID3v2::Frame* frame : tag.frameList("POPM")) {
    auto* popularimeter = dynamic_cast<TagLib::ID3v2::PopularimeterFrame*>(frame);
    if (!popularimeter) continue;
    if (tags.rating && popularimeter->rating() != popmRating(*tags.rating)) {
      popularimeter->setRating(popmRating(*tags.rating));
      changed = true;
    }
    if (tags.playCount && popularimeter->counter() != static_cast<unsigned>(*tags.playCount)) {
      popularimeter->setCounter(static_cast<unsigned>(*tags.playCount));
      changed = true;
    }
  }
  return changed;
}

bool setId3v2(TagLib::ID3v2::Tag& tag, const UserDataTags& tags) {
  const TagTexts texts = textsOf(tags);
  bool changed = false;
  if (texts.rating) changed |= setUserText(tag, "FMPS_Rating", *texts.rating);
  if (texts.playCount) changed |= setUserText(tag, "FMPS_Playcount", *texts.playCount);
  changed |= setPopularimeters(tag, tags);
  return changed;
}

bool setFreeform(TagLib::MP4::Tag& tag, const char* name, const TagLib::String& value) {
  const TagLib::String key = TagLib::String("----:com.apple.iTunes:") + name;
  if (tag.contains(key) && tag.item(key).toStringList() == TagLib::StringList(value)) return false;
  tag.setItem(key, TagLib::MP4::Item(TagLib::StringList(value)));
  return true;
}

bool setMp4(TagLib::MP4::Tag& tag, const UserDataTags& tags) {
  const TagTexts texts = textsOf(tags);
  bool changed = false;
  if (texts.rating) changed |= setFreeform(tag, "FMPS_Rating", *texts.rating);
  if (texts.playCount) changed |= setFreeform(tag, "FMPS_Playcount", *texts.playCount);
  return changed;
}

bool setComment(TagLib::Ogg::XiphComment& tag, const char* name, const TagLib::String& value) {
  const TagLib::Ogg::FieldListMap& fields = tag.fieldListMap();
  const auto found = fields.find(name);
  if (found != fields.end() && found->second == TagLib::StringList(value)) return false;
  tag.addField(name, value, true);
  return true;
}

bool setXiph(TagLib::Ogg::XiphComment* tag, const UserDataTags& tags) {
  if (!tag) return false;
  const TagTexts texts = textsOf(tags);
  bool changed = false;
  if (texts.rating) changed |= setComment(*tag, "FMPS_RATING", *texts.rating);
  if (texts.playCount) changed |= setComment(*tag, "FMPS_PLAYCOUNT", *texts.playCount);
  return changed;
}

// Songs up to this size are edited in memory.
std::atomic<qint64> inMemoryBytes{64 * 1024 * 1024};

// Reads the stream as container and sets the tags, saving it only when they changed. Nothing when
// it cannot be read as that container or the save fails; otherwise whether the tags changed.
std::optional<bool> applyTags(Container container, TagLib::IOStream& stream, const UserDataTags& tags) {
  switch (container) {
    case Container::Mpeg: {
      TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
      // TagLib opens any bytes as MPEG; a file without one frame of it is no song to tag.
      if (!file.isValid() || file.firstFrameOffset() < 0) return std::nullopt;
      TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
      const bool changed = setId3v2(*tag, tags);
      // Tags of other kinds (ID3v1, APE) stay as they are; an ID3v2.3 tag stays 2.3 for the players
      // that read no other.
      const auto version = tag->header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
      if (changed &&
          !file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version, TagLib::File::DoNotDuplicate))
        return std::nullopt;
      return changed;
    }
    case Container::Mp4: {
      TagLib::MP4::File file(&stream, false);
      if (!file.isValid() || !file.tag()) return std::nullopt;
      const bool changed = setMp4(*file.tag(), tags);
      if (changed && !file.save()) return std::nullopt;
      return changed;
    }
    case Container::Flac: {
      TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
      if (!file.isValid()) return std::nullopt;
      const bool changed = setXiph(file.xiphComment(true), tags);
      if (changed && !file.save()) return std::nullopt;
      return changed;
    }
    case Container::OggVorbis: {
      TagLib::Ogg::Vorbis::File file(&stream, false);
      if (!file.isValid()) return std::nullopt;
      const bool changed = setXiph(file.tag(), tags);
      if (changed && !file.save()) return std::nullopt;
      return changed;
    }
    case Container::OggOpus: {
      TagLib::Ogg::Opus::File file(&stream, false);
      if (!file.isValid()) return std::nullopt;
      const bool changed = setXiph(file.tag(), tags);
      if (changed && !file.save()) return std::nullopt;
      return changed;
    }
    case Container::None:
      break;
  }
  return std::nullopt;
}

// The sum of the top-level "mdat" atoms: the sound of an MP4 file, which tag writers move but never
// change.
std::optional<qint64> mp4MediaDataSize(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const qint64 length = file.size();
  qint64 total = 0;
  bool found = false;
  for (qint64 at = 0; at + 8 <= length;) {
    if (!file.seek(at)) return std::nullopt;
    const QByteArray head = file.read(16);
    if (head.size() < 8) return std::nullopt;
    quint64 size = qFromBigEndian<quint32>(head.constData());
    if (size == 1) {
      if (head.size() < 16) return std::nullopt;
      size = qFromBigEndian<quint64>(head.constData() + 8);
    } else if (size == 0) {
      size = static_cast<quint64>(length - at);
    }
    if (size < 8 || size > static_cast<quint64>(length - at)) return std::nullopt;
    if (head.mid(4, 4) == "mdat") {
      total += static_cast<qint64>(size);
      found = true;
    }
    at += static_cast<qint64>(size);
  }
  if (!found) return std::nullopt;
  return total;
}

}  // namespace

QString fmpsRatingText(int rating) { return QString::number(std::clamp(rating, 0, 100) / 100.0, 'g', 3); }

int popmRating(int rating) {
  // Whole stars fall on the points; ratings between stars lie on the line between them.
  static constexpr std::array<int, 6> kStars = {0, 1, 64, 128, 196, 255};
  const int clamped = std::clamp(rating, 0, 100);
  const int star = clamped / 20;
  if (star == 5) return kStars[5];
  const int within = clamped % 20;
  return kStars[star] + ((kStars[star + 1] - kStars[star]) * within + 10) / 20;
}

namespace {

CopyEdit outcome(const std::optional<bool>& changed) {
  if (!changed) return CopyEdit::Failed;
  return *changed ? CopyEdit::Changed : CopyEdit::Unchanged;
}

// The tags written into bytes, the content of a file of the container's kind; bytes change only when
// the tags did.
CopyEdit editBytes(Container container, QByteArray& bytes, const UserDataTags& tags) {
  // The stream holds the only copy of the bytes, so that TagLib changes them where they are instead
  // of copying them first.
  TagLib::ByteVectorStream stream{TagLib::ByteVector()};
  TagLib::ByteVector data(bytes.constData(), static_cast<unsigned int>(bytes.size()));
  stream.data()->swap(data);
  const CopyEdit edited = outcome(applyTags(container, stream, tags));
  if (edited == CopyEdit::Changed) bytes = QByteArray(stream.data()->data(), stream.data()->size());
  return edited;
}

TagWriteResult resultOf(CopyEdit edited) {
  switch (edited) {
    case CopyEdit::Changed:
      return TagWriteResult::Written;
    case CopyEdit::Unchanged:
      return TagWriteResult::AlreadyThere;
    case CopyEdit::Failed:
      break;
  }
  return TagWriteResult::Failed;
}

}  // namespace

TagWriteResult writeUserDataTags(const QString& path, const UserDataTags& tags, FileRewrites* group,
                                 const FileContent* known) {
  const Container container = containerOf(path);
  if (container == Container::None) return TagWriteResult::NotSupported;
  if (tags.isEmpty()) return TagWriteResult::AlreadyThere;
  // The copy is saved only when its tags changed: a second import of the same values rewrites
  // nothing.
  const auto editCopy = [&](const QString& copy) {
    TagLib::FileStream stream(QFile::encodeName(copy).constData());
    return outcome(applyTags(container, stream, tags));
  };
  // A song of usual size is edited in memory: one read and one write instead of a copy that TagLib
  // then reads and shifts in many small steps. A larger file (a video, an audio book) is edited as
  // a copy on the disk.
  const auto editInMemory = [&](QByteArray& bytes) { return editBytes(container, bytes, tags); };
  FileRewrites alone;
  FileRewrites& rewrites = group ? *group : alone;
  const qint64 size = known ? known->bytes.size() : QFileInfo(path).size();
  CopyEdit edited =
      size <= inMemoryBytes.load() ? rewrites.addInMemory(path, editInMemory, known) : rewrites.add(path, editCopy);
  if (edited == CopyEdit::Changed && !group && !alone.finish().isEmpty()) edited = CopyEdit::Failed;
  return resultOf(edited);
}

TagWriteResult writeUserDataTagsInto(QByteArray& bytes, const QString& path, const UserDataTags& tags) {
  const Container container = containerOf(path);
  if (container == Container::None) return TagWriteResult::NotSupported;
  if (tags.isEmpty()) return TagWriteResult::AlreadyThere;
  return resultOf(editBytes(container, bytes, tags));
}

std::optional<qint64> untaggedAudioSize(const QString& path) {
  switch (containerOf(path)) {
    case Container::Mpeg: {
      // From the first frame to the last: the tags before (ID3v2) and after (APE, ID3v1) stay out.
      TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
      if (!file.isValid()) return std::nullopt;
      const long first = file.firstFrameOffset();
      const long last = file.lastFrameOffset();
      if (first < 0 || last < first) return std::nullopt;
      return static_cast<qint64>(last - first);
    }
    case Container::Mp4:
      return mp4MediaDataSize(path);
    default:
      return std::nullopt;
  }
}

namespace localtagwriter_detail {
void setInMemoryBytes(qint64 bytes) { inMemoryBytes = bytes; }
}  // namespace localtagwriter_detail
