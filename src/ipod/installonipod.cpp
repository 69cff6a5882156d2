/*
 * Copies the program's files into a folder on the selected iPod. Install checks that an iPod is
 * selected, adds the sizes of the files that exist to a reserve, and compares that sum with the
 * free space the query reports. It then asks the user and copies each file with copyReplacing,
 * which writes through a QSaveFile so that a target is replaced only once it is complete. The
 * InstallView shows the busy state during copying and the normal cursor for each failure message.
 */
#include "ipod/installonipod.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/appinfo.h"
#include "core/catalogue.h"
#include "core/songliftstate.h"
#include "platform/drivespace.h"
#include "platform/prompter.h"

namespace {
const QLatin1String kInstallFolderName("Songlift/");
const QLatin1String kIniExtension(".ini");
const QLatin1String kLineBreak("\r\n");
// Reading in 1 MiB chunks keeps memory bounded however large the executable is.
constexpr qint64 kCopyChunkBytes = 1024 * 1024;
constexpr int kPauseAfterCopyMs = 1000;
}  // namespace

bool copyReplacing(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return false;
  QByteArray chunk;
  while (!in.atEnd()) {
    chunk = in.read(kCopyChunkBytes);
    // On a read error or a short write, cancelling the save file discards its temporary file and
    // leaves target untouched.
    if (in.error() != QFileDevice::NoError || out.write(chunk) != chunk.size()) {
      out.cancelWriting();
      return false;
    }
  }
  // A buffered write that failed for lack of room shows only at the flush; the old file must stay.
  if (in.error() != QFileDevice::NoError || !out.flush() || out.error() != QFileDevice::NoError) {
    out.cancelWriting();
    return false;
  }
  // The program must stay runnable where the iPod's file system keeps permissions.
  out.setPermissions(in.permissions());
  return out.commit();
}

iPodInstaller::iPodInstaller(const SongliftState& state, const Catalogue& catalogue, Prompter& prompter,
                             const AppInfo& info, QString executablePath, InstallView& view, FreeSpaceQuery freeSpace)
    : state_(state),
      catalogue_(catalogue),
      prompter_(prompter),
      info_(info),
      executablePath_(std::move(executablePath)),
      view_(view),
      freeSpace_(freeSpace ? std::move(freeSpace) : FreeSpaceQuery(freeBytesOf)) {}

QStringList iPodInstaller::installFiles() const {
  // The ini takes the executable's complete base name in its own folder: "/opt/app/songlift.exe"
  // gives "/opt/app/songlift.ini".
  const QFileInfo executable(executablePath_);
  // The help and the texts are taken where the program finds them itself.
  return {executable.absoluteFilePath(), info_.helpFile, info_.readMeFile, info_.licenceFile,
          executable.absoluteDir().filePath(executable.completeBaseName() + kIniExtension)};
}

QString iPodInstaller::targetFolder() const {
  // "/media/IPOD" becomes "/media/IPOD/Songlift/", and a root that already ends in "/" gets no
  // second one.
  QString root = state_.iPodDrive;
  if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
  return root + kInstallFolderName;
}

bool iPodInstaller::Install() {
  const Catalogue& c = catalogue_;
  if (!state_.iPodSelected()) {
    prompter_.showMessage(c.text(Msg::InstallScanFirst), c.text(Msg::CaptionNoiPodSelected), MessageIcon::Warning);
    return false;
  }

  QStringList present;
  // For example, a 2,000,000-byte executable and a 50,000-byte ini need 327,675 + 2,050,000 =
  // 2,377,675 bytes.
  qint64 neededBytes = kSpareBytes;
  for (const QString& file : installFiles()) {
    const QFileInfo info(file);
    if (!info.isFile()) continue;
    present << file;
    neededBytes += info.size();
  }
  const std::optional<qint64> freeBytes = freeSpace_(state_.iPodDrive);
  // A volume whose free space cannot be read counts as too small.
  if (!freeBytes || *freeBytes < neededBytes) {
    prompter_.showMessage(c.format(Msg::InstallNotEnoughSpace, {c.driveText(state_.iPodDrive, {})}),
                          c.text(Msg::CaptionError), MessageIcon::Error);
    return false;
  }

  const QString target = targetFolder();
  if (!prompter_.askYesNo(c.format(Msg::InstallQuestion, {c.text(Msg::ProgramName), QDir::toNativeSeparators(target)}),
                          c.text(Msg::CaptionInstallOniPod), MessageIcon::Question)) {
    return false;
  }

  view_.showInstalling(true);
  // A folder that cannot be made fails the install, yet each copy is still tried and reports its
  // own failure.
  bool allCopied = QDir().mkpath(target);
  for (const QString& file : present) {
    // A file that has gone since the room was counted is no longer one of the program's files.
    if (!QFileInfo(file).isFile()) continue;
    if (copyReplacing(file, target + QFileInfo(file).fileName())) continue;
    allCopied = false;
    view_.showNormalCursor(true);
    // Pending window messages are processed first, so the cursor change shows before the message
    // appears.
    view_.pumpMessages();
    prompter_.showMessage(c.text(Msg::InstallCouldNotCopyFile) + kLineBreak + kLineBreak + QFileInfo(file).fileName(),
                          c.text(Msg::CaptionError), MessageIcon::Warning);
    view_.showNormalCursor(false);
  }
  view_.Wait(kPauseAfterCopyMs);
  view_.showInstalling(false);

  if (allCopied) {
    prompter_.showMessage(
        c.text(Msg::InstallDone) + kLineBreak + kLineBreak + c.text(Msg::InstallStartFrom) + kLineBreak +
            c.format(Msg::InstallExePath, {QDir::toNativeSeparators(target), QFileInfo(executablePath_).fileName()}),
        c.text(Msg::CaptionSuccessfullyCopied), MessageIcon::Information);
  } else {
    prompter_.showMessage(c.text(Msg::InstallFailed), c.text(Msg::CaptionError), MessageIcon::Information);
  }
  return allCopied;
}
