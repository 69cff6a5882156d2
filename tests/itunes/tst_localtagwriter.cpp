/*
 * Tests the writer that stores a rating and a play count in audio files. It first checks how a 0
 * to 100 rating maps to the FMPS text and to the POPM byte. Then, for each format and for both the
 * in-memory and the on-disk edit paths, it checks that written tags read back, that the write time
 * and the untagged sound size stay, that no temporary file is left, and that writing the same
 * values again leaves the bytes alone. Further tests cover an MP3 that already has another
 * player's popularimeter frame, and files the writer cannot or may not tag. init gives each test,
 * and each data row, a fresh temporary folder.
 */
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/popularimeterframe.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>

#include "itunes/localtagwriter.h"
#include "support/audiofiles.h"

namespace {

// Gives an empty array when the file cannot be opened, so a comparison with the expected bytes
// fails instead of the test stopping here.
QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Goes through QFile::encodeName so that names with non-ASCII letters, like the first MP3 row's,
// reach std::filesystem in the same local encoding Qt uses for them.
std::filesystem::path nativePath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A write time long past, as a copy of an old iPod file has it.
bool makeOld(const QString& path) {
  // The error_code overload reports a failure instead of throwing, and that failure becomes the
  // false the caller checks with QVERIFY.
  std::error_code error;
  // The time is 400 days back plus 123456789 ns. The fraction of a second means a rewrite that
  // kept only whole seconds would no longer compare equal.
  std::filesystem::last_write_time(nativePath(path),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400) +
                                       std::chrono::nanoseconds(123456789),
                                   error);
  return !error;
}

// On error the std::filesystem overload returns file_time_type::min(), which does not equal the
// earlier time it is compared with.
std::filesystem::file_time_type writeTime(const QString& path) {
  std::error_code error;
  return std::filesystem::last_write_time(nativePath(path), error);
}

}  // namespace

class TestLocalTagWriter : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void ratingScales_data();
  void ratingScales();
  void writesTheTagsPlayersRead_data();
  void writesTheTagsPlayersRead();
  void everyPopularimeterTakesTheValues();
  void leavesFilesItCannotTagAsTheyWere_data();
  void leavesAReadOnlyFileAlone();
  void leavesFilesItCannotTagAsTheyWere();

 private:
  // Replaced in init before every test function and every data row, so each starts with an empty
  // folder. The replaced QTemporaryDir removes its own folder.
  std::unique_ptr<QTemporaryDir> dir_;
};

void TestLocalTagWriter::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
}

void TestLocalTagWriter::ratingScales_data() {
  QTest::addColumn<int>("rating");
  QTest::addColumn<QString>("fmps");
  QTest::addColumn<int>("popm");
  // FMPS is the rating divided by 100 with trailing zeros dropped. POPM follows its own steps: 1,
  // 64, 128, 196 and 255 for one to five stars, and 96 for 50. Ratings above 100 are clamped to
  // the top of both scales, as the 130 row shows.
  QTest::newRow("unrated") << 0 << "0" << 0;
  QTest::newRow("one star") << 20 << "0.2" << 1;
  QTest::newRow("two stars") << 40 << "0.4" << 64;
  QTest::newRow("three stars") << 60 << "0.6" << 128;
  QTest::newRow("four stars") << 80 << "0.8" << 196;
  QTest::newRow("five stars") << 100 << "1" << 255;
  QTest::newRow("between two and three stars") << 50 << "0.5" << 96;
  QTest::newRow("above the scale") << 130 << "1" << 255;
}

void TestLocalTagWriter::ratingScales() {
  QFETCH(int, rating);
  QFETCH(QString, fmps);
  QFETCH(int, popm);
  QCOMPARE(fmpsRatingText(rating), fmps);
  QCOMPARE(popmRating(rating), popm);
}

void TestLocalTagWriter::writesTheTagsPlayersRead_data() {
  QTest::addColumn<QString>("fileName");
  QTest::addColumn<QString>("title");       // empty: the file has no tags before
  QTest::addColumn<bool>("soundMeasured");  // the already-copied rule can tell its sound apart from its tags
  QTest::addColumn<bool>("inMemory");       // edited in memory, as songs of usual size are, or on the disk
  const QString title = QStringLiteral("Drift – Köln");
  for (const bool inMemory : {true, false}) {
    const char* how = inMemory ? "" : ", edited on the disk";
    // The name holds spaces, an umlaut, an ampersand, a hash and a percent sign, so the path has
    // to pass through every conversion unchanged.
    QTest::addRow("MP3%s", how) << "Mü & sic #1 100%.mp3" << title << true << inMemory;
    QTest::addRow("MP3 without tags%s", how) << "bare.mp3" << QString() << true << inMemory;
    QTest::addRow("M4A%s", how) << "song.m4a" << title << true << inMemory;
    QTest::addRow("M4A without tags%s", how) << "bare.m4a" << QString() << true << inMemory;
    // No untagged sound size can be measured for FLAC and Ogg, so for them the sound comparison
    // further down compares two empty optionals.
    QTest::addRow("FLAC%s", how) << "song.flac" << title << false << inMemory;
    QTest::addRow("Ogg Vorbis%s", how) << "song.ogg" << title << false << inMemory;
  }
}

void TestLocalTagWriter::writesTheTagsPlayersRead() {
  QFETCH(QString, fileName);
  QFETCH(QString, title);
  QFETCH(bool, soundMeasured);
  QFETCH(bool, inMemory);
  // A limit of 0 bytes sends every file down the on-disk path. A limit of 64 MiB lets these small
  // files be edited in memory.
  localtagwriter_detail::setInMemoryBytes(inMemory ? 64 * 1024 * 1024 : 0);
  // The guard puts the 64 MiB limit back when the function returns, even after a failed QCOMPARE,
  // so later rows and tests see the usual limit.
  const auto restore = qScopeGuard([] { localtagwriter_detail::setInMemoryBytes(64 * 1024 * 1024); });
  const QString path = dir_->filePath(QStringLiteral("Music/") + fileName);
  // The returned size is kept to show that a file without tags grew once it was tagged.
  const qint64 size = writeBareAudioFile(path, title);
  QVERIFY(size > 0);
  QVERIFY(makeOld(path));
  const auto timeBefore = writeTime(path);
  const std::optional<qint64> soundBefore = untaggedAudioSize(path);
  QCOMPARE(soundBefore.has_value(), soundMeasured);

  // The pair is rating 60 and play count 7. It reads back as FMPS 0.6, and for MP3 as POPM 128
  // with counter 7, the same mapping ratingScales checks.
  QCOMPARE(writeUserDataTags(path, {60, 7}), TagWriteResult::Written);
  PlayerTags found = readPlayerTags(path);
  QCOMPARE(found.title, title);
  QCOMPARE(found.rating, QStringLiteral("0.6"));
  QCOMPARE(found.playCount, QStringLiteral("7"));
  // The popularimeter lists are checked only for the MP3 rows.
  if (fileName.endsWith(u".mp3")) {
    QCOMPARE(found.popmRatings, QList<int>{128});
    QCOMPARE(found.popmCounters, QList<int>{7});
  }
  // A file without tags had no room for them: it grew, and only by its tags.
  if (title.isEmpty()) QVERIFY(QFileInfo(path).size() > size);
  // The copy keeps the time the "already copied" rule compares, and its sound.
  QCOMPARE(writeTime(path), timeBefore);
  // For FLAC and Ogg both sides are empty optionals, so this line holds there without measuring
  // anything.
  QCOMPARE(untaggedAudioSize(path), soundBefore);
  // No temporary file is left beside it.
  QCOMPARE(QDir(dir_->filePath(QStringLiteral("Music"))).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});

  // The same values again: the file is not touched.
  const QByteArray tagged = contentOf(path);
  // AlreadyThere means the file already holds these values. The unchanged bytes, the unchanged
  // time and the folder listing show it was not rewritten.
  QCOMPARE(writeUserDataTags(path, {60, 7}), TagWriteResult::AlreadyThere);
  QCOMPARE(contentOf(path), tagged);
  QCOMPARE(writeTime(path), timeBefore);
  QCOMPARE(QDir(dir_->filePath(QStringLiteral("Music"))).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});

  // A new rating alone changes the rating and keeps the count.
  QCOMPARE(writeUserDataTags(path, {100, std::nullopt}), TagWriteResult::Written);
  found = readPlayerTags(path);
  QCOMPARE(found.rating, QStringLiteral("1"));
  QCOMPARE(found.playCount, QStringLiteral("7"));
  if (fileName.endsWith(u".mp3")) {
    QCOMPARE(found.popmRatings, QList<int>{255});
    QCOMPARE(found.popmCounters, QList<int>{7});
  }
  QCOMPARE(writeTime(path), timeBefore);
}

void TestLocalTagWriter::everyPopularimeterTakesTheValues() {
  const QString path = dir_->filePath(QStringLiteral("song.mp3"));
  QVERIFY(writeTaggedAudioFile(path, AudioTags{QStringLiteral("Song")}, 1000) > 0);
  {
    // The false opens the file without reading its audio properties. The block ends before the
    // writer runs, so TagLib has saved and closed the file by then.
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    // The tag owns the frame once addFrame has it, so nothing deletes it here.
    auto* other = new TagLib::ID3v2::PopularimeterFrame();
    other->setEmail("Windows Media Player 9 Series");
    other->setRating(255);
    other->setCounter(99);
    file.ID3v2Tag(true)->addFrame(other);
    // StripNone keeps the file's other tags while only the ID3v2 tag is saved.
    QVERIFY(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone));
  }
  // Rating 40 maps to POPM 64. The frame added above had 255 and 99, so if either value were left
  // it would appear in the lists.
  QCOMPARE(writeUserDataTags(path, {40, 3}), TagWriteResult::Written);
  const PlayerTags found = readPlayerTags(path);
  // No player finds the older rating in a frame of its own.
  QCOMPARE(found.popmRatings, QList<int>{64});
  QCOMPARE(found.popmCounters, QList<int>{3});
}

void TestLocalTagWriter::leavesFilesItCannotTagAsTheyWere_data() {
  QTest::addColumn<QString>("fileName");
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<int>("result");
  // The length of 20 is given explicitly so the embedded zero bytes are kept in the array. This
  // row expects NotSupported rather than Failed.
  QTest::newRow("WAV") << "song.wav" << QByteArray("RIFF\x10\0\0\0WAVEdata\0\0\0\0", 20)
                       << int(TagWriteResult::NotSupported);
  // 3000 bytes of 'x' under an .mp3 name: the writer cannot tag it and reports Failed.
  QTest::newRow("not MP3 sound") << "song.mp3" << QByteArray(3000, 'x') << int(TagWriteResult::Failed);
  QTest::newRow("not MP4") << "song.m4a" << QByteArray("not an MP4 file at all") << int(TagWriteResult::Failed);
}

void TestLocalTagWriter::leavesFilesItCannotTagAsTheyWere() {
  QFETCH(QString, fileName);
  QFETCH(QByteArray, content);
  QFETCH(int, result);
  const QString path = dir_->filePath(fileName);
  {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
  }
  QCOMPARE(int(writeUserDataTags(path, {80, 2})), result);
  // Whatever the result, the bytes stay exactly as written and nothing else appears in the folder.
  QCOMPARE(contentOf(path), content);
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
}

void TestLocalTagWriter::leavesAReadOnlyFileAlone() {
  const QString path = dir_->filePath(QStringLiteral("kept.mp3"));
  QVERIFY(writeBareAudioFile(path, QStringLiteral("Kept")) > 0);
  // Only read permissions are left. The writer must report Failed, keep the bytes, and leave no
  // copy beside the file.
  QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  const QByteArray content = contentOf(path);
  QCOMPARE(writeUserDataTags(path, {80, 2}), TagWriteResult::Failed);
  QCOMPARE(contentOf(path), content);
  QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.mp3")});
}

QTEST_GUILESS_MAIN(TestLocalTagWriter)
#include "tst_localtagwriter.moc"
