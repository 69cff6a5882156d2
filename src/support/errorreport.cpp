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
#include "platform/atomicfile.h"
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

ErrorReportPlaces ErrorReportPlaces::forThisUser() {
  const QString music = GetMyMusicFolder();
  return {QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
          music.isEmpty() ? QString() : withSlash(music) + QStringLiteral("iTunes/")};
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
  // A second press while the first report is on its way has nothing to add.
  if (building_) return;
  const Catalogue& c = catalogue_;
  appendWillBeCreated();
  view_.showLogPage();
  if (!state_.iPodSelected() && !EnsureiPodForReport()) return;
  const QString archive = BuildErrorReport();
  if (archive.isEmpty()) {
    prompter_.showMessage(c.text(Msg::ReportFailed), c.text(Msg::ProgramName), MessageIcon::Error);
    return;
  }
  MailDraft draft = mail_;
  draft.attachments = {archive};
  const bool created = createMail(draft);
  prompter_.showMessage(c.text(created ? Msg::ReportMailCreated : Msg::ReportMailNotCreated), c.text(Msg::ProgramName),
                        MessageIcon::Information);
}

bool ErrorReport::EnsureiPodForReport() {
  const Catalogue& c = catalogue_;
  log_.AppendLog(c.text(Msg::ReportScanningForiPods));
  const QList<iPodListEntry> found = findiPods(volumes_, c, info_.programFolder);
  if (!found.isEmpty()) {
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
  if (!state_.iPodSelected() && !EnsureiPodForReport()) return;
  appendWillBeCreated();
  const QString archive = BuildErrorReport();
  if (!archive.isEmpty()) files << archive;
}

QString ErrorReport::BuildErrorReport() {
  if (building_) return {};
  building_ = true;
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
  for (const QString& path : {archivePath, sysInfoPath, listingPath}) {
    if (QFileInfo::exists(path)) QFile::remove(path);
  }
  view_.pumpMessages();

  if (!writeSystemInformation(info_, sysInfoPath)) log_.AppendLog(c.text(Msg::ReportNoSystemData));
  view_.pumpMessages();

  {
    QStringList lines;
    const bool listed =
        state_.iPodSelected() && ListFilesToLines(withSlash(state_.iPodDrive), kAllFiles, true, lines, true);
    if (!listed || !replaceFileAtomically(listingPath, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8())) {
      log_.AppendLog(c.text(Msg::ReportNoFileData));
    }
  }

  QString result;
  {
    ReportArchive archive(archivePath);
    if (archive.open()) {
      for (const QString& path : {sysInfoPath, listingPath, info_.settingsFile}) addWithoutFolder(archive, path);
      view_.pumpMessages();

      for (const char* name : kiTunesFiles) addWithFullPath(archive, places_.iTunesFolder + QLatin1String(name));
      const QString iPod = withSlash(state_.iPodDrive);
      if (state_.iPodSelected() && QFileInfo(iPod + kiPodDeviceFolder).isDir()) {
        addFilesOf(archive, iPod + kiPodDeviceFolder);
      } else {
        log_.AppendLog(c.text(Msg::ReportNoDeviceFolder));
      }
      view_.pumpMessages();
      if (state_.iPodSelected() && QFileInfo(iPod + kiPodiTunesFolder).isDir()) {
        addFilesOf(archive, iPod + kiPodiTunesFolder);
      } else {
        log_.AppendLog(c.text(Msg::ReportNoiTunesFolder));
      }

      if (QFileInfo(log_.filePath()).isFile()) addWithoutFolder(archive, log_.filePath());
      view_.pumpMessages();

      if (archive.finish()) result = archive.path();
    }
  }

  view_.setBusyCursor(false);
  for (const QString& path : {sysInfoPath, listingPath}) {
    if (QFileInfo::exists(path)) QFile::remove(path);
  }
  building_ = false;
  return result;
}

void ErrorReport::addWithoutFolder(ReportArchive& archive, const QString& path) {
  const QFileInfo file(path);
  if (!file.isFile()) {
    log_.AppendLog(catalogue_.format(Msg::ReportFileNotFound, {QDir::toNativeSeparators(path)}));
    return;
  }
  if (!archive.addFile(path, file.fileName())) {
    log_.AppendLog(catalogue_.format(Msg::ReportFileUnreadable, {QDir::toNativeSeparators(path)}));
  }
}

void ErrorReport::addWithFullPath(ReportArchive& archive, const QString& path) {
  if (!QFileInfo(path).isFile()) {
    log_.AppendLog(catalogue_.text(Msg::ReportNotFound) + QDir::toNativeSeparators(path));
    return;
  }
  if (!archive.addFile(path, ReportArchive::fullPathEntryName(QFileInfo(path).absoluteFilePath()))) {
    log_.AppendLog(catalogue_.format(Msg::ReportFileUnreadable, {QDir::toNativeSeparators(path)}));
  }
}

void ErrorReport::addFilesOf(ReportArchive& archive, const QString& folder) {
  const QFileInfoList files =
      QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& file : files) {
    // A link on the iPod may point anywhere on this computer; what goes to the maker comes from
    // the iPod itself.
    if (file.isSymLink() || !file.isFile()) continue;
    if (!archive.addFile(file.absoluteFilePath(), ReportArchive::fullPathEntryName(file.absoluteFilePath()))) {
      log_.AppendLog(catalogue_.format(Msg::ReportFileUnreadable, {QDir::toNativeSeparators(file.absoluteFilePath())}));
    }
  }
}
