#pragma once
// Finding the iPods connected in disk mode and choosing one. A volume is an iPod when the folder
// iPod_Control/Music exists on it. Removable volumes are always examined; fixed and RAM volumes
// only when a marker file in the program folder asks for it, so the search can be tried on a copy
// of an iPod on a hard disk or in memory.
//
// The iPods found form the iPod list that drops down under the Scan and install buttons. With one
// iPod the commands go on at once; with several the user picks one from the list.

#include <QList>
#include <QString>

class Catalogue;
class Prompter;
class VolumeLister;
struct SongliftState;

// The button (and so the command) whose iPod list was opened.
enum class iPodListOpener { None, Scan, Install };

struct iPodListEntry {
  QString mountRoot;  // becomes iPodDrive when the entry is chosen
  QString caption;    // mount root, ": ", volume label (for example "/media/MY IPOD: MY IPOD")
};

// Marker files in the program folder that widen the search; their content is not read.
inline constexpr const char* kSearchOnFixedDisksMarker = "DEBUG_SearchiPodOnHD";
inline constexpr const char* kSearchOnRamDisksMarker = "DEBUG_SearchiPodOnRAM";

// The drive scan: the iPods on the mounted volumes, in mount-root order. Used as it stands by the
// automatic synchronisation and the error report, which take the first iPod found.
QList<iPodListEntry> findiPods(const VolumeLister& volumes, const Catalogue& catalogue, const QString& programFolder);

// The root of the iPod in folder, as an absolute path with symbolic links resolved: folder itself
// when it holds iPod_Control, its parent when folder is the iPod_Control folder. Empty when neither
// is so. Resolving the links makes a link to a mounted iPod its mount root, which the eject
// question recognises.
QString iPodFolderRoot(const QString& folder);

// What the scan commands ask of the window and of the other commands.
class iPodScanView {
 public:
  virtual ~iPodScanView() = default;
  // Enables or disables the Scan command.
  virtual void setScanEnabled(bool enabled) = 0;
  // Processes pending window messages, so that a disabled button is painted before the scan.
  virtual void pumpMessages() = 0;
  // Lets the button open the iPod list (iPodScan::iPodList(), which may have become empty since) or
  // stops it from doing so.
  virtual void setOpensiPodList(iPodListOpener button, bool opens) = 0;
  // Drops the iPod list down under the button now; opening it is reported by iPodListOpened.
  virtual void dropDowniPodList(iPodListOpener button) = 0;
  // Loads the library of iPodDrive: display state Busy, the load, display state Ready.
  virtual void loadSelectediPod() = 0;
  // The hint on checking songs, unless the user has switched it off.
  virtual void ShowCheckHint() = 0;
  // Installs the program on the iPod at iPodDrive.
  virtual void Install() = 0;
};

class iPodScan {
 public:
  iPodScan(SongliftState& state, const Catalogue& catalogue, Prompter& prompter, const VolumeLister& volumes,
           QString programFolder, iPodScanView& view);
  iPodScan(const iPodScan&) = delete;
  iPodScan& operator=(const iPodScan&) = delete;

  // Rebuilds the iPod list from the volumes mounted now and returns it.
  const QList<iPodListEntry>& scanDrives();
  // The iPods of the last drive scan; lives until the next one.
  const QList<iPodListEntry>& iPodList() const { return iPodList_; }
  iPodListOpener listOpener() const { return listOpener_; }

  // The Scan button: one iPod is loaded at once, several open the iPod list, none is a warning.
  void ScanCommand();
  // The "Install on iPod" button: one iPod is installed on at once, several let the install button
  // open the iPod list, none is a warning.
  void InstallCommand();
  // The iPod list was opened under the button.
  void iPodListOpened(iPodListOpener button);
  // The entry at index of the iPod list was chosen: selects that iPod and goes on with the command
  // of the button the list was opened from.
  void iPodListEntryChosen(qsizetype index);

  // "Open iPod folder…": a folder holding iPod_Control becomes the selected iPod and is loaded as a
  // scanned one is. Any other folder is refused with a message and changes nothing, so the iPod
  // loaded before stays. Nothing is ever written into the folder. False when refused.
  bool openFolder(const QString& folder);
  // The root of the folder the user opened; empty when none was, or once a scan has selected an
  // iPod since.
  const QString& openedFolder() const { return openedFolder_; }
  // The iPod a synchronisation works on: the opened folder while it still holds iPod_Control, else
  // the first iPod the drive scan finds; empty when there is neither.
  QString iPodForSync() const;

 private:
  void warnNoiPod();
  void loadAndHint();

  SongliftState& state_;
  const Catalogue& catalogue_;
  Prompter& prompter_;
  const VolumeLister& volumes_;
  const QString programFolder_;
  iPodScanView& view_;
  QList<iPodListEntry> iPodList_;
  iPodListOpener listOpener_ = iPodListOpener::None;
  QString openedFolder_;
};
