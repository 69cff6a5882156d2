/*
 * Checks the text catalogue: after load(language, version, backend) each Msg slot gives back a
 * fixed English text, with every line break as CR LF. format and the free function formatText fill
 * %s, %d and %u placeholders, and driveText names the iPod's mount point. Each test builds its own
 * Catalogue, and all but one load it before reading. The one that does not shows that unloaded
 * slots read as empty. The tables in the anonymous namespace tie the local-library build to the
 * default one: a slot either differs through a listed replacement or matches word for word. Texts
 * that still say "iTunes" or "drive" must be on one of the two exception lists.
 */
#include <QTest>
#include <algorithm>

#include "core/catalogue.h"

// Declared as metatypes so that QTest::addColumn and QFETCH can carry Msg and LibraryBackend
// values through the rows of the data tables.
Q_DECLARE_METATYPE(Msg)
Q_DECLARE_METATYPE(LibraryBackend)

namespace {

// The loops below cast every index from 0 up to this count to Msg, so they take the slots as
// running from zero without gaps, with Count just past the last one.
constexpr int kSlotCount = static_cast<int>(Msg::Count);

// Spells a run of n spaces, so an expected text shows its exact count, for example blanks(24),
// instead of a row of spaces that is hard to count.
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

// Expected texts are spelled here with CR LF, as the catalogue hands them out.
QString crlf(const char* utf8) { return QString::fromUtf8(utf8).replace(QLatin1Char('\n'), QLatin1String("\r\n")); }

// Every text the local library's build shows instead of the documented one, beside it: the slot,
// the documented text (what a build whose library is iTunes shows) and the local library's text.
struct Replacement {
  // The slot whose text differs between the two builds; the scan over the whole catalogue treats
  // any slot found here as replaced.
  Msg id;
  // The data tag of the row in localLibraryReplacements_data, written like the enumerator so a
  // failing row names its slot.
  const char* name;
  // Written with plain LF; crlf turns each one into CR LF before the comparison. The
  // ImportResultsLibraryFolder entry is empty here because the default build leaves that slot
  // without a text.
  const char* iTunes;
  // Must differ from the documented text, since the test checks that the two are unequal; an entry
  // that replaced nothing would fail there.
  const char* localLibrary;
};
// clang-format off
const Replacement kLocalLibraryReplacements[] = {
    {Msg::CaptioniTunesImport, "CaptioniTunesImport",
     "iTunes Import",
     "Library Import"},
    {Msg::AutoSyncDescription, "AutoSyncDescription",
     "The automatic synchronization process will search which songs are missing in your iTunes library and copy them to your iTunes library folder. Finally the songs will imported into iTunes and the playlists will be updated.",
     "The automatic synchronization process will search which songs are missing in your music library and copy them to the music folder of the Songlift library, %s. Finally the songs will be imported into the library and the playlists will be updated."},
    {Msg::HintCheckMissingSongs, "HintCheckMissingSongs",
     "Search which songs are missing in iTunes and checks them for copying.",
     "Search which songs are missing in your music library and check them for copying."},
    {Msg::HintCopy, "HintCopy",
     "Copy the checked songs to your Computer with the ability to import them into iTunes.",
     "Copy the checked songs to your Computer with the ability to import them into your music library."},
    {Msg::TabiTunesImport, "TabiTunesImport",
     "iTunes Import",
     "Library Import"},
    {Msg::WelcomeIntro, "WelcomeIntro",
     "With %s you can easily copy/restore your songs, videos and playlists from your iPod back to your iTunes library or to any folder on your PC. You can also restore ratings, play counts and date of last played.",
     "With %s you can easily copy/restore your songs, videos and playlists from your iPod back to your music library or to any folder on your PC. You can also restore ratings, play counts and date of last played."},
    {Msg::WelcomeHowTo, "WelcomeHowTo",
     "Switch to the \"Songlift\" tab, then to the \"Automatic synchronization\" tab. Press the \"Start synchronization\" button and let Songlift do the work! It will automatically search for missing songs and import them into iTunes. The playlists will be updated, too.",
     "Switch to the \"Songlift\" tab, then to the \"Automatic synchronization\" tab. Press the \"Start synchronization\" button and let Songlift do the work! It will automatically search for missing songs, copy them to the music folder of the Songlift library (%s) and import them into the library. The playlists will be updated, too."},
    {Msg::RadioGroupiTunesImport, "RadioGroupiTunesImport",
     "iTunes import",
     "Library import"},
    {Msg::ImportingUserDataInfo, "ImportingUserDataInfo",
     "When importing songs in iTunes by default your Ratings, Play Counts and Date Last Played will be imported, too. Deactivate the checkboxes if you don't want to update the songs in your library with this information.",
     "When importing songs into your music library by default your Ratings, Play Counts and Date Last Played will be imported, too. Deactivate the checkboxes if you don't want to update the songs in your library with this information."},
    {Msg::PlaylistPrefixInfo, "PlaylistPrefixInfo",
     "When transfering playlists to iTunes, by default the name of a playlist will be created like the original from the iPod. If a playlist already exists in iTunes with the same name the copied songs will be added to that playlist. If you don't want to mix up playlists from your iPod with playlist in your library you can use a prefix here. The prefix (if any) will be inserted in front of the original playlist name. So if you have a playlist named \"Best of Glasswing\" and use the prefix \"My iPod\" the playlist will be transferred as \"My iPod Best of Glasswing\".",
     "When transfering playlists to your music library, by default the name of a playlist will be created like the original from the iPod. If a playlist already exists in the library with the same name the copied songs will be added to that playlist. If you don't want to mix up playlists from your iPod with playlist in your library you can use a prefix here. The prefix (if any) will be inserted in front of the original playlist name. So if you have a playlist named \"Best of Glasswing\" and use the prefix \"My iPod\" the playlist will be transferred as \"My iPod Best of Glasswing\"."},
    {Msg::TargetFolderInfoDefault, "TargetFolderInfoDefault",
     "By default the iTunes music folder is used as target folder when copying, this is fine if you use iTunes with it's default settings.\n\n",
     "By default the music folder of the Songlift library is used as target folder when copying, the folder into which the automatic synchronization copies too.\n\n"},
    {Msg::TargetFolderInfoManual, "TargetFolderInfoManual",
     "But if you don't use the iTunes music folder and manually manage your library you could set your custom target folder here for quickly access when start copying.\n",
     "But if you keep your music in a folder of your own you could set your custom target folder here for quickly access when start copying.\n"},
    {Msg::LogStartedScanning, "LogStartedScanning",
     "%s  Started scanning iPod on drive %s:",
     "%s  Started scanning the iPod %s"},
    {Msg::InstallNotEnoughSpace, "InstallNotEnoughSpace",
     "Not enough disk space on drive %s: available.",
     "Not enough disk space available on %s."},
    {Msg::StatusFreeOnDrive, "StatusFreeOnDrive",
     " %s MB free on drive %s: ",
     " %s MB free on %s "},
    {Msg::SynciPodFoundAsDrive, "SynciPodFoundAsDrive",
     " iPod found as drive ",
     " iPod found: "},
    {Msg::SyncScanningForSongs, "SyncScanningForSongs",
     " Scanning for songs on iPod ",
     " Scanning for songs on the iPod "},
    {Msg::SyncDriveColon, "SyncDriveColon",
     ":",
     "."},
    {Msg::ReportiPodFoundAsDrive, "ReportiPodFoundAsDrive",
     "iPod found as drive %s:",
     "iPod found: %s"},
    {Msg::ImportCancelledByUserBeforeStart, "ImportCancelledByUserBeforeStart",
     "Import in iTunes cancelled by User.",
     "Import cancelled by User."},
    {Msg::StatusImportingFiles, "StatusImportingFiles",
     "Please wait, importing files in iTunes...",
     "Please wait, importing files into your music library..."},
    {Msg::StatusImportingPlaylist, "StatusImportingPlaylist",
     "Please wait, importing playlist \"%s\" in iTunes...",
     "Please wait, importing playlist \"%s\" into your music library..."},
    {Msg::StatusLoadingSongData, "StatusLoadingSongData",
     "Please wait, loading song data from iTunes...",
     "Please wait, loading song data from your music library..."},
    {Msg::StatusLoadingObjectData, "StatusLoadingObjectData",
     "Please wait, loading object data from iTunes.",
     "Please wait, loading track data from your music library."},
    {Msg::StatusCopyingToiTunesFolder, "StatusCopyingToiTunesFolder",
     "Please wait, copying songs to your iTunes music folder.",
     "Please wait, copying songs to the music folder of the Songlift library."},
    {Msg::FilenamesUseDefaultSettings, "FilenamesUseDefaultSettings",
     "Use default settings, these are fine if you use iTunes with it's default settings. Folders && filenames will be generated as iTunes does.",
     "Use default settings, folders && filenames will be generated as iTunes does, a layout that other players know too."},
    {Msg::AskCopyiTunesFolder, "AskCopyiTunesFolder",
     "My iTunes music folder: (Best if using iTunes with standart settings)",
     "Music folder of the Songlift library: (Best if the songs shall go into your music library)"},
    {Msg::CopyAskImport, "CopyAskImport",
     "Would you like to import the copied songs and playlists into iTunes ?\nYour Ratings, Play Counts and Date Last Played will also be preserved then.",
     "Would you like to import the copied songs and playlists into your music library ?\nYour Ratings, Play Counts and Date Last Played will also be preserved then."},
    {Msg::CopyAskImportWarning, "CopyAskImportWarning",
     "\n\nPlease make sure that iTunes is not busy or showing a dialog before you\ncontinue! Don't use or quit iTunes while importing!",
     "\n\nThe songs stay where they were copied; the library lists them for your players."},
    {Msg::LogStartedImport, "LogStartedImport",
     "%s  Started import in iTunes",
     "%s  Started import into the Songlift library"},
    {Msg::CopyImportSkipped, "CopyImportSkipped",
     "Import in iTunes skipped.",
     "Import into the music library skipped."},
    {Msg::ImportResultsHeading, "ImportResultsHeading",
     "\niTunes import results:",
     "\nLibrary import results:"},
    {Msg::ImportResultsSongsImported, "ImportResultsSongsImported",
     "Songs imported in iTunes:      %d",
     "Songs imported in library:           %d"},
    {Msg::ImportResultsSongsUpdated, "ImportResultsSongsUpdated",
     "Songs updated in iTunes:       %d",
     "Songs updated in library:            %d"},
    {Msg::ImportResultsPlaylistsCreated, "ImportResultsPlaylistsCreated",
     "Playlists created:                    %d",
     "Playlists created:                   %d"},
    {Msg::ImportResultsLibraryFolder, "ImportResultsLibraryFolder",
     "",
     "Songlift library:                    %s"},
    {Msg::iTunesTooOld, "iTunesTooOld",
     "Your version of iTunes is to old, you need version 5.0 or higher.",
     "Your Songlift library is of a newer kind than this Songlift can use."},
    {Msg::iTunesBusy, "iTunesBusy",
     "iTunes does not respond, please make sure that it is not busy or showing a dialog.\n\nPress Ok to retry.",
     "The Songlift library cannot be opened, please make sure that its folder in your music folder can be written.\n\nPress Ok to retry."},
    {Msg::iTunesNotResponding, "iTunesNotResponding",
     "iTunes does not response, please make sure it's properly installed and working.",
     "The Songlift library could not be opened, please make sure that its folder in your music folder can be written."},
    {Msg::iTunesStarted, "iTunesStarted",
     "iTunes %s started.",
     "Music library %s opened."},
    {Msg::iTunesNoPlaylistData, "iTunesNoPlaylistData",
     "iTunes error, no data for playlist ",
     "Library error, no data for playlist "},
    {Msg::ImportRefused, "ImportRefused",
     "iTunes refuses importing the song.",
     "The library refuses importing the song."},
    {Msg::ImportNoLocation, "ImportNoLocation",
     "iTunes can't give the location for the song.",
     "The library can't give the location for the song."},
    {Msg::ImportCannotSetUserData, "ImportCannotSetUserData",
     "iTunes can't update the song information.",
     "The library can't update the song information."},
    {Msg::ImportCannotCreatePlaylist, "ImportCannotCreatePlaylist",
     "iTunes could not create the playlist \"%s\".\nPlaylist will be skipped.",
     "The library could not create the playlist \"%s\".\nPlaylist will be skipped."},
    {Msg::ImportRefusedInPlaylist, "ImportRefusedInPlaylist",
     "iTunes refuses importing the song in playlist %s.",
     "The library refuses importing the song in playlist %s."},
    {Msg::ImportFinished, "ImportFinished",
     "Finished song importing in iTunes.",
     "Finished song importing into your music library."},
    {Msg::SyncScanningForObjects, "SyncScanningForObjects",
     " Scanning for objects in iTunes.",
     " Scanning for tracks in your music library."},
    {Msg::SyncObjectsIniTunesFound, "SyncObjectsIniTunesFound",
     " objects in iTunes.",
     " tracks in your music library."},
    {Msg::SyncCopyingMissingSongs, "SyncCopyingMissingSongs",
     " Copying the missing songs to your iTunes music folder.",
     " Copying the missing songs to the music folder of the Songlift library."},
    {Msg::SyncSongsUpdated, "SyncSongsUpdated",
     " Updated the play counts, ratings and last-played dates of %d songs in iTunes.",
     " Updated the play counts, ratings and last-played dates of %d songs in your music library."},
    {Msg::InstallExePath, "InstallExePath",
     " %sSonglift.exe",
     " %s%s"},
    {Msg::CheckMissingFound, "CheckMissingFound",
     "%d songs are missing in iTunes, they are checked for copying now.",
     "%d songs are missing in your music library, they are checked for copying now."},
    {Msg::CheckMissingNone, "CheckMissingNone",
     "No songs are missing in iTunes.",
     "No songs are missing in your music library."},
};
// clang-format on

// The texts of the local library's build that may still say "iTunes": they speak of the real iTunes
// (on another computer, or the one that made the iPod's layout and folder), not of the library.
const Msg kAboutTheRealiTunes[] = {
    Msg::WelcomeHintAutoUpdate,        // iTunes on another computer may wipe an iPod
    Msg::WelcomeHintHowToDisable,      // how to switch that off there
    Msg::NoiPodFound,                  // iTunes' "Enable disk use" option of the iPod
    Msg::AutoUpdateEnabled,            // the eject question, asked only where the library is iTunes
    Msg::EjectiPodBeforeImport,        //   "
    Msg::FilenameSchemeiTunesDefault,  // the layout of folders and names iTunes made known
    Msg::FilenamesUseDefaultSettings,  //   "
    Msg::ReportNoiTunesFolder,         // the iPod's own folder iPod_Control/iTunes
};
// The eject step names the iPod by its root; it is never reached with the local library.
const Msg kEjectStepDriveTexts[] = {Msg::EjectiPodBeforeImport, Msg::iPodMountedReadOnly};

// Linear search over a plain array, given as begin and end pointers; the lists are short, so order
// does not matter.
bool listed(const Msg* begin, const Msg* end, Msg id) { return std::find(begin, end, id) != end; }

}  // namespace

// Data-driven QTest suite: each slot with a _data partner runs once per row of that table, and
// QFETCH pulls the row's columns by name.
class TestCatalogue : public QObject {
  Q_OBJECT

 private slots:
  // Rows that pin a slot's text character for character after a two-argument load, which gives the
  // LibraryBackend::iTunes texts (shown by the backend check further down).
  void exactTexts_data() {
    QTest::addColumn<Msg>("id");
    QTest::addColumn<QString>("expected");

    // Leading blanks, runs of blanks and inner quotation marks.
    QTest::newRow("idle status") << Msg::StatusPressScaniPod << QStringLiteral("  Press \"Scan iPod\"");
    // Leading and trailing blanks are part of the text; for example, format turns this into " 1234
    // MB free on drive /media/ipod: ".
    QTest::newRow("free space") << Msg::StatusFreeOnDrive << QStringLiteral(" %s MB free on drive %s: ");
    // The expected string is the first part, then exactly 47 spaces, then the checked-to-copy
    // part.
    QTest::newRow("totals, 47 blanks") << Msg::StatusTotals
                                       << QStringLiteral(" Total %d Songs (%s MB)") + blanks(47) +
                                              QStringLiteral("%d Songs (%s MB) checked to copy.");
    QTest::newRow("copy progress") << Msg::StatusCopyProgress
                                   << QStringLiteral("  Copy Song Nr. %d from %d  (%s MB from %s MB) -->   %s");
    // The results lines differ in padding: 24 blanks after "Songs copied:", 19 after "Songs with
    // errors:".
    QTest::newRow("songs copied, 24 blanks")
        << Msg::CopyResultsSongsCopied << QStringLiteral("Songs copied:") + blanks(24) + QStringLiteral("%d");
    QTest::newRow("songs with errors, 19 blanks")
        << Msg::CopyResultsSongsWithErrors << QStringLiteral("Songs with errors:") + blanks(19) + QStringLiteral("%d");
    // Only 6 blanks in the default build; the local library's version of this slot, in the
    // replacement table, pads more.
    QTest::newRow("songs imported, 6 blanks")
        << Msg::ImportResultsSongsImported
        << QStringLiteral("Songs imported in iTunes:") + blanks(6) + QStringLiteral("%d");
    // Padding of 20 here but 19 in the local library's text of the same slot, so each build keeps
    // its own spacing.
    QTest::newRow("playlists created, 20 blanks")
        << Msg::ImportResultsPlaylistsCreated
        << QStringLiteral("Playlists created:") + blanks(20) + QStringLiteral("%d");
    // Not in the replacement table, so both builds must give this same text with 19 blanks.
    QTest::newRow("playlists updated, 19 blanks")
        << Msg::ImportResultsPlaylistsUpdated
        << QStringLiteral("Playlists updated:") + blanks(19) + QStringLiteral("%d");
    // The two separators differ only in length, 79 against 40 hyphens, so each length is checked.
    QTest::newRow("79 hyphens") << Msg::LogSeparator << QString(79, QLatin1Char('-'));
    QTest::newRow("40 hyphens") << Msg::LogResultsSeparator << QString(40, QLatin1Char('-'));
    // One trailing blank separates these two otherwise alike browse texts; a trim in the catalogue
    // would break the genre row.
    QTest::newRow("unknown genre ends in a blank") << Msg::BrowseUnknownGenre << QStringLiteral("(Unknown Genre) ");
    QTest::newRow("unknown artist does not") << Msg::BrowseUnknownArtist << QStringLiteral("(Unknown Artist)");
    QTest::newRow("browse caption") << Msg::BrowseGenreCaption << QStringLiteral(" Genre");
    // The word form is the program's own and is compared as it stands.
    QTest::newRow("sync narration") << Msg::SyncSongsToSyncFound << QStringLiteral(" songs which must be syncronized.");
    // Unlike most sync narration texts, this one has no leading blank.
    QTest::newRow("sync log line has no blank")
        << Msg::SyncImportingInLog << QStringLiteral("Importing songs and checking playlists...");
    QTest::newRow("menu with quotes") << Msg::MenuAllFromArtist << QStringLiteral("all from Artist \"%s\"");

    // Line breaks become CR LF, also at the start, the end and before a blank.
    QTest::newRow("song line") << Msg::LogSongLine
                               << QStringLiteral(" \r\nTitle: %s,  Artist: %s,  Album: %s, File: %s");
    // The break comes first, with nothing before it, so the CR LF conversion also has to work at
    // index 0.
    QTest::newRow("iTunes song line") << Msg::LogiTunesSongLine
                                      << QStringLiteral("\r\nTitle: %s,  Artist: %s,  Album: %s, iFile: %s");
    // Blank lines become two CR LF pairs in a row, and the last break is followed by a blank.
    QTest::newRow("eject box")
        << Msg::EjectiPodBeforeImport
        << QStringLiteral(
               "iPod on drive %s is not set to \"Manually manage songs and playlists\".\r\n\r\nYou MUST properly eject "
               "and disconnect the iPod before continue\r\n or iTunes may delete songs!");
    // A break on each side of the quoted path placeholder.
    QTest::newRow("refused folder")
        << Msg::CopyTargetFolderUnvalid
        << QStringLiteral("Choosen target folder: \r\n\"%s\"\r\ncontains unvalid chars, please select a valid folder.");
    // The text starts with two breaks, so it can be appended after another message and leave an
    // empty line between them.
    QTest::newRow("import warning starts with an empty line")
        << Msg::CopyAskImportWarning
        << QStringLiteral(
               "\r\n\r\nPlease make sure that iTunes is not busy or showing a dialog before you\r\ncontinue! Don't use "
               "or quit iTunes while importing!");
    // Spelled with crlf because the text is long; its final LF also becomes CR LF, so the piece
    // ends with a break when joined to the next one.
    QTest::newRow("hint piece ends with a line break")
        << Msg::WelcomeHintAutoUpdate
        << crlf(
               "If your iPod is set to \"Automatically update all songs and playlists\", you must disable this in "
               "iTunes BEFORE connecting your iPod, otherwise iTunes might delete songs on your iPod that you want to "
               "transfer!\n");
    // Starts with a break, so the heading lands on a fresh line of the log.
    QTest::newRow("results heading") << Msg::CopyResultsHeading << QStringLiteral("\r\nCopying results:");
    // The inner quotes and the blank line both have to survive loading.
    QTest::newRow("no iPod")
        << Msg::NoiPodFound
        << QStringLiteral(
               "No iPod found. Please connect your iPod and try again.\r\n\r\nIn iTunes make sure the iPod options "
               "have \"Enable disk use\" checked.");

    // Word forms that look like typing errors but are the program's texts.
    QTest::newRow("unvalid") << Msg::SizeOfDatabaseUnvalid << QStringLiteral("Size of database is unvalid.");
    // These rows keep the catalogue's exact word forms, even where the row name looks like a
    // misspelling; changing the text breaks the row.
    QTest::newRow("is to long") << Msg::NamingPathTooLong
                                << QStringLiteral("--> Created path/filename from songinfos is to long.");
    // The same slot is replaced in the local-library build, so this row checks only the default
    // text.
    QTest::newRow("is to old") << Msg::iTunesTooOld
                               << QStringLiteral("Your version of iTunes is to old, you need version 5.0 or higher.");
    // Also listed as replaced, so this compares only the default-build text.
    QTest::newRow("standart") << Msg::AskCopyiTunesFolder
                              << QStringLiteral(
                                     "My iTunes music folder: (Best if using iTunes with standart settings)");
    // Three CR LF breaks inside one text; the last one is not at the end.
    QTest::newRow("A error report")
        << Msg::ReportWillBeCreated
        << QStringLiteral(
               "A error report will be automatically created now.\r\nThis can take some time, please be patient!\r\n"
               "When it's done your e-mail client will open\r\nwith a ready made e-mail including the report.");
    // Two slots with near-alike wording ("response" and "respond") are each pinned, so neither is
    // taken for the other.
    QTest::newRow("does not response")
        << Msg::iTunesNotResponding
        << QStringLiteral("iTunes does not response, please make sure it's properly installed and working.");
    QTest::newRow("does not respond (busy box)")
        << Msg::iTunesBusy
        << QStringLiteral(
               "iTunes does not respond, please make sure that it is not busy or showing a dialog.\r\n\r\nPress Ok to "
               "retry.");
    // "occured" and "occurred" both appear in different slots and must stay as they are.
    QTest::newRow("occured") << Msg::InstallFailed << QStringLiteral("An error occured while installing on the iPod");
    QTest::newRow("occurred in the report box")
        << Msg::ReportFailed
        << QStringLiteral("An error occurred while creating the error report. Action will be cancelled.");
    QTest::newRow("necessaray") << Msg::ReportNoSystemData
                                << QStringLiteral("Not all necessaray system data determined.");
    // Two exception texts differ only in a trailing dot and the number.
    QTest::newRow("Exception with colon, no dot") << Msg::CopyExceptionProgress << QStringLiteral("Exception: 1");
    QTest::newRow("Exception with colon and dot") << Msg::NamingExceptionUniqueName << QStringLiteral("Exception: 12.");

    // Real backslashes, accelerators and doubled ampersands.
    QTest::newRow("preset caption") << Msg::FolderSchemeGenreArtistAlbum << QStringLiteral("Genre\\Artist\\Album");
    QTest::newRow("fallback folder") << Msg::NamingOtherFolder << QStringLiteral("Other\\");
    // The sample target folder keeps its drive-letter form X:\Target Folder\.
    QTest::newRow("example folder") << Msg::FilenamesExampleTargetFolder << QStringLiteral("X:\\Target Folder\\");
    // The catalogue keeps the doubled ampersand and the single accelerator ampersand as they
    // stand; it does not resolve them.
    QTest::newRow("doubled ampersand") << Msg::TabFoldersFilenames << QStringLiteral("Folders && Filenames");
    // A single & before C, which a Qt button uses as its accelerator marker.
    QTest::newRow("accelerator") << Msg::ButtonCancelCopy << QStringLiteral("&Cancel Copy");
    // The %O and %Z here are naming-syntax labels, not placeholders, and sit on two lines split by
    // CR LF.
    QTest::newRow("syntax label with a line break")
        << Msg::SyntaxOriginalSize << QStringLiteral("%O - Original filename\r\n%Z - Size (xx,xx MB)");
  }
  // A fresh Catalogue for each row, so no text left by an earlier row can show through.
  void exactTexts() {
    QFETCH(Msg, id);
    QFETCH(QString, expected);
    Catalogue c;
    // Two-argument load: language code and program version; the backend is left to its default.
    c.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    QCOMPARE(c.text(id), expected);
  }

  // Every line break a caller receives is a CR LF pair; a bare LF or CR would show as a wrong break
  // in message boxes and in the CR LF log file.
  void everyLineBreakIsCrLf_data() {
    QTest::addColumn<LibraryBackend>("backend");
    QTest::newRow("iTunes") << LibraryBackend::iTunes;
    QTest::newRow("local library") << LibraryBackend::LocalLibrary;
  }
  // Runs once per backend row, so the replaced texts of the local-library build are checked too.
  void everyLineBreakIsCrLf() {
    QFETCH(LibraryBackend, backend);
    Catalogue c;
    c.load(QStringLiteral("ENG"), QStringLiteral("4.2"), backend);
    // Visits every slot by its index, including slots that hold no text, which then simply have no
    // characters to check.
    for (int i = 0; i < kSlotCount; ++i) {
      const QString& t = c.text(static_cast<Msg>(i));
      for (qsizetype p = 0; p < t.size(); ++p) {
        // An LF must have a CR right before it; p > 0 keeps at(p - 1) inside the string, and an LF
        // at index 0 fails. qPrintable puts the whole text in the failure message.
        if (t.at(p) == QLatin1Char('\n')) QVERIFY2(p > 0 && t.at(p - 1) == QLatin1Char('\r'), qPrintable(t));
        // A CR must be followed by an LF; the bound p + 1 < size makes a CR as the last character
        // fail instead of reading past the end.
        if (t.at(p) == QLatin1Char('\r')) QVERIFY2(p + 1 < t.size() && t.at(p + 1) == QLatin1Char('\n'), qPrintable(t));
      }
    }
  }

  // An unloaded catalogue shows that reading a slot without a text gives an empty string; loaded,
  // every slot but one carries a text.
  void slotsBeforeAndAfterLoad() {
    // Before load, every slot reads as an empty string.
    Catalogue c;
    for (int i = 0; i < kSlotCount; ++i) QVERIFY(c.text(static_cast<Msg>(i)).isEmpty());
    // format on an unloaded slot gives an empty result even when an argument is passed, because
    // there is no pattern to fill.
    QCOMPARE(c.format(Msg::LogSongLine, {QStringLiteral("x")}), QString());
    // After loading, the check flips: the loop demands a text in every slot except
    // ImportResultsLibraryFolder, which is empty in the default build.
    c.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    // The one slot without a text for iTunes: its results block has no line for the library's folder.
    for (int i = 0; i < kSlotCount; ++i)
      QVERIFY2(c.text(static_cast<Msg>(i)).isEmpty() == (static_cast<Msg>(i) == Msg::ImportResultsLibraryFolder),
               qPrintable(QString::number(i)));
  }

  // Loading a second time must neither stack texts onto the first load nor drop any; each slot is
  // compared with its first value.
  void loadingTwiceGivesTheSameTexts() {
    Catalogue c;
    c.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    QStringList first;
    // The list is filled in slot order, so first.at(i) is the text of slot i.
    for (int i = 0; i < kSlotCount; ++i) first << c.text(static_cast<Msg>(i));
    c.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    for (int i = 0; i < kSlotCount; ++i) QCOMPARE(c.text(static_cast<Msg>(i)), first.at(i));
  }

  // ProgramNameAndVersion is built from the version passed to load, not stored as a fixed text.
  void computedNameAndVersion_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two parts") << QStringLiteral("4.2") << QStringLiteral("Songlift 4.2");
    QTest::newRow("three parts") << QStringLiteral("4.2.1") << QStringLiteral("Songlift 4.2.1");
    // Whatever version string is passed is used as it stands; "?" gives the name, a blank and "?".
    QTest::newRow("no version resource") << QStringLiteral("?") << QStringLiteral("Songlift ?");
  }
  void computedNameAndVersion() {
    QFETCH(QString, version);
    QFETCH(QString, expected);
    Catalogue c;
    // The first load uses a different version, so the check proves that the second load replaces
    // the built text; a version kept from the first load would fail.
    c.load(QStringLiteral("ENG"), QStringLiteral("0.1"));
    c.load(QStringLiteral("ENG"), version);  // a second load follows the version in effect now
    // For example, "4.2.1" gives the program name, one blank, then "4.2.1".
    QCOMPARE(c.text(Msg::ProgramNameAndVersion), expected);
    // The bare name does not depend on the version.
    QCOMPARE(c.text(Msg::ProgramName), QStringLiteral("Songlift"));
  }

  // Rules for the free function formatText, traced row by row: each %s, %d or %u takes the next
  // argument; %% gives one %.
  void formatText_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    QTest::newRow("in order") << QStringLiteral("%s  Songlift %s started.")
                              << QStringList{QStringLiteral("01.02.2024 10:00:00"), QStringLiteral("4.2")}
                              << QStringLiteral("01.02.2024 10:00:00  Songlift 4.2 started.");
    // %d and %u only mark a place: the argument text goes in unchanged, so "-3" stays signed and
    // nothing is parsed as a number.
    QTest::newRow("d and u") << QStringLiteral("%d of %u") << QStringList{QStringLiteral("-3"), QStringLiteral("7")}
                             << QStringLiteral("-3 of 7");
    // "%d%%" with {"50"} turns into "50" and then a single %, giving "50% done".
    QTest::newRow("percent sign") << QStringLiteral("%d%% done") << QStringList{QStringLiteral("50")}
                                  << QStringLiteral("50% done");
    // %% is read first, so "%%s" turns into a literal "%s" that uses no argument; the real %s then
    // takes "x".
    QTest::newRow("escaped percent before s")
        << QStringLiteral("%%s %s") << QStringList{QStringLiteral("x")} << QStringLiteral("%s x");
    // Placeholders with no argument left stay in the text as they are, not emptied.
    QTest::newRow("missing argument left as it stands")
        << QStringLiteral("Install %s on iPod, in %s ?") << QStringList{QStringLiteral("Songlift")}
        << QStringLiteral("Install Songlift on iPod, in %s ?");
    QTest::newRow("no arguments") << QStringLiteral("%s MB free on drive %s:") << QStringList{}
                                  << QStringLiteral("%s MB free on drive %s:");
    // Arguments beyond the placeholders are dropped without error.
    QTest::newRow("extra arguments ignored")
        << QStringLiteral("a %s") << QStringList{QStringLiteral("b"), QStringLiteral("c")} << QStringLiteral("a b");
    // The first argument is itself "%s", yet it is not filled again: only the pattern is scanned,
    // so the second placeholder gets "b".
    QTest::newRow("argument text is not expanded again")
        << QStringLiteral("%s and %s") << QStringList{QStringLiteral("%s"), QStringLiteral("b")}
        << QStringLiteral("%s and b");
    // A % before any letter other than s, d or u, and a % at the very end, are copied through
    // unchanged.
    QTest::newRow("other letters and a trailing percent")
        << QStringLiteral("%A\\%U %x 100%") << QStringList{QStringLiteral("z")} << QStringLiteral("%A\\%U %x 100%");
  }
  void formatText() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    // The :: reaches the free function; inside the class, the name formatText alone would mean
    // this test slot.
    QCOMPARE(::formatText(pattern, args), expected);
  }

  // One row per entry of kLocalLibraryReplacements, so adding an entry adds a test.
  void localLibraryReplacements_data() {
    QTest::addColumn<Msg>("id");
    QTest::addColumn<QString>("iTunes");
    QTest::addColumn<QString>("localLibrary");
    for (const Replacement& r : kLocalLibraryReplacements)
      QTest::newRow(r.name) << r.id << crlf(r.iTunes) << crlf(r.localLibrary);
  }
  void localLibraryReplacements() {
    QFETCH(Msg, id);
    QFETCH(QString, iTunes);
    QFETCH(QString, localLibrary);
    // Loaded with the backend named explicitly, unlike the scan below, which relies on the
    // default.
    Catalogue documented;
    documented.load(QStringLiteral("ENG"), QStringLiteral("4.2"), LibraryBackend::iTunes);
    Catalogue local;
    local.load(QStringLiteral("ENG"), QStringLiteral("4.2"), LibraryBackend::LocalLibrary);
    QCOMPARE(documented.text(id), iTunes);
    QCOMPARE(local.text(id), localLibrary);
    // Keeps the table honest: an entry whose two texts match would claim a replacement that does
    // not exist.
    QVERIFY(iTunes != localLibrary);
  }

  // Over the whole catalogue: a slot the table does not list is the same for both libraries, so the
  // table names every replaced text; no text of the local library's build names iTunes as its
  // library or a drive, except those about the real iTunes and the eject step that only iTunes needs.
  void localLibraryCatalogueNamesNoiTunesLibrary() {
    Catalogue documented;
    // Two-argument load, so the next check also pins the default backend as
    // LibraryBackend::iTunes.
    documented.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    Catalogue local;
    local.load(QStringLiteral("ENG"), QStringLiteral("4.2"), LibraryBackend::LocalLibrary);
    QCOMPARE(documented.libraryBackend(), LibraryBackend::iTunes);
    QCOMPARE(local.libraryBackend(), LibraryBackend::LocalLibrary);
    // Works through every slot of the local-library build and runs all four checks on each one.
    for (int i = 0; i < kSlotCount; ++i) {
      const Msg id = static_cast<Msg>(i);
      const QString& text = local.text(id);
      // A slot counts as replaced when any table entry has its id.
      const bool replaced = std::any_of(std::begin(kLocalLibraryReplacements), std::end(kLocalLibraryReplacements),
                                        [id](const Replacement& r) { return r.id == id; });
      // Any slot the table leaves out must equal the default text, so a replaced text missing from
      // the table fails here.
      if (!replaced) QVERIFY2(text == documented.text(id), qPrintable(text));
      // Unlike the default build, the local-library build has no empty slot:
      // ImportResultsLibraryFolder carries the library's folder.
      QVERIFY2(!text.isEmpty(), qPrintable(QString::number(i)));
      // Any mention of "iTunes", in any case, is allowed only on the list of texts about the real
      // iTunes, so replaced and unreplaced texts are both covered.
      if (text.contains(QLatin1String("iTunes"), Qt::CaseInsensitive))
        QVERIFY2(listed(std::begin(kAboutTheRealiTunes), std::end(kAboutTheRealiTunes), id), qPrintable(text));
      // "drive" in any case is allowed only in the eject-step texts; the local-library texts name
      // the iPod by driveText instead.
      if (text.contains(QLatin1String("drive"), Qt::CaseInsensitive))
        QVERIFY2(listed(std::begin(kEjectStepDriveTexts), std::end(kEjectStepDriveTexts), id), qPrintable(text));
    }
  }

  // driveText depends on the backend and on whether the iPod has a volume label.
  void driveText_data() {
    QTest::addColumn<LibraryBackend>("backend");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    // With LibraryBackend::iTunes the label is ignored and only the mount point comes back.
    QTest::newRow("iTunes: the root alone")
        << LibraryBackend::iTunes << QStringLiteral("MY IPOD") << QStringLiteral("/media/MYIPOD");
    // The local library gives the label, a blank and the mount point in brackets.
    QTest::newRow("local: label and mount point")
        << LibraryBackend::LocalLibrary << QStringLiteral("MY IPOD") << QStringLiteral("MY IPOD (/media/MYIPOD)");
    // With an empty label, the local library falls back to the bare mount point, without brackets.
    QTest::newRow("local: no label") << LibraryBackend::LocalLibrary << QString() << QStringLiteral("/media/MYIPOD");
  }
  void driveText() {
    QFETCH(LibraryBackend, backend);
    QFETCH(QString, label);
    QFETCH(QString, expected);
    Catalogue c;
    c.load(QStringLiteral("ENG"), QStringLiteral("4.2"), backend);
    // The mount point is the same in every row, so only the backend and the label decide the
    // result.
    QCOMPARE(c.driveText(QStringLiteral("/media/MYIPOD"), label), expected);
  }

  // format reads the slot's loaded text and fills it by the same rules as formatText.
  void formatFillsACatalogueText() {
    Catalogue c;
    c.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    QCOMPARE(c.format(Msg::BrowseAllGenres, {QStringLiteral("3")}), QStringLiteral("All (3 Genres)"));
    // The pattern " %s MB free on drive %s: " takes "1234" and then the mount point in order, with
    // both edge blanks kept.
    QCOMPARE(c.format(Msg::StatusFreeOnDrive, {QStringLiteral("1234"), QStringLiteral("/media/ipod")}),
             QStringLiteral(" 1234 MB free on drive /media/ipod: "));
  }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication and runs every private slot; the moc include is
// needed because a Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
