#include "ipod/ipodscan.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/catalogue.h"
#include "core/songliftstate.h"
#include "platform/prompter.h"
#include "platform/volumelister.h"

namespace {
// The folder whose presence makes a volume an iPod.
constexpr const char* kiPodMusicFolder = "iPod_Control/Music";
// The folder a folder opened by the user must hold: a copy may lack Music (an iPod without songs)
// and still have its database.
constexpr QLatin1StringView kiPodControlFolder("iPod_Control");
// Volume labels are taken up to this length, as the system's volume information gives them.
constexpr qsizetype kMaxLabelLength = 63;

bool markerExists(const QString& programFolder, const char* name) {
  return QFileInfo(QDir(programFolder).filePath(QLatin1String(name))).isFile();
}
}  // namespace

QList<iPodListEntry> findiPods(const VolumeLister& volumes, const Catalogue& catalogue, const QString& programFolder) {
  const bool searchFixed = markerExists(programFolder, kSearchOnFixedDisksMarker);
  const bool searchRam = markerExists(programFolder, kSearchOnRamDisksMarker);

  QList<Volume> mounted = volumes.volumes();
  std::stable_sort(mounted.begin(), mounted.end(),
                   [](const Volume& a, const Volume& b) { return a.mountRoot < b.mountRoot; });

  QList<iPodListEntry> found;
  for (const Volume& volume : mounted) {
    const bool examined = volume.kind == VolumeKind::Removable || (volume.kind == VolumeKind::Fixed && searchFixed) ||
                          (volume.kind == VolumeKind::Ram && searchRam);
    if (!examined) continue;
    if (!QFileInfo(QDir(volume.mountRoot).filePath(QLatin1String(kiPodMusicFolder))).isDir()) continue;
    const QString label = volumes.volumeLabel(volume.mountRoot).left(kMaxLabelLength);
    found.append({volume.mountRoot, catalogue.format(Msg::iPodListEntryCaption, {volume.mountRoot, label})});
  }
  return found;
}

QString iPodFolderRoot(const QString& folder) {
  if (folder.isEmpty()) return {};
  const QFileInfo info(folder);
  // canonicalFilePath is empty for a folder that does not exist.
  const QString resolved = info.canonicalFilePath();
  if (resolved.isEmpty() || !info.isDir()) return {};
  if (QFileInfo(QDir(resolved).filePath(kiPodControlFolder)).isDir()) return resolved;
  const QFileInfo parent(QFileInfo(resolved).path());
  if (QFileInfo(resolved).fileName() == kiPodControlFolder && parent.isDir()) return parent.absoluteFilePath();
  return {};
}

iPodScan::iPodScan(SongliftState& state, const Catalogue& catalogue, Prompter& prompter, const VolumeLister& volumes,
                   QString programFolder, iPodScanView& view)
    : state_(state),
      catalogue_(catalogue),
      prompter_(prompter),
      volumes_(volumes),
      programFolder_(std::move(programFolder)),
      view_(view) {}

const QList<iPodListEntry>& iPodScan::scanDrives() {
  iPodList_ = findiPods(volumes_, catalogue_, programFolder_);
  return iPodList_;
}

void iPodScan::ScanCommand() {
  // A scan started by hand is no synchronisation run, so the load logs its start line.
  state_.AutoSyncActive = false;
  view_.setScanEnabled(false);
  view_.pumpMessages();
  scanDrives();
  if (iPodList_.isEmpty()) {
    warnNoiPod();
    view_.setScanEnabled(true);
    return;
  }
  if (iPodList_.size() == 1) {
    view_.setOpensiPodList(iPodListOpener::Scan, false);
    state_.iPodDrive = iPodList_.first().mountRoot;
    openedFolder_.clear();
    loadAndHint();
    return;
  }
  // The Scan button stays disabled until the list has opened.
  listOpener_ = iPodListOpener::Scan;
  view_.setOpensiPodList(iPodListOpener::Scan, true);
  view_.dropDowniPodList(iPodListOpener::Scan);
}

void iPodScan::InstallCommand() {
  view_.pumpMessages();
  scanDrives();
  if (iPodList_.isEmpty()) {
    warnNoiPod();
    return;
  }
  if (iPodList_.size() == 1) {
    view_.setOpensiPodList(iPodListOpener::Install, false);
    state_.iPodDrive = iPodList_.first().mountRoot;
    view_.Install();
    return;
  }
  listOpener_ = iPodListOpener::Install;
  view_.setOpensiPodList(iPodListOpener::Install, true);
}

void iPodScan::iPodListOpened(iPodListOpener button) {
  // The list can still be opened from a button after an earlier choice has cleared the opener, and
  // both buttons may offer it: what a choice goes on with is the button it was opened from, so a
  // selection never changes iPodDrive without loading or installing on that iPod.
  if (button != iPodListOpener::None) listOpener_ = button;
  view_.setScanEnabled(true);
}

void iPodScan::iPodListEntryChosen(qsizetype index) {
  const iPodListOpener opener = listOpener_;
  listOpener_ = iPodListOpener::None;
  if (iPodList_.isEmpty()) return;
  if (index < 0 || index >= iPodList_.size()) index = 0;
  state_.iPodDrive = iPodList_.at(index).mountRoot;
  if (opener == iPodListOpener::Scan) {
    openedFolder_.clear();
    loadAndHint();
  } else if (opener == iPodListOpener::Install) {
    view_.Install();
  }
}

bool iPodScan::openFolder(const QString& folder) {
  const QString root = iPodFolderRoot(folder);
  if (root.isEmpty()) {
    prompter_.showMessage(catalogue_.format(Msg::NoiPodInFolder, {QDir::toNativeSeparators(folder)}),
                          catalogue_.text(Msg::ProgramName), MessageIcon::Warning);
    return false;
  }
  // Opened by hand, as a scan is: no synchronisation run, so the load logs its start line.
  state_.AutoSyncActive = false;
  view_.setScanEnabled(false);
  view_.pumpMessages();
  state_.iPodDrive = root;
  openedFolder_ = root;
  loadAndHint();
  return true;
}

QString iPodScan::iPodForSync() const {
  // The opened folder may have gone since (an image unmounted, a disk unplugged); then the
  // synchronisation looks for a connected iPod as it does without one.
  if (!openedFolder_.isEmpty() && !iPodFolderRoot(openedFolder_).isEmpty()) return openedFolder_;
  const QList<iPodListEntry> found = findiPods(volumes_, catalogue_, programFolder_);
  return found.isEmpty() ? QString() : found.first().mountRoot;
}

void iPodScan::warnNoiPod() {
  prompter_.showMessage(catalogue_.text(Msg::NoiPodFound), catalogue_.text(Msg::ProgramName), MessageIcon::Warning);
}

void iPodScan::loadAndHint() {
  view_.loadSelectediPod();
  view_.setScanEnabled(true);
  view_.ShowCheckHint();
}
