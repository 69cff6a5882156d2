/*
 * Builds small audio files for tests and reads back the tags a player would see.
 * writeBareAudioFile assembles a container skeleton chosen by the lower-cased extension: MP3
 * frames, MP4 atoms, a FLAC metadata block, or Ogg pages from TagLib's paginator. It can then
 * reopen the file with TagLib to add a title. writeTaggedAudioFile writes only MP3 frames, counted
 * from a duration, and then a full ID3v2 tag. Both finish and close their raw write before TagLib
 * opens the same path, because TagLib edits the file on disk; readPlayerTags picks a TagLib file
 * class by extension and collects the title, the FMPS texts and, for MP3, the POPM frames.
 */
#include "audiofiles.h"

#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggpage.h>
#include <taglib/popularimeterframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// Goes through a UTF-8 std::string so that non-ASCII text keeps its characters in TagLib.
TagLib::String tagText(const QString& text) { return TagLib::String(text.toStdString(), TagLib::String::UTF8); }

// A frame header for MPEG-1 Layer III, no CRC, 128 kbit/s, 44.1 kHz, no padding, mono; the zero
// side information and main data that follow decode to silence.
QByteArray silentFrame() {
  // Only the four header bytes are set; the rest of the 417 bytes stay zero.
  QByteArray frame(kAudioFrameBytes, '\0');
  frame[0] = static_cast<char>(0xFF);
  frame[1] = static_cast<char>(0xFB);
  frame[2] = static_cast<char>(0x90);
  frame[3] = static_cast<char>(0xC0);
  return frame;
}

void setTextFrame(TagLib::ID3v2::Tag& tag, const char* id, const QString& text) {
  // Removing first means a second call replaces the frame instead of adding another, and empty
  // text leaves no frame at all.
  tag.removeFrames(id);
  if (text.isEmpty()) return;
  // The tag owns the frame once addFrame takes it, so it is not deleted here.
  auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF8);
  frame->setText(tagText(text));
  tag.addFrame(frame);
}

QByteArray bigEndian32(quint32 value) {
  QByteArray bytes(4, '\0');
  qToBigEndian(value, bytes.data());
  return bytes;
}

QByteArray mp4Atom(const char* type, const QByteArray& payload) {
  // An atom's size counts its own 8-byte header, so "mdat" around 4000 bytes gets the size 4008.
  return bigEndian32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

// Bytes that look like nothing in particular, standing in for the sound.
QByteArray standInSound(int size) {
  QByteArray bytes(size, '\0');
  // The mask keeps every byte within 0..127, so no byte is 0xFF; for example, i = 0 gives 11 and i
  // = 1 gives 48.
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0x7F);
  return bytes;
}

// "ftyp", a "moov" with its movie header only, then the sound in "mdat", as iTunes lays out songs.
QByteArray bareMp4() {
  QByteArray movieHeader(100, '\0');
  qToBigEndian<quint32>(44100, movieHeader.data() + 12);  // time scale
  qToBigEndian<quint32>(44100, movieHeader.data() + 16);  // duration: one second
  // Rate 1.0 in 16.16 fixed point, then volume 1.0 in 8.8; the last four bytes hold the next track
  // ID.
  qToBigEndian<quint32>(0x00010000, movieHeader.data() + 20);
  qToBigEndian<quint16>(0x0100, movieHeader.data() + 24);
  qToBigEndian<quint32>(2, movieHeader.data() + 96);
  // The explicit length of 20 keeps the embedded zero bytes, which would otherwise end the literal
  // at its first NUL.
  return mp4Atom("ftyp", QByteArray("M4A \0\0\0\0M4A mp42isom", 20)) + mp4Atom("moov", mp4Atom("mvhd", movieHeader)) +
         mp4Atom("mdat", standInSound(4000));
}

// "fLaC", the stream information as the last metadata block, then the sound.
QByteArray bareFlac() {
  QByteArray info(34, '\0');
  // Minimum and maximum block size.
  qToBigEndian<quint16>(4096, info.data());
  qToBigEndian<quint16>(4096, info.data() + 2);
  // 44,100 Hz, two channels, 16 bits, 44,100 samples.
  const quint64 format = (quint64(44100) << 44) | (quint64(1) << 41) | (quint64(15) << 36) | 44100;
  // Sample rate takes 20 bits, channels minus one 3 bits, bits per sample minus one 5 bits and the
  // sample count 36 bits; two channels give 1 << 41 and 16 bits give 15 << 36.
  qToBigEndian(format, info.data() + 10);
  // The top bit marks the last metadata block, type 0 is stream information, and the low 24 bits
  // hold its length of 34.
  return QByteArray("fLaC") + bigEndian32(0x80000000u | 34u) + info + standInSound(4000);
}

// The three Vorbis header packets and one packet of stand-in sound, paged by TagLib's own Ogg writer.
QByteArray bareOggVorbis() {
  // The explicit size keeps any zero bytes inside the packet.
  auto vector = [](const QByteArray& bytes) { return TagLib::ByteVector(bytes.constData(), uint(bytes.size())); };
  QByteArray identification("\x01vorbis", 7);
  identification += QByteArray(4, '\0');  // version
  identification += '\x02';               // channels
  QByteArray rate(4, '\0');
  qToLittleEndian<quint32>(44100, rate.data());
  // The twelve zero bytes are the three bitrate fields; the last two bytes are the block-size byte
  // and the framing flag.
  identification += rate + QByteArray(12, '\0') + QByteArray("\xB8\x01", 2);
  const QByteArray vendor = "Songlift tests";
  QByteArray length(4, '\0');
  qToLittleEndian<quint32>(quint32(vendor.size()), length.data());
  // Vendor length and vendor string, a count of zero user comments, then the framing flag.
  const QByteArray comment = QByteArray("\x03vorbis", 7) + length + vendor + QByteArray(4, '\0') + '\x01';
  const QByteArray setup = QByteArray("\x05vorbis", 7) + standInSound(40);
  QByteArray bytes;
  // Renders each page into bytes and then deletes it, since the pages paginate returns belong to
  // the caller.
  const auto append = [&](const TagLib::List<TagLib::Ogg::Page*>& pages) {
    for (TagLib::Ogg::Page* page : pages) {
      const TagLib::ByteVector rendered = page->render();
      bytes.append(rendered.data(), rendered.size());
      delete page;
    }
  };
  const unsigned serial = 0x50A6;
  TagLib::ByteVectorList first;
  first.append(vector(identification));
  // The identification packet goes alone on page 0, as Vorbis requires of a stream's first page.
  append(TagLib::Ogg::Page::paginate(first, TagLib::Ogg::Page::SinglePagePerGroup, serial, 0));
  TagLib::ByteVectorList headers;
  headers.append(vector(comment));
  headers.append(vector(setup));
  // Comment and setup share one page with sequence number 1.
  append(TagLib::Ogg::Page::paginate(headers, TagLib::Ogg::Page::SinglePagePerGroup, serial, 1));
  TagLib::ByteVectorList sound;
  sound.append(vector(standInSound(4000)));
  // The last three arguments say the packet does not continue an earlier one, is complete and is
  // the stream's last packet, which marks the end of the stream.
  append(TagLib::Ogg::Page::paginate(sound, TagLib::Ogg::Page::SinglePagePerGroup, serial, 2, false, true, true));
  return bytes;
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // Short-circuiting makes a failed open, a short write or a failed flush all return false.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

QString fromTagLib(const TagLib::String& text) { return QString::fromUtf8(text.toCString(true)); }

}  // namespace

qint64 writeBareAudioFile(const QString& path, const QString& title) {
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return -1;
  const QString extension = QFileInfo(path).suffix().toLower();
  QByteArray bytes;
  if (extension == u"mp3") {
    // 40 frames of 417 bytes make 16,680 bytes, about 40 × 26.12 ms ≈ 1.04 s.
    for (int i = 0; i < 40; ++i) bytes += silentFrame();
  } else if (extension == u"m4a") {
    bytes = bareMp4();
  } else if (extension == u"flac") {
    bytes = bareFlac();
  } else if (extension == u"ogg") {
    bytes = bareOggVorbis();
  } else {
    return -1;
  }
  if (!writeBytes(path, bytes)) return -1;
  // With no tag to add, the byte count is the file size.
  if (title.isEmpty()) return bytes.size();
  const QByteArray name = QFile::encodeName(path);
  bool tagged = false;
  if (extension == u"mp3") {
    // false skips reading audio properties, which tagging does not need.
    TagLib::MPEG::File file(name.constData(), false);
    file.ID3v2Tag(true)->setTitle(tagText(title));
    // StripOthers drops every tag kind except ID3v2 when saving.
    tagged = file.isValid() && file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers);
  } else if (extension == u"m4a") {
    TagLib::MP4::File file(name.constData(), false);
    if (file.isValid()) file.tag()->setTitle(tagText(title));
    tagged = file.isValid() && file.save();
  } else if (extension == u"flac") {
    TagLib::FLAC::File file(name.constData(), false);
    if (file.isValid()) file.xiphComment(true)->setTitle(tagText(title));
    tagged = file.isValid() && file.save();
  } else {
    TagLib::Ogg::Vorbis::File file(name.constData(), false);
    if (file.isValid()) file.tag()->setTitle(tagText(title));
    tagged = file.isValid() && file.save();
  }
  // The size is read again because tagging made the file larger than the bytes first written.
  return tagged ? QFileInfo(path).size() : -1;
}

qint64 writeTaggedAudioFile(const QString& path, const AudioTags& tags, int durationMs) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return -1;
  // Rounds up to whole frames: 3000 ms gives 132,300,000 / 1,152,000 ≈ 114.8, so 115 frames and
  // 47,955 bytes; zero or negative durations still give one frame.
  const qint64 frames = std::max<qint64>(1, (qint64(durationMs) * 44100 + 1152 * 1000 - 1) / (1152 * 1000));
  {
    // The scope closes the QFile before TagLib reopens the path.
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
    // Negative track numbers and years are clamped to 0.
    tag->setTrack(static_cast<unsigned>(std::max(0, tags.trackNumber)));
    tag->setYear(static_cast<unsigned>(std::max(0, tags.year)));
    setTextFrame(*tag, "TCOM", tags.composer);
    // A disc number of zero or below passes empty text, which leaves no TPOS frame.
    setTextFrame(*tag, "TPOS", tags.discNumber > 0 ? QString::number(tags.discNumber) : QString());
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers)) return -1;
  }
  return QFileInfo(path).size();
}

PlayerTags readPlayerTags(const QString& path) {
  PlayerTags found;
  const QByteArray name = QFile::encodeName(path);
  const QString extension = QFileInfo(path).suffix();
  // Shared by FLAC and Ogg; a null comment leaves every field of found empty.
  auto fromXiph = [&](TagLib::Ogg::XiphComment* tag) {
    if (!tag) return;
    found.title = fromTagLib(tag->title());
    const TagLib::Ogg::FieldListMap& fields = tag->fieldListMap();
    // Xiph field names are upper case here, whereas the ID3v2 and MP4 keys below use mixed case.
    if (fields.contains("FMPS_RATING")) found.rating = fromTagLib(fields["FMPS_RATING"].toString());
    if (fields.contains("FMPS_PLAYCOUNT")) found.playCount = fromTagLib(fields["FMPS_PLAYCOUNT"].toString());
  };
  if (extension == u"mp3") {
    TagLib::MPEG::File file(name.constData(), false);
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
    if (!tag) return found;
    found.title = fromTagLib(tag->title());
    // A TXXX frame's field list starts with its description, so back() is the value.
    if (auto* frame = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, "FMPS_Rating"))
      found.rating = fromTagLib(frame->fieldList().back());
    if (auto* frame = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, "FMPS_Playcount"))
      found.playCount = fromTagLib(frame->fieldList().back());
    // One entry per POPM frame in tag order, so popmRatings[i] and popmCounters[i] come from the
    // same frame.
    for (TagLib::ID3v2::Frame* frame : tag->frameList("POPM")) {
      auto* popm = dynamic_cast<TagLib::ID3v2::PopularimeterFrame*>(frame);
      found.popmRatings.append(popm->rating());
      found.popmCounters.append(static_cast<int>(popm->counter()));
    }
  } else if (extension == u"m4a") {
    TagLib::MP4::File file(name.constData(), false);
    found.title = fromTagLib(file.tag()->title());
    // Free-form iTunes items are keyed as "----:" plus a mean and a name.
    const TagLib::MP4::Item rating = file.tag()->item("----:com.apple.iTunes:FMPS_Rating");
    const TagLib::MP4::Item count = file.tag()->item("----:com.apple.iTunes:FMPS_Playcount");
    // toString() joins every value the item holds into one text.
    if (rating.isValid()) found.rating = fromTagLib(rating.toStringList().toString());
    if (count.isValid()) found.playCount = fromTagLib(count.toStringList().toString());
  } else if (extension == u"flac") {
    TagLib::FLAC::File file(name.constData(), false);
    fromXiph(file.xiphComment());
  } else if (extension == u"ogg") {
    TagLib::Ogg::Vorbis::File file(name.constData(), false);
    fromXiph(file.tag());
  }
  return found;
}
