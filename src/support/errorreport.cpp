/*
 * Builds the error report archive on the desktop and hands it to the mail program.
 * BuildErrorReport refuses re-entry through building_ and writes a system information file and a
 * listing of the iPod drive next to the archive. buildArchive then packs those, the settings, the
 * library files, two iPod folders and the log; the two helper files are removed afterwards and the
 * archive stays. The long steps call keepGoing, which pumps the window's events at most every 50
 * ms, so a click on the button can reach cancel() while the build runs. ReportAttachFiles serves
 * the crash reporter, ElPopupButton_SendErrorReportClick the button.
 */
#include "support/errorreport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "copy/musicfolder.h"
#include "core/appinfo.h"
#include "core/catalogue.h"
#include "core/datetimetext.h"
#include "core/log.h"
#include "core/songliftstate.h"
#include "ipod/ipodscan.h"
#include "itunes/locallibrary.h"
#include "itunes/localmirror.h"
#include "platform/atomicfile.h"
#include "platform/nolinkfiles.h"
#include "platform/prompter.h"
#include "platform/volumelister.h"
#include "support/dirlisting.h"
#include "support/reportarchive.h"
#include "support/systeminforeport.h"

namespace {
const QLatin1String kLineBreak("\r\n");
const QLatin1String kAllFiles("*.*");
// iTunes' library files, in the order they go into the archive.
const char* const kiTunesFiles[] = {"iTunes Library.itl", "iTunes Music Library.xml", "iTunes Library Extras.itdb",
                                    "iTunes Library Genius.itdb"};
const QLatin1String kiPodDeviceFolder("iPod_Control/Device");
const QLatin1String kiPodiTunesFolder("iPod_Control/iTunes");

QString withSlash(QString folder) {
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}
}  // namespace

// Empty for an empty folder, so nothing is looked for; otherwise the four names in archive order,
// e.g. "/home/u/Music/iTunes" gives "/home/u/Music/iTunes/iTunes Library.itl" first.
QStringList ErrorReportPlaces::iTunesLibraryFiles(const QString& iTunesFolder) {
  QStringList files;
  if (iTunesFolder.isEmpty()) return files;
  for (const char* name : kiTunesFiles) files << withSlash(iTunesFolder) + QLatin1String(name);
  return files;
}

// The desktop is always filled in; with no music folder libraryFiles stays empty. For iTunes the
// files are looked for in the "iTunes" folder under the music folder.
ErrorReportPlaces ErrorReportPlaces::forThisUser(LibraryBackend backend) {
  const QString music = GetMyMusicFolder();
  ErrorReportPlaces places{QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), {}};
  if (music.isEmpty()) return places;
  if (backend == LibraryBackend::LocalLibrary) {
    // The library's file for other players tells what the library holds; the store itself holds
    // the user's whole library and stays at home.
    places.libraryFiles << localLibraryFolder(music) + QLatin1Char('/') + QLatin1String(kLibraryMirrorName);
  } else {
    places.libraryFiles = iTunesLibraryFiles(withSlash(music) + QStringLiteral("iTunes/"));
  }
  return places;
}

ErrorReport::ErrorReport(const AppInfo& info, SongliftState& state, const Catalogue& catalogue, Log& log,
                         Prompter& prompter, const VolumeLister& volumes, ErrorReportPlaces places, MailDraft mail,
                         ErrorReportView& view)
    : info_(info),
      state_(state),
      catalogue_(catalogue),
      log_(log),
      prompter_(prompter),
      volumes_(volumes),
      places_(std::move(places)),
      mail_(std::move(mail)),
      view_(view) {}

void ErrorReport::appendWillBeCreated() {
  log_.AppendLog(QString());
  log_.AppendLog(catalogue_.text(Msg::ReportWillBeCreated));
  log_.AppendLog(QString());
}

void ErrorReport::ElPopupButton_SendErrorReportClick() {
  // While a report is on its way the button cancels it.
  if (building_) {
    cancel();
    return;
  }
  const Catalogue& c = catalogue_;
  appendWillBeCreated();
  view_.showLogPage();
  // Without a selected iPod one is searched for first; when none is found the click ends after
  // that warning, before anything is built.
  if (!state_.iPodSelected() && !EnsureiPodForReport()) return;
  const QString archive = BuildErrorReport();
  // The user stopped it; the log says so, and there is nothing to mail.
  if (archive.isEmpty() && cancelRequested_) return;
  // Empty without a cancel means the build failed: the archive could not be opened or finished.
  if (archive.isEmpty()) {
    prompter_.showMessage(c.text(Msg::ReportFailed), c.text(Msg::ProgramName), MessageIcon::Error);
    return;
  }
  MailDraft draft = mail_;
  // The draft's attachments are replaced, not added to, so this mail carries the archive alone.
  draft.attachments = {archive};
  if (createMail(draft)) {
    prompter_.showMessage(c.text(Msg::ReportMailCreated), c.text(Msg::ProgramName), MessageIcon::Information);
    return;
  }
  // Without a mail program the archive is all the user has: say where it is and where it goes.
  const QString saved = c.format(Msg::ReportSavedAs, {QDir::toNativeSeparators(archive), mail_.recipient});
  log_.AppendLog(saved);
  prompter_.showMessage(c.text(Msg::ReportMailNotCreated) + QStringLiteral("\n\n") + saved, c.text(Msg::ProgramName),
                        MessageIcon::Information);
}

bool ErrorReport::EnsureiPodForReport() {
  const Catalogue& c = catalogue_;
  log_.AppendLog(c.text(Msg::ReportScanningForiPods));
  const QList<iPodListEntry> found = findiPods(volumes_, c, info_.programFolder);
  if (!found.isEmpty()) {
    // The first iPod found becomes the selected drive in state_, and the report lists and packs
    // that one.
    state_.iPodDrive = found.first().mountRoot;
    log_.AppendLog(
        c.format(Msg::ReportiPodFoundAsDrive, {c.driveText(state_.iPodDrive, volumes_.volumeLabel(state_.iPodDrive))}));
    return true;
  }
  log_.AppendLog(c.text(Msg::NoiPodFound));
  prompter_.showMessage(c.text(Msg::NoiPodFound), c.text(Msg::ProgramName), MessageIcon::Warning);
  return false;
}

void ErrorReport::ReportAttachFiles(QStringList& files) {
  view_.showLogPage();
  // The archive is appended only when it was built; with no iPod, a failure or a cancel, files is
  // left as it was.
  if (!state_.iPodSelected() && !EnsureiPodForReport()) return;
  appendWillBeCreated();
  const QString archive = BuildErrorReport();
  if (!archive.isEmpty()) files << archive;
}

QString ErrorReport::BuildErrorReport() {
  // A second build while one runs returns empty at once and leaves the running build's flags
  // alone.
  if (building_) return {};
  building_ = true;
  // Reset at each start, so a cancel left over from an earlier build never stops this one.
  cancelRequested_ = false;
  view_.setReportRunning(true);
  const Catalogue& c = catalogue_;
  log_.AppendLog(kLineBreak + c.format(Msg::LogStartCreatingReport, {dateTimeText(QDateTime::currentDateTime())}));
  view_.setBusyCursor(true);
  const QString desktop = withSlash(places_.desktopFolder);
  const QString archivePath = desktop + QLatin1String(kReportArchiveName);
  const QString sysInfoPath = desktop + QLatin1String(kSystemInformationName);
  const QString listingPath = desktop + QLatin1String(kDirectoryListingName);
  // A desktop folder the system names but that was never made is made now, so the archive has a
  // place to go.
  QDir().mkpath(desktop);
  // Files of the same names from an earlier report are removed first, so nothing old ends up in,
  // or is mistaken for, this one.
  for (const QString& path : {archivePath, sysInfoPath, listingPath}) {
    if (QFileInfo::exists(path)) QFile::remove(path);
  }
  // Starts the interval that keepGoing measures before it pumps again.
  sincePump_.start();
  view_.pumpMessages();

  const QString result = buildArchive(archivePath, sysInfoPath, listingPath);
  if (cancelRequested_) log_.AppendLog(c.text(Msg::ReportCancelled));

  view_.setBusyCursor(false);
  // The helper files are removed on every outcome, since they are inside the archive or no longer
  // needed; the archive itself stays for the mail.
  for (const QString& path : {sysInfoPath, listingPath}) {
    if (QFileInfo::exists(path)) QFile::remove(path);
  }
  building_ = false;
  view_.setReportRunning(false);
  // A cancel that arrived during the last pump still empties the result, even when the archive was
  // finished.
  return cancelRequested_ ? QString() : result;
}

bool ErrorReport::keepGoing() {
  // The window repaints and sees the cancel button a few times a second, however long one file takes.
  constexpr qint64 kPumpIntervalMs = 50;
  // Pumping only after 50 ms keeps the cost low: with a call every 10 ms, events are handled on
  // about every fifth call.
  if (sincePump_.elapsed() >= kPumpIntervalMs) {
    view_.pumpMessages();
    sincePump_.start();
  }
  return !cancelRequested_;
}

// Returns the archive path, or empty on a cancel or when the archive cannot be opened or finished.
// A missing or unreadable file is only logged and left out.
QString ErrorReport::buildArchive(const QString& archivePath, const QString& sysInfoPath, const QString& listingPath) {
  const Catalogue& c = catalogue_;
  if (!writeSystemInformation(info_, sysInfoPath)) log_.AppendLog(c.text(Msg::ReportNoSystemData));
  view_.pumpMessages();
  if (!keepGoing()) return {};

  // Written even with no iPod selected; writeListing then only logs that the file data is missing.
  writeListing(listingPath);
  if (!keepGoing()) return {};

  ReportArchive archive(archivePath);
  archive.setKeepGoing([this] { return keepGoing(); });
  if (!archive.open()) return {};
  // These three go in under their bare file names; a helper file that could not be written is
  // logged as not found.
  for (const QString& path : {sysInfoPath, listingPath, info_.settingsFile}) addWithoutFolder(archive, path);
  view_.pumpMessages();

  for (const QString& path : places_.libraryFiles) addWithFullPath(archive, path);
  // Without a selected iPod both folders are logged as missing; with one, addiPodFolder returns
  // false only when the folder is absent or of the wrong kind.
  if (!state_.iPodSelected() || !addiPodFolder(archive, kiPodDeviceFolder))
    log_.AppendLog(c.text(Msg::ReportNoDeviceFolder));
  view_.pumpMessages();
  if (!state_.iPodSelected() || !addiPodFolder(archive, kiPodiTunesFolder))
    log_.AppendLog(c.text(Msg::ReportNoiTunesFolder));

  // The log goes in last, so it holds this build's lines so far; with no log file nothing is
  // logged about it.
  if (QFileInfo(log_.filePath()).isFile()) addWithoutFolder(archive, log_.filePath());
  view_.pumpMessages();
  if (!keepGoing()) return {};
  return archive.finish() ? archive.path() : QString();
}

void ErrorReport::writeListing(const QString& listingPath) {
  QStringList lines;
  // With no iPod selected nothing is listed and complete is false, so the missing file data is
  // logged below.
  const bool complete = state_.iPodSelected() && ListFilesToLines(withSlash(state_.iPodDrive), kAllFiles, true, lines,
                                                                  true, [this] { return keepGoing(); });
  // A cancelled listing writes and logs nothing here; BuildErrorReport logs the cancel.
  if (cancelRequested_) return;
  // A folder that could not be read is named in the listing; the rest is still worth sending.
  const bool saved = !lines.isEmpty() &&
                     replaceFileAtomically(listingPath, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
  if (!complete || !saved) log_.AppendLog(catalogue_.text(Msg::ReportNoFileData));
}

void ErrorReport::leftOut(Msg text, const QString& path) {
  // Only the too-large note takes a second value, the entry limit in whole MiB; the integer
  // division drops any fraction, so 1.5 MiB would show as 1.
  if (text == Msg::ReportLeftOutTooLarge) {
    log_.AppendLog(catalogue_.format(
        text, {QDir::toNativeSeparators(path), QString::number(ReportArchive::kLargestEntryBytes / (1024 * 1024))}));
  } else {
    log_.AppendLog(catalogue_.format(text, {QDir::toNativeSeparators(path)}));
  }
}

// Returns false only for Cancelled, so a caller walking many files stops; every other outcome is
// logged where needed and the walk goes on.
bool ErrorReport::noteOutcome(ReportArchive::AddOutcome outcome, const QString& path) {
  switch (outcome) {
    case ReportArchive::AddOutcome::Added:
      break;
    case ReportArchive::AddOutcome::Unreadable:
      log_.AppendLog(catalogue_.format(Msg::ReportFileUnreadable, {QDir::toNativeSeparators(path)}));
      break;
    case ReportArchive::AddOutcome::TooLarge:
      leftOut(Msg::ReportLeftOutTooLarge, path);
      break;
    case ReportArchive::AddOutcome::Cancelled:
      return false;
  }
  return true;
}

void ErrorReport::addWithoutFolder(ReportArchive& archive, const QString& path) {
  // After a cancel nothing more is added or logged.
  if (cancelRequested_) return;
  const QFileInfo file(path);
  if (!file.isFile()) {
    log_.AppendLog(catalogue_.format(Msg::ReportFileNotFound, {QDir::toNativeSeparators(path)}));
    return;
  }
  noteOutcome(archive.addFile(path, file.fileName()), path);
}

void ErrorReport::addWithFullPath(ReportArchive& archive, const QString& path) {
  if (cancelRequested_) return;
  if (!QFileInfo(path).isFile()) {
    // This note is the plain text with the native path appended, not a formatted message.
    log_.AppendLog(catalogue_.text(Msg::ReportNotFound) + QDir::toNativeSeparators(path));
    return;
  }
  // The entry name comes from the absolute path, unlike addWithoutFolder's bare file name.
  noteOutcome(archive.addFile(path, ReportArchive::fullPathEntryName(QFileInfo(path).absoluteFilePath())), path);
}

// Returns false only when the folder is missing or of the wrong kind, which the caller logs; a
// link in the path or an unreadable folder is logged here and counts as handled.
bool ErrorReport::addiPodFolder(ReportArchive& archive, const QString& relative) {
  // Absolute and ending in "/", so root + relative is the full path of the folder.
  const QString root = withSlash(QFileInfo(state_.iPodDrive).absoluteFilePath());
  QList<NoLinkEntry> entries;
  QString link;
  // A link on the iPod may point anywhere on this computer; what goes to the maker comes from the
  // iPod itself. The folders are walked and the files opened without following any link, so a
  // folder swapped for a link meanwhile is refused as well.
  switch (listFolderBelow(root, relative, entries, &link)) {
    case NoLinkStatus::Ok:
      break;
    case NoLinkStatus::Link:
      // link names the part of the path that turned out to be a link, relative to root.
      leftOut(Msg::ReportLeftOutLink, root + link);
      return true;
    case NoLinkStatus::Unreadable:
      log_.AppendLog(catalogue_.format(Msg::ReportFileUnreadable, {QDir::toNativeSeparators(root + relative)}));
      return true;
    case NoLinkStatus::Missing:
    case NoLinkStatus::NotFolder:
    case NoLinkStatus::NotPlainFile:
      return false;
  }
  for (const NoLinkEntry& entry : entries) {
    if (cancelRequested_) break;
    const QString inside = relative + QLatin1Char('/') + entry.name;
    const QString path = root + inside;
    switch (entry.kind) {
      // A folder entry itself adds nothing to the archive.
      case NoLinkEntry::Kind::Folder:
        continue;
      case NoLinkEntry::Kind::Link:
        leftOut(Msg::ReportLeftOutLink, path);
        continue;
      case NoLinkEntry::Kind::Other:
        leftOut(Msg::ReportLeftOutNotPlainFile, path);
        continue;
      case NoLinkEntry::Kind::File:
        break;
    }
    // The archive opens the file when it needs it, again below root without following links,
    // rather than by path; root and inside are captured by value, so the opener outlives this loop
    // step.
    const ReportArchive::FileOpener opener = [root, inside] { return openFileBelow(root, inside).fd; };
    // A cancel seen inside the archive stops the rest of this folder.
    if (!noteOutcome(archive.addOpened(opener, ReportArchive::fullPathEntryName(path)), path)) break;
  }
  return true;
}
