#include "ipod/syncprobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "core/catalogue.h"
#include "core/log.h"
#include "platform/prompter.h"
#include "platform/volumelister.h"

namespace {
constexpr qint64 kAutoUpdateOffset = 10;
constexpr char kAutoUpdateOn = 1;

QString withoutTrailingSeparator(const QString& path) { return QDir::cleanPath(QDir::fromNativeSeparators(path)); }

// The mounted volume whose root iPodRoot is.
std::optional<Volume> volumeAt(const QString& iPodRoot, const VolumeLister& volumes) {
  if (iPodRoot.isEmpty() || !QFileInfo(iPodRoot).isAbsolute()) return std::nullopt;
  const QString root = withoutTrailingSeparator(iPodRoot);
  for (const Volume& volume : volumes.volumes())
    if (withoutTrailingSeparator(volume.mountRoot) == root) return volume;
  return std::nullopt;
}
}  // namespace

QString iTunesPrefsPathOf(const QString& iPodRoot) {
  QString root = iPodRoot;
  if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
  return root + QStringLiteral("iPod_Control/iTunes/iTunesPrefs");
}

bool ProbeAutoUpdate(const QString& iPodRoot) {
  // A root that is no absolute folder would send the read relative to the working folder.
  if (iPodRoot.isEmpty() || !QFileInfo(iPodRoot).isAbsolute()) return true;
  // Read only: the setting is never written, and a device mounted read-only still answers.
  QFile prefs(iTunesPrefsPathOf(iPodRoot));
  if (!prefs.exists() || !prefs.open(QIODevice::ReadOnly | QIODevice::ExistingOnly)) return true;
  char byte = 0;
  if (!prefs.seek(kAutoUpdateOffset) || prefs.read(&byte, 1) != 1) return true;
  return byte == kAutoUpdateOn;
}

bool iPodStillConnected(const QString& iPodRoot, const VolumeLister& volumes) {
  return volumeAt(iPodRoot, volumes) &&
         QFileInfo(withoutTrailingSeparator(iPodRoot) + QStringLiteral("/iPod_Control")).isDir();
}

bool iPodMountedReadOnly(const QString& iPodRoot, const VolumeLister& volumes) {
  const std::optional<Volume> volume = volumeAt(iPodRoot, volumes);
  return volume && volume->readOnly;
}

bool MakeiPodSafe(const QString& iPodRoot, const VolumeLister& volumes, const Catalogue& catalogue, Log& log,
                  Prompter& prompter) {
  if (!ProbeAutoUpdate(iPodRoot)) {
    log.AppendLog(catalogue.text(Msg::AutoUpdateDisabled));
    return true;
  }
  log.AppendLog(catalogue.text(Msg::AutoUpdateEnabled));
  if (iPodMountedReadOnly(iPodRoot, volumes)) {
    log.AppendLog(catalogue.format(Msg::iPodMountedReadOnly, {iPodRoot}));
    return true;
  }
  // A copy of an iPod in a folder of a disk is no device: nothing can be ejected, nor needs to be.
  if (!iPodStillConnected(iPodRoot, volumes) &&
      QFileInfo(withoutTrailingSeparator(iPodRoot) + QStringLiteral("/iPod_Control")).isDir()) {
    log.AppendLog(catalogue.format(Msg::iPodIsAFolder, {iPodRoot}));
    return true;
  }
  const QString question = catalogue.format(Msg::EjectiPodBeforeImport, {iPodRoot});
  while (iPodStillConnected(iPodRoot, volumes)) {
    if (!prompter.askOkCancel(question, catalogue.text(Msg::CaptioniTunesImport), MessageIcon::Information)) {
      log.AppendLog(catalogue.text(Msg::ImportCancelledByUserBeforeStart));
      return false;
    }
  }
  log.AppendLog(catalogue.text(Msg::iPodEjected));
  return true;
}
