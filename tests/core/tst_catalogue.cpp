#include <QTest>

#include "core/catalogue.h"

Q_DECLARE_METATYPE(Msg)

namespace {

constexpr int kSlotCount = static_cast<int>(Msg::Count);

QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

// Expected texts are spelled here with CR LF, as the catalogue hands them out.
QString crlf(const char* utf8) { return QString::fromUtf8(utf8).replace(QLatin1Char('\n'), QLatin1String("\r\n")); }

}  // namespace

class TestCatalogue : public QObject {
  Q_OBJECT

 private slots:
  void exactTexts_data() {
    QTest::addColumn<Msg>("id");
    QTest::addColumn<QString>("expected");

    // Leading blanks, runs of blanks and inner quotation marks.
    QTest::newRow("idle status") << Msg::StatusPressScaniPod << QStringLiteral("  Press \"Scan iPod\"");
    QTest::newRow("free space") << Msg::StatusFreeOnDrive << QStringLiteral(" %s MB free on drive %s: ");
    QTest::newRow("totals, 47 blanks") << Msg::StatusTotals
                                       << QStringLiteral(" Total %d Songs (%s MB)") + blanks(47) +
                                              QStringLiteral("%d Songs (%s MB) checked to copy.");
    QTest::newRow("copy progress") << Msg::StatusCopyProgress
                                   << QStringLiteral("  Copy Song Nr. %d from %d  (%s MB from %s MB) -->   %s");
    QTest::newRow("songs copied, 24 blanks")
        << Msg::CopyResultsSongsCopied << QStringLiteral("Songs copied:") + blanks(24) + QStringLiteral("%d");
    QTest::newRow("songs with errors, 19 blanks")
        << Msg::CopyResultsSongsWithErrors << QStringLiteral("Songs with errors:") + blanks(19) + QStringLiteral("%d");
    QTest::newRow("songs imported, 6 blanks")
        << Msg::ImportResultsSongsImported
        << QStringLiteral("Songs imported in iTunes:") + blanks(6) + QStringLiteral("%d");
    QTest::newRow("playlists created, 20 blanks")
        << Msg::ImportResultsPlaylistsCreated
        << QStringLiteral("Playlists created:") + blanks(20) + QStringLiteral("%d");
    QTest::newRow("playlists updated, 19 blanks")
        << Msg::ImportResultsPlaylistsUpdated
        << QStringLiteral("Playlists updated:") + blanks(19) + QStringLiteral("%d");
    QTest::newRow("79 hyphens") << Msg::LogSeparator << QString(79, QLatin1Char('-'));
    QTest::newRow("40 hyphens") << Msg::LogResultsSeparator << QString(40, QLatin1Char('-'));
    QTest::newRow("unknown genre ends in a blank") << Msg::BrowseUnknownGenre << QStringLiteral("(Unknown Genre) ");
    QTest::newRow("unknown artist does not") << Msg::BrowseUnknownArtist << QStringLiteral("(Unknown Artist)");
    QTest::newRow("browse caption") << Msg::BrowseGenreCaption << QStringLiteral(" Genre");
    QTest::newRow("sync narration") << Msg::SyncSongsToSyncFound << QStringLiteral(" songs which must be syncronized.");
    QTest::newRow("sync log line has no blank")
        << Msg::SyncImportingInLog << QStringLiteral("Importing songs and checking playlists...");
    QTest::newRow("menu with quotes") << Msg::MenuAllFromArtist << QStringLiteral("all from Artist \"%s\"");

    // Line breaks become CR LF, also at the start, the end and before a blank.
    QTest::newRow("song line") << Msg::LogSongLine
                               << QStringLiteral(" \r\nTitle: %s,  Artist: %s,  Album: %s, File: %s");
    QTest::newRow("iTunes song line") << Msg::LogiTunesSongLine
                                      << QStringLiteral("\r\nTitle: %s,  Artist: %s,  Album: %s, iFile: %s");
    QTest::newRow("eject box")
        << Msg::EjectiPodBeforeImport
        << QStringLiteral(
               "iPod on drive %s is not set to \"Manually manage songs and playlists\".\r\n\r\nYou MUST properly eject "
               "and disconnect the iPod before continue\r\n or iTunes may delete songs!");
    QTest::newRow("refused folder")
        << Msg::CopyTargetFolderUnvalid
        << QStringLiteral("Choosen target folder: \r\n\"%s\"\r\ncontains unvalid chars, please select a valid folder.");
    QTest::newRow("import warning starts with an empty line")
        << Msg::CopyAskImportWarning
        << QStringLiteral(
               "\r\n\r\nPlease make sure that iTunes is not busy or showing a dialog before you\r\ncontinue! Don't use "
               "or quit iTunes while importing!");
    QTest::newRow("hint piece ends with a line break")
        << Msg::WelcomeHintAutoUpdate
        << crlf(
               "If your iPod is set to \"Automatically update all songs and playlists\", you must disable this in "
               "iTunes BEFORE connecting your iPod, otherwise iTunes might delete songs on your iPod that you want to "
               "transfer!\n");
    QTest::newRow("results heading") << Msg::CopyResultsHeading << QStringLiteral("\r\nCopying results:");
    QTest::newRow("no iPod")
        << Msg::NoiPodFound
        << QStringLiteral(
               "No iPod found. Please connect your iPod and try again.\r\n\r\nIn iTunes make sure the iPod options "
               "have \"Enable disk use\" checked.");

    // Word forms that look like typing errors but are the program's texts.
    QTest::newRow("unvalid") << Msg::SizeOfDatabaseUnvalid << QStringLiteral("Size of database is unvalid.");
    QTest::newRow("is to long") << Msg::NamingPathTooLong
                                << QStringLiteral("--> Created path/filename from songinfos is to long.");
    QTest::newRow("is to old") << Msg::iTunesTooOld
                               << QStringLiteral("Your version of iTunes is to old, you need version 5.0 or higher.");
    QTest::newRow("standart") << Msg::AskCopyiTunesFolder
                              << QStringLiteral(
                                     "My iTunes music folder: (Best if using iTunes with standart settings)");
    QTest::newRow("A error report")
        << Msg::ReportWillBeCreated
        << QStringLiteral(
               "A error report will be automatically created now.\r\nThis can take some time, please be patient!\r\n"
               "When it's done your e-mail client will open\r\nwith a ready made e-mail including the report.");
    QTest::newRow("does not response")
        << Msg::iTunesNotResponding
        << QStringLiteral("iTunes does not response, please make sure it's properly installed and working.");
    QTest::newRow("does not respond (busy box)")
        << Msg::iTunesBusy
        << QStringLiteral(
               "iTunes does not respond, please make sure that it is not busy or showing a dialog.\r\n\r\nPress Ok to "
               "retry.");
    QTest::newRow("occured") << Msg::InstallFailed << QStringLiteral("An error occured while installing on the iPod");
    QTest::newRow("occurred in the report box")
        << Msg::ReportFailed
        << QStringLiteral("An error occurred while creating the error report. Action will be cancelled.");
    QTest::newRow("necessaray") << Msg::ReportNoSystemData
                                << QStringLiteral("Not all necessaray system data determined.");
    QTest::newRow("Exception with colon, no dot") << Msg::CopyExceptionProgress << QStringLiteral("Exception: 1");
    QTest::newRow("Exception with colon and dot") << Msg::NamingExceptionUniqueName << QStringLiteral("Exception: 12.");

    // Real backslashes, accelerators and doubled ampersands.
    QTest::newRow("preset caption") << Msg::FolderSchemeGenreArtistAlbum << QStringLiteral("Genre\\Artist\\Album");
    QTest::newRow("fallback folder") << Msg::NamingOtherFolder << QStringLiteral("Other\\");
    QTest::newRow("example folder") << Msg::FilenamesExampleTargetFolder << QStringLiteral("X:\\Target Folder\\");
    QTest::newRow("doubled ampersand") << Msg::TabFoldersFilenames << QStringLiteral("Folders && Filenames");
    QTest::newRow("accelerator") << Msg::ButtonCancelCopy << QStringLiteral("&Cancel Copy");
    QTest::newRow("syntax label with a line break")
        << Msg::SyntaxOriginalSize << QStringLiteral("%O - Original filename\r\n%Z - Size (xx,xx MB)");
  }
  void exactTexts() {
    QFETCH(Msg, id);
    QFETCH(QString, expected);
    Catalogue c;
    c.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    QCOMPARE(c.text(id), expected);
  }

  // Every line break a caller receives is a CR LF pair; a bare LF or CR would show as a wrong break
  // in message boxes and in the CR LF log file.
  void everyLineBreakIsCrLf() {
    Catalogue c;
    c.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    for (int i = 0; i < kSlotCount; ++i) {
      const QString& t = c.text(static_cast<Msg>(i));
      for (qsizetype p = 0; p < t.size(); ++p) {
        if (t.at(p) == QLatin1Char('\n')) QVERIFY2(p > 0 && t.at(p - 1) == QLatin1Char('\r'), qPrintable(t));
        if (t.at(p) == QLatin1Char('\r')) QVERIFY2(p + 1 < t.size() && t.at(p + 1) == QLatin1Char('\n'), qPrintable(t));
      }
    }
  }

  // Every slot carries a text in the English catalogue, so there is no empty slot to read there; an
  // unloaded catalogue shows that reading a slot without a text gives an empty string.
  void slotsBeforeAndAfterLoad() {
    Catalogue c;
    for (int i = 0; i < kSlotCount; ++i) QVERIFY(c.text(static_cast<Msg>(i)).isEmpty());
    QCOMPARE(c.format(Msg::LogSongLine, {QStringLiteral("x")}), QString());
    c.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    for (int i = 0; i < kSlotCount; ++i)
      QVERIFY2(!c.text(static_cast<Msg>(i)).isEmpty(), qPrintable(QString::number(i)));
  }

  void loadingTwiceGivesTheSameTexts() {
    Catalogue c;
    c.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    QStringList first;
    for (int i = 0; i < kSlotCount; ++i) first << c.text(static_cast<Msg>(i));
    c.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    for (int i = 0; i < kSlotCount; ++i) QCOMPARE(c.text(static_cast<Msg>(i)), first.at(i));
  }

  void computedNameAndVersion_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two parts") << QStringLiteral("4.2") << QStringLiteral("Songlift 4.2");
    QTest::newRow("three parts") << QStringLiteral("4.2.1") << QStringLiteral("Songlift 4.2.1");
    QTest::newRow("no version resource") << QStringLiteral("?") << QStringLiteral("Songlift ?");
  }
  void computedNameAndVersion() {
    QFETCH(QString, version);
    QFETCH(QString, expected);
    Catalogue c;
    c.load(QStringLiteral("ENG"), QStringLiteral("0.1"));
    c.load(QStringLiteral("ENG"), version);  // a second load follows the version in effect now
    QCOMPARE(c.text(Msg::ProgramNameAndVersion), expected);
    QCOMPARE(c.text(Msg::ProgramName), QStringLiteral("Songlift"));
  }

  void formatText_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    QTest::newRow("in order") << QStringLiteral("%s  Songlift %s started.")
                              << QStringList{QStringLiteral("01.02.2024 10:00:00"), QStringLiteral("4.2")}
                              << QStringLiteral("01.02.2024 10:00:00  Songlift 4.2 started.");
    QTest::newRow("d and u") << QStringLiteral("%d of %u") << QStringList{QStringLiteral("-3"), QStringLiteral("7")}
                             << QStringLiteral("-3 of 7");
    QTest::newRow("percent sign") << QStringLiteral("%d%% done") << QStringList{QStringLiteral("50")}
                                  << QStringLiteral("50% done");
    QTest::newRow("escaped percent before s")
        << QStringLiteral("%%s %s") << QStringList{QStringLiteral("x")} << QStringLiteral("%s x");
    QTest::newRow("missing argument left as it stands")
        << QStringLiteral("Install %s on iPod, in %s ?") << QStringList{QStringLiteral("Songlift")}
        << QStringLiteral("Install Songlift on iPod, in %s ?");
    QTest::newRow("no arguments") << QStringLiteral("%s MB free on drive %s:") << QStringList{}
                                  << QStringLiteral("%s MB free on drive %s:");
    QTest::newRow("extra arguments ignored")
        << QStringLiteral("a %s") << QStringList{QStringLiteral("b"), QStringLiteral("c")} << QStringLiteral("a b");
    QTest::newRow("argument text is not expanded again")
        << QStringLiteral("%s and %s") << QStringList{QStringLiteral("%s"), QStringLiteral("b")}
        << QStringLiteral("%s and b");
    QTest::newRow("other letters and a trailing percent")
        << QStringLiteral("%A\\%U %x 100%") << QStringList{QStringLiteral("z")} << QStringLiteral("%A\\%U %x 100%");
  }
  void formatText() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QCOMPARE(::formatText(pattern, args), expected);
  }

  void formatFillsACatalogueText() {
    Catalogue c;
    c.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    QCOMPARE(c.format(Msg::BrowseAllGenres, {QStringLiteral("3")}), QStringLiteral("All (3 Genres)"));
    QCOMPARE(c.format(Msg::StatusFreeOnDrive, {QStringLiteral("1234"), QStringLiteral("/media/ipod")}),
             QStringLiteral(" 1234 MB free on drive /media/ipod: "));
  }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
