/*
 * Tests the drive scan that looks for iPods among a fake volume lister's volumes, and the commands
 * built on it: Scan, Install, choosing an entry from the list of found iPods, and opening an iPod
 * folder by hand. addVolumes mounts each VolumeSpec and fills it with fill according to its
 * Content. Marker files in the program folder widen the search to fixed and RAM disks.
 * RecordingView records each window request the scan makes as a text event but loads a selected
 * iPod for real into the shared SongliftState, so tests check events, state, prompter messages and
 * log lines together. init builds the objects in dependency order, and cleanup destroys them in
 * reverse.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/catalogue.h"
#include "core/log.h"
#include "core/runview.h"
#include "core/songliftstate.h"
#include "ipod/ipodscan.h"
#include "ipod/itunesdbloader.h"
#include "ipod/syncprobe.h"
#include "support/fakevolumelister.h"
#include "support/itunesdbbuilder.h"
#include "support/scriptedprompter.h"

namespace {

// Spelled out here rather than taken from the catalogue: the user sees exactly this.
const QString kNoiPodWarning = QStringLiteral(
    "No iPod found. Please connect your iPod and try again.\r\n\r\nIn iTunes make sure the iPod options have "
    "\"Enable disk use\" checked.");

// What fill puts on a volume: a full iPod, one with only the compressed database, or three layouts
// that must not be taken for an iPod.
enum class Content { iPod, LateriPod, iTunesFolderOnly, MusicIsAFile, Empty };

// One volume for the fake lister to mount: its folder name below the lister's base path, its kind,
// its label and what fill puts in it.
struct VolumeSpec {
  QString name;
  VolumeKind kind;
  QString label;
  Content content;
};
using VolumeSpecs = QList<VolumeSpec>;

// Fills a volume's folder: an iPod gets iPod_Control/Music and a real two-track database.
bool fill(const QString& root, Content content) {
  // Returns true only when every folder and file was made, so addVolumes can stop a test whose
  // fixture failed to build.
  switch (content) {
    case Content::iPod:
      return FakeVolumeLister::makeFolder(root, QStringLiteral("iPod_Control/Music")) &&
             FakeVolumeLister::makeFolder(root, QStringLiteral("iPod_Control/iTunes")) &&
             QFile::copy(QStringLiteral(SONGLIFT_FIXTURES_DIR "/itunesdb/small-2-tracks.itunesdb"),
                         root + QStringLiteral("/iPod_Control/iTunes/iTunesDB"));
    // Opening plain for writing creates iTunesDB with no content, so the loader must read the
    // tracks from iTunesCDB.
    case Content::LateriPod: {
      // A nano of the fifth generation or later: the compressed database beside an empty iTunesDB.
      const QByteArray compressed =
          compressedDatabase(fixtureBytes(QStringLiteral("itunesdb/small-2-tracks.itunesdb")));
      QFile plain(root + QStringLiteral("/iPod_Control/iTunes/iTunesDB"));
      QFile packed(root + QStringLiteral("/iPod_Control/iTunes/iTunesCDB"));
      return FakeVolumeLister::makeFolder(root, QStringLiteral("iPod_Control/Music")) &&
             FakeVolumeLister::makeFolder(root, QStringLiteral("iPod_Control/iTunes")) &&
             plain.open(QIODevice::WriteOnly) && packed.open(QIODevice::WriteOnly) &&
             packed.write(compressed) == compressed.size();
    }
    // Has iTunes but no Music folder, which the scan does not count as an iPod; openFolder also
    // uses this to build a copy without Music.
    case Content::iTunesFolderOnly:
      return FakeVolumeLister::makeFolder(root, QStringLiteral("iPod_Control/iTunes"));
    // Music exists but is an empty file, so a check that only tests whether the path exists would
    // wrongly accept it.
    case Content::MusicIsAFile: {
      if (!FakeVolumeLister::makeFolder(root, QStringLiteral("iPod_Control"))) return false;
      QFile file(root + QStringLiteral("/iPod_Control/Music"));
      return file.open(QIODevice::WriteOnly);
    }
    // A plain volume with nothing on it.
    case Content::Empty:
      return true;
  }
  // Reached only for a value outside the enum.
  return false;
}

// Creates an empty file, or truncates an existing one; only whether it exists matters to the
// scan's markers.
bool touch(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly);
}

// The window as the scan commands see it: records what they ask for, and loads for real.
class RecordingView : public iPodScanView {
 public:
  // Keeps references to the state, catalogue, log and prompter, so those objects must outlive the
  // view; cleanup destroys the view before them.
  RecordingView(SongliftState& state, const Catalogue& catalogue, Log& log, Prompter& prompter)
      : state_(state), catalogue_(catalogue), log_(log), prompter_(prompter) {}

  void setScanEnabled(bool enabled) override { events << (enabled ? "enable scan" : "disable scan"); }
  void pumpMessages() override { events << QStringLiteral("pump"); }
  void setOpensiPodList(iPodListOpener button, bool opens) override {
    // Recorded as "<button> opens list" or "<button> no list", for example "scan opens list" when
    // several iPods are found.
    events << QStringLiteral("%1 %2 list").arg(name(button), opens ? "opens" : "no");
  }
  void dropDowniPodList(iPodListOpener button) override { events << QStringLiteral("drop down ") + name(button); }
  // Runs the real library loader on the selected drive, so the songs reach the state and the log
  // gets its lines; the event ends with " failed" only when loading fails.
  void loadSelectediPod() override {
    RunView view;
    const LoadResult result = iPodLibraryLoader(state_, catalogue_, log_, prompter_, view).loadiPodLibrary();
    events << QStringLiteral("load ") + state_.iPodDrive + (result.ok ? "" : " failed");
  }
  void ShowCheckHint() override { events << QStringLiteral("hint"); }
  // Records the drive selected at the time, which shows which list entry or single iPod the
  // install was started for.
  void Install() override { events << QStringLiteral("install ") + state_.iPodDrive; }

  QStringList events;

 private:
  // Maps each button to the word used in events; None, and any value outside the enum, gives
  // "none".
  static QString name(iPodListOpener button) {
    switch (button) {
      case iPodListOpener::Scan:
        return QStringLiteral("scan");
      case iPodListOpener::Install:
        return QStringLiteral("install");
      case iPodListOpener::None:
        break;
    }
    return QStringLiteral("none");
  }

  SongliftState& state_;
  const Catalogue& catalogue_;
  Log& log_;
  Prompter& prompter_;
};

}  // namespace

// Lets VolumeSpecs be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(VolumeSpecs)

class TestiPodScan : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { catalogue_.load(QStringLiteral("ENG"), QStringLiteral("4.2")); }
  void init();
  void cleanup();

  void findsiPods_data();
  void findsiPods();
  void vanishedVolumeIsSkipped();

  void scanWithoutiPodWarnsAndCanScanAgain();
  void scanWithOneiPodLoadsIt();
  void scanLoadsAnIPodWithOnlyTheCompressedDatabase();
  void scanWithSeveraliPodsOpensTheList();
  void choosingAnEntry_data();
  void choosingAnEntry();
  void installCommand_data();
  void installCommand();

  void openFolder_data();
  void openFolder();
  void theOpenedFolderIsSynchronisedUntilAScanSelectsAnother_data();
  void theOpenedFolderIsSynchronisedUntilAScanSelectsAnother();

 private:
  // The caption of a volume added under name.
  QString caption(const QString& name, const QString& label) const {
    // Matches the captions the scan builds: the volume's mount root, a colon and a space, then its
    // label, which may be empty.
    return volumes_->basePath() + QLatin1Char('/') + name + QStringLiteral(": ") + label;
  }
  void addVolumes(const VolumeSpecs& specs);
  QString root(const QString& name) const { return volumes_->basePath() + QLatin1Char('/') + name; }

  Catalogue catalogue_;
  std::unique_ptr<QTemporaryDir> programFolder_;
  std::unique_ptr<FakeVolumeLister> volumes_;
  // Written into the program folder; tests read its lines to check whether a load logged its
  // start.
  std::unique_ptr<Log> log_;
  std::unique_ptr<SongliftState> state_;
  std::unique_ptr<ScriptedPrompter> prompter_;
  std::unique_ptr<RecordingView> view_;
  std::unique_ptr<iPodScan> scan_;
};

void TestiPodScan::init() {
  programFolder_ = std::make_unique<QTemporaryDir>();
  QVERIFY(programFolder_->isValid());
  volumes_ = std::make_unique<FakeVolumeLister>();
  QVERIFY(!volumes_->basePath().isEmpty());
  log_ = std::make_unique<Log>(catalogue_, programFolder_->filePath(QStringLiteral("songlift4.log")));
  state_ = std::make_unique<SongliftState>();
  prompter_ = std::make_unique<ScriptedPrompter>();
  view_ = std::make_unique<RecordingView>(*state_, catalogue_, *log_, *prompter_);
  // The program folder path is passed with a trailing separator, which is where the scan looks for
  // the marker files that widen the search.
  scan_ = std::make_unique<iPodScan>(*state_, catalogue_, *prompter_, *volumes_, programFolder_->path() + '/', *view_);
}

void TestiPodScan::cleanup() {
  // Reverse of construction: the scan and the view hold references to the objects made before
  // them, so they are destroyed first.
  scan_.reset();
  view_.reset();
  prompter_.reset();
  state_.reset();
  log_.reset();
  volumes_.reset();
  programFolder_.reset();
}

// A volume that cannot be mounted or filled fails the test with its name as the message.
void TestiPodScan::addVolumes(const VolumeSpecs& specs) {
  for (const VolumeSpec& spec : specs) {
    const QString root = volumes_->addVolume(spec.name, spec.kind, spec.label);
    QVERIFY2(!root.isEmpty(), qPrintable(spec.name));
    QVERIFY2(fill(root, spec.content), qPrintable(spec.name));
  }
}

void TestiPodScan::findsiPods_data() {
  QTest::addColumn<VolumeSpecs>("specs");
  QTest::addColumn<QStringList>("markers");
  // Each expected entry is turned into a caption and a mount root by findsiPods, so one string
  // checks both.
  QTest::addColumn<QStringList>("expected");  // "name|label" of each entry, in order

  // Touching a file with this name in the program folder lets the scan examine fixed disks.
  const QString hd = QString::fromLatin1(kSearchOnFixedDisksMarker);
  const QString ram = QString::fromLatin1(kSearchOnRamDisksMarker);
  // 70 characters, longer than the 63 a caption keeps, so the cut can be seen.
  const QString longLabel = QString(70, QLatin1Char('L'));

  QTest::newRow("nothing mounted") << VolumeSpecs{} << QStringList{} << QStringList{};
  QTest::newRow("one removable iPod") << VolumeSpecs{{"E", VolumeKind::Removable, "MY IPOD", Content::iPod}}
                                      << QStringList{} << QStringList{"E|MY IPOD"};
  // The lister returns G, the stick and E in that order, but the entries must come back sorted by
  // mount root, E before G; the empty stick adds nothing.
  QTest::newRow("two iPods in mount-root order, whatever the listing order")
      << VolumeSpecs{{"G", VolumeKind::Removable, "SECOND", Content::iPod},
                     {"stick", VolumeKind::Removable, "DATA", Content::Empty},
                     {"E", VolumeKind::Removable, "FIRST", Content::iPod}}
      << QStringList{} << QStringList{"E|FIRST", "G|SECOND"};
  QTest::newRow("iTunes folder without Music folder is no iPod")
      << VolumeSpecs{{"E", VolumeKind::Removable, "MY IPOD", Content::iTunesFolderOnly}} << QStringList{}
      << QStringList{};
  QTest::newRow("a file named Music is no iPod")
      << VolumeSpecs{{"E", VolumeKind::Removable, "MY IPOD", Content::MusicIsAFile}} << QStringList{} << QStringList{};
  QTest::newRow("fixed disk ignored without marker")
      << VolumeSpecs{{"hd", VolumeKind::Fixed, "DISK", Content::iPod}} << QStringList{} << QStringList{};
  QTest::newRow("fixed disk examined with marker")
      << VolumeSpecs{{"hd", VolumeKind::Fixed, "DISK", Content::iPod}} << QStringList{hd} << QStringList{"hd|DISK"};
  QTest::newRow("RAM marker does not widen to fixed disks")
      << VolumeSpecs{{"hd", VolumeKind::Fixed, "DISK", Content::iPod}} << QStringList{ram} << QStringList{};
  QTest::newRow("RAM disk ignored without marker")
      << VolumeSpecs{{"ram", VolumeKind::Ram, "", Content::iPod}} << QStringList{} << QStringList{};
  QTest::newRow("RAM disk examined with marker")
      << VolumeSpecs{{"ram", VolumeKind::Ram, "", Content::iPod}} << QStringList{ram} << QStringList{"ram|"};
  QTest::newRow("disk marker does not widen to RAM disks")
      << VolumeSpecs{{"ram", VolumeKind::Ram, "", Content::iPod}} << QStringList{hd} << QStringList{};
  QTest::newRow("other volumes never examined")
      << VolumeSpecs{{"net", VolumeKind::Other, "SHARE", Content::iPod}} << QStringList{hd, ram} << QStringList{};
  // With both markers, removable, fixed and RAM volumes are all examined, and they are sorted by
  // root (a, b, c); the Other volume d is still left out.
  QTest::newRow("all kinds with both markers") << VolumeSpecs{{"c", VolumeKind::Ram, "R", Content::iPod},
                                                              {"b", VolumeKind::Fixed, "F", Content::iPod},
                                                              {"a", VolumeKind::Removable, "U", Content::iPod},
                                                              {"d", VolumeKind::Other, "O", Content::iPod}}
                                               << QStringList{hd, ram} << QStringList{"a|U", "b|F", "c|R"};
  QTest::newRow("no label") << VolumeSpecs{{"E", VolumeKind::Removable, "", Content::iPod}} << QStringList{}
                            << QStringList{"E|"};
  // Only the first 63 characters of the 70-character label appear in the caption.
  QTest::newRow("label cut at 63 characters") << VolumeSpecs{{"E", VolumeKind::Removable, longLabel, Content::iPod}}
                                              << QStringList{} << QStringList{"E|" + longLabel.left(63)};
  // Percent signs and non-Latin letters must come through unchanged in both root and label, so any
  // formatting step must not treat %s as a placeholder.
  QTest::newRow("label and root with placeholders and non-Latin letters")
      << VolumeSpecs{{"Ü %s", VolumeKind::Removable, "Müller's 100%s", Content::iPod}} << QStringList{}
      << QStringList{"Ü %s|Müller's 100%s"};
}

void TestiPodScan::findsiPods() {
  QFETCH(VolumeSpecs, specs);
  QFETCH(QStringList, markers);
  QFETCH(QStringList, expected);
  addVolumes(specs);
  // Markers are created after the volumes and before the scan, since the scan looks for them each
  // time it runs.
  for (const QString& marker : markers) QVERIFY(touch(programFolder_->filePath(marker)));

  QStringList captions, roots;
  for (const QString& entry : expected) {
    const QStringList parts = entry.split(QLatin1Char('|'));
    captions << caption(parts.at(0), parts.at(1));
    roots << root(parts.at(0));
  }

  const QList<iPodListEntry> found = scan_->scanDrives();
  QStringList foundCaptions, foundRoots;
  for (const iPodListEntry& entry : found) {
    foundCaptions << entry.caption;
    foundRoots << entry.mountRoot;
  }
  QCOMPARE(foundCaptions, captions);
  QCOMPARE(foundRoots, roots);
  // The shared scan of the synchronisation and the report sees the same list.
  QCOMPARE(findiPods(*volumes_, catalogue_, programFolder_->path()).size(), expected.size());
  // The drive scan itself touches neither the selection, the user nor the log.
  QCOMPARE(state_->iPodDrive, QStringLiteral("0"));
  QVERIFY(prompter_->shown().isEmpty());
  QVERIFY(log_->lines().isEmpty());
}

void TestiPodScan::vanishedVolumeIsSkipped() {
  // A volume that is listed but whose folder does not exist must be skipped without stopping the
  // scan of the others.
  volumes_->addVanishedVolume(volumes_->basePath() + QStringLiteral("/gone"), VolumeKind::Removable);
  addVolumes({{"E", VolumeKind::Removable, "MY IPOD", Content::iPod}});
  const QList<iPodListEntry> found = scan_->scanDrives();
  QCOMPARE(found.size(), 1);
  QCOMPARE(found.first().caption, caption("E", "MY IPOD"));
}

void TestiPodScan::scanWithoutiPodWarnsAndCanScanAgain() {
  // A volume with only an iTunes folder is no iPod, so the scan ends with the warning.
  addVolumes({{"E", VolumeKind::Removable, "STICK", Content::iTunesFolderOnly}});
  scan_->ScanCommand();

  // The button is disabled and messages pumped before the search, and the button is enabled again
  // afterwards; with nothing found, no list is set up and nothing is loaded.
  QCOMPARE(view_->events, (QStringList{"disable scan", "pump", "enable scan"}));
  QCOMPARE(prompter_->shown().size(), 1);
  const ScriptedPrompter::Shown& shown = prompter_->shown().first();
  QCOMPARE(shown.text, kNoiPodWarning);
  QCOMPARE(shown.caption, QStringLiteral("Songlift"));
  QCOMPARE(shown.icon, MessageIcon::Warning);
  QVERIFY(!shown.question);
  // "0" is the state's value when no iPod is selected; a failed scan leaves it that way and logs
  // nothing.
  QCOMPARE(state_->iPodDrive, QStringLiteral("0"));
  QVERIFY(log_->lines().isEmpty());
  QVERIFY(scan_->iPodList().isEmpty());

  // Connecting the iPod and scanning again at once finds and loads it.
  addVolumes({{"G", VolumeKind::Removable, "MY IPOD", Content::iPod}});
  view_->events.clear();
  scan_->ScanCommand();
  QCOMPARE(view_->events,
           (QStringList{"disable scan", "pump", "scan no list", "load " + root("G"), "enable scan", "hint"}));
  QCOMPARE(prompter_->shown().size(), 1);
}

void TestiPodScan::scanWithOneiPodLoadsIt() {
  // Without marker files the fixed and RAM volumes are not examined, so only E counts and it is
  // loaded without offering a list.
  addVolumes({{"E", VolumeKind::Removable, "MY IPOD", Content::iPod},
              {"hd", VolumeKind::Fixed, "DISK", Content::iPod},
              {"ram", VolumeKind::Ram, "", Content::iPod}});
  // A scan by hand ends any synchronisation flag left set, so the load logs its start line.
  state_->AutoSyncActive = true;
  scan_->ScanCommand();

  QCOMPARE(view_->events,
           (QStringList{"disable scan", "pump", "scan no list", "load " + root("E"), "enable scan", "hint"}));
  QCOMPARE(state_->iPodDrive, root("E"));
  QVERIFY(!state_->AutoSyncActive);
  QCOMPARE(state_->iPodSongs.size(), 2);
  QVERIFY(prompter_->shown().isEmpty());
  // The load writes an empty line and then the start line; only the end of the start line is
  // compared, so whatever precedes it does not matter.
  QCOMPARE(log_->lines().size(), 2);
  QCOMPARE(log_->lines().at(0), QString());
  QVERIFY2(log_->lines().at(1).endsWith(QStringLiteral("  Started scanning iPod on drive ") + root("E") + ':'),
           qPrintable(log_->lines().at(1)));
  QCOMPARE(scan_->listOpener(), iPodListOpener::None);
}

void TestiPodScan::scanLoadsAnIPodWithOnlyTheCompressedDatabase() {
  // Loading must fall back to iTunesCDB, since this volume's iTunesDB is empty, and still find
  // both tracks.
  addVolumes({{"E", VolumeKind::Removable, "NANO", Content::LateriPod}});
  scan_->ScanCommand();
  QCOMPARE(view_->events,
           (QStringList{"disable scan", "pump", "scan no list", "load " + root("E"), "enable scan", "hint"}));
  QCOMPARE(state_->iPodSongs.size(), 2);
  QVERIFY(prompter_->shown().isEmpty());
}

void TestiPodScan::scanWithSeveraliPodsOpensTheList() {
  addVolumes(
      {{"G", VolumeKind::Removable, "SECOND", Content::iPod}, {"E", VolumeKind::Removable, "FIRST", Content::iPod}});
  scan_->ScanCommand();

  // The Scan button stays disabled until the list has dropped down; nothing is loaded yet.
  QCOMPARE(view_->events, (QStringList{"disable scan", "pump", "scan opens list", "drop down scan"}));
  QCOMPARE(scan_->listOpener(), iPodListOpener::Scan);
  QCOMPARE(scan_->iPodList().size(), 2);
  // Entries are sorted by mount root, so E comes first even though G was added first.
  QCOMPARE(scan_->iPodList().at(0).caption, caption("E", "FIRST"));
  QCOMPARE(scan_->iPodList().at(1).caption, caption("G", "SECOND"));
  QCOMPARE(state_->iPodDrive, QStringLiteral("0"));
  QVERIFY(log_->lines().isEmpty());
  QVERIFY(prompter_->shown().isEmpty());

  view_->events.clear();
  // Reporting the list as opened from Scan enables the button again and nothing else.
  scan_->iPodListOpened(iPodListOpener::Scan);
  QCOMPARE(view_->events, QStringList{"enable scan"});

  view_->events.clear();
  // Index 1 is G in the sorted list. Choosing it loads G, enables the button, shows the hint and
  // clears the list opener.
  scan_->iPodListEntryChosen(1);
  QCOMPARE(view_->events, (QStringList{"load " + root("G"), "enable scan", "hint"}));
  QCOMPARE(state_->iPodDrive, root("G"));
  QCOMPARE(state_->iPodSongs.size(), 2);
  QCOMPARE(scan_->listOpener(), iPodListOpener::None);
}

void TestiPodScan::choosingAnEntry_data() {
  QTest::addColumn<QString>("command");     // "scan" or "install": the command that found the iPods
  QTest::addColumn<QString>("openedFrom");  // the button whose list was opened; "" for none reported
  QTest::addColumn<int>("index");
  QTest::addColumn<QStringList>("expected");  // events after the choice; "@E" stands for E's root

  QTest::newRow("scan, first entry") << "scan"
                                     << "scan" << 0 << QStringList{"load @E", "enable scan", "hint"};
  // An index past the end of the two-entry list falls back to the first entry, E.
  QTest::newRow("scan, index beyond the list takes the first")
      << "scan"
      << "scan" << 5 << QStringList{"load @E", "enable scan", "hint"};
  // Without a reported opening, the choice follows the command that found the iPods, here Scan, so
  // the entry is loaded.
  QTest::newRow("scan, opening not reported") << "scan"
                                              << "" << 1 << QStringList{"load @G", "enable scan", "hint"};
  QTest::newRow("install, second entry") << "install"
                                         << "install" << 1 << QStringList{"install @G"};
  // When the list was opened from a button, that button decides the action, whichever command
  // built the list.
  QTest::newRow("install found them, list opened from Scan loads")
      << "install"
      << "scan" << 1 << QStringList{"load @G", "enable scan", "hint"};
  QTest::newRow("scan found them, list opened from install installs") << "scan"
                                                                      << "install" << 0 << QStringList{"install @E"};
}

void TestiPodScan::choosingAnEntry() {
  QFETCH(QString, command);
  QFETCH(QString, openedFrom);
  QFETCH(int, index);
  QFETCH(QStringList, expected);
  addVolumes(
      {{"E", VolumeKind::Removable, "FIRST", Content::iPod}, {"G", VolumeKind::Removable, "SECOND", Content::iPod}});
  // Volume roots are known only after addVolumes, so the placeholders are replaced here.
  expected.replaceInStrings(QStringLiteral("@E"), root("E"));
  expected.replaceInStrings(QStringLiteral("@G"), root("G"));

  if (command == QLatin1String("scan"))
    scan_->ScanCommand();
  else
    scan_->InstallCommand();
  // An empty openedFrom reports no opening at all, leaving the scan to rely on the command that
  // ran.
  if (openedFrom == QLatin1String("scan")) scan_->iPodListOpened(iPodListOpener::Scan);
  if (openedFrom == QLatin1String("install")) scan_->iPodListOpened(iPodListOpener::Install);
  // Events from the command itself are dropped, so only what the choice causes is compared.
  view_->events.clear();
  scan_->iPodListEntryChosen(index);

  QCOMPARE(view_->events, expected);
  QCOMPARE(scan_->listOpener(), iPodListOpener::None);
}

void TestiPodScan::installCommand_data() {
  QTest::addColumn<VolumeSpecs>("specs");
  QTest::addColumn<QStringList>("expected");
  QTest::addColumn<bool>("warned");
  QTest::addColumn<QString>("drive");  // iPodDrive afterwards: a volume name, or "0"

  // Install does not disable or enable the Scan button; it only pumps messages. With no iPod it
  // shows the same warning as Scan.
  QTest::newRow("no iPod") << VolumeSpecs{} << QStringList{"pump"} << true << "0";
  // A single iPod is selected and handed to the install at once, with no list offered.
  QTest::newRow("one iPod is installed on at once")
      << VolumeSpecs{{"E", VolumeKind::Removable, "MY IPOD", Content::iPod}}
      << QStringList{"pump", "install no list", "install @E"} << false << "E";
  // The install button offers the list; it opens when the user clicks it.
  QTest::newRow("several iPods") << VolumeSpecs{{"E", VolumeKind::Removable, "A", Content::iPod},
                                                {"G", VolumeKind::Removable, "B", Content::iPod}}
                                 << QStringList{"pump", "install opens list"} << false << "0";
}

void TestiPodScan::installCommand() {
  QFETCH(VolumeSpecs, specs);
  QFETCH(QStringList, expected);
  QFETCH(bool, warned);
  QFETCH(QString, drive);
  addVolumes(specs);
  expected.replaceInStrings(QStringLiteral("@E"), root("E"));

  scan_->InstallCommand();

  QCOMPARE(view_->events, expected);
  QCOMPARE(state_->iPodDrive, drive == QLatin1String("0") ? drive : root(drive));
  QCOMPARE(prompter_->shown().size(), warned ? 1 : 0);
  if (warned) {
    QCOMPARE(prompter_->shown().first().text, kNoiPodWarning);
    QCOMPARE(prompter_->shown().first().caption, QStringLiteral("Songlift"));
    QCOMPARE(prompter_->shown().first().icon, MessageIcon::Warning);
  }
  QCOMPARE(scan_->listOpener(), specs.size() > 1 ? iPodListOpener::Install : iPodListOpener::None);
  // The install command never loads a library, so nothing is logged in any row.
  QVERIFY(log_->lines().isEmpty());
}

void TestiPodScan::openFolder_data() {
  // Below a temporary folder: "copy" holds an iPod copied to disk (without Music, as a copy of an
  // iPod without songs has it), "plain" is a folder without iPod_Control, "file" holds a file
  // named iPod_Control, "link" points at "copy" and "mountlink" at the mounted iPod "E".
  QTest::addColumn<QString>("given");     // as the user names it; "@" stands for the temporary folder
  // Names below the temporary folder, so each row's expected root is rebuilt from the canonical
  // base at run time.
  QTest::addColumn<QString>("expected");  // the root opened, below the temporary folder, or "" when refused
  QTest::addColumn<bool>("mounted");      // the root is a mounted volume's, so the eject question sees it

  QTest::newRow("the copy") << "@/copy"
                            << "copy" << false;
  QTest::newRow("with a trailing separator") << "@/copy/"
                                             << "copy" << false;
  QTest::newRow("its iPod_Control folder") << "@/copy/iPod_Control"
                                           << "copy" << false;
  // Resolved against the current folder, which openFolder sets to the temporary folder for the
  // call.
  QTest::newRow("a relative path") << "copy"
                                   << "copy" << false;
  // The dot-dot part must be removed, so plain/../copy opens copy itself.
  QTest::newRow("with a dot-dot part") << "@/plain/../copy"
                                       << "copy" << false;
  // A link is followed to its target, so the root opened is copy, not link.
  QTest::newRow("a symbolic link to it") << "@/link"
                                         << "copy" << false;
  // Through the link the mount root of E is opened, so the root stays recognised as a connected
  // volume.
  QTest::newRow("a link to a mounted iPod is that iPod") << "@/mountlink"
                                                         << "volumes/E" << true;
  QTest::newRow("a folder without iPod_Control") << "@/plain"
                                                 << "" << false;
  // iPod_Control is accepted as given and resolved to its parent, but a folder deeper inside is
  // refused.
  QTest::newRow("a folder inside iPod_Control") << "@/copy/iPod_Control/iTunes"
                                                << "" << false;
  QTest::newRow("iPod_Control is a file") << "@/file"
                                          << "" << false;
  QTest::newRow("no such folder") << "@/gone"
                                  << "" << false;
  QTest::newRow("the database file") << "@/copy/iPod_Control/iTunes/iTunesDB"
                                     << "" << false;
  QTest::newRow("nothing named") << ""
                                 << "" << false;
}

void TestiPodScan::openFolder() {
  QFETCH(QString, given);
  QFETCH(QString, expected);
  QFETCH(bool, mounted);

  QTemporaryDir dir;
  // Canonical form, so that links in the temporary path do not make the resolved roots differ from
  // the expected ones.
  const QString base = QFileInfo(dir.path()).canonicalFilePath();
  // iTunesFolderOnly makes copy/iPod_Control/iTunes without Music, and the database copied in next
  // makes it loadable.
  QVERIFY(fill(base + QStringLiteral("/copy"), Content::iTunesFolderOnly));
  QVERIFY(QFile::copy(QStringLiteral(SONGLIFT_FIXTURES_DIR "/itunesdb/small-2-tracks.itunesdb"),
                      base + QStringLiteral("/copy/iPod_Control/iTunes/iTunesDB")));
  QVERIFY(QDir().mkpath(base + QStringLiteral("/plain")));
  QVERIFY(QDir().mkpath(base + QStringLiteral("/file")));
  QVERIFY(touch(base + QStringLiteral("/file/iPod_Control")));
  QVERIFY(QFile::link(base + QStringLiteral("/copy"), base + QStringLiteral("/link")));
  // The iPod connected and loaded before: a refused folder leaves it selected and loaded.
  addVolumes({{"E", VolumeKind::Removable, "MY IPOD", Content::iPod}});
  QVERIFY(QFile::link(root("E"), base + QStringLiteral("/mountlink")));
  // E is scanned and loaded first, so a refused folder can be shown to leave that selection and
  // its songs in place.
  scan_->ScanCommand();
  QCOMPARE(state_->iPodDrive, root("E"));
  view_->events.clear();
  // Counted after the scan's own log lines, so only lines added by openFolder are compared below.
  const qsizetype logLines = log_->lines().size();
  // Set so the test can show that opening a folder by hand clears the flag, as a scan does.
  state_->AutoSyncActive = true;

  const QString previousFolder = QDir::currentPath();
  // The current folder is restored right after the call, before any comparison can return early
  // and leave it changed.
  QDir::setCurrent(base);
  // QString::replace changes given in place, so the warning text compared below contains the
  // expanded path, not the "@" form.
  const bool opened = scan_->openFolder(given.replace(QLatin1Char('@'), base));
  QDir::setCurrent(previousFolder);

  // A refused folder shows one warning that names the folder as given and changes nothing else: no
  // view events, no new log lines, the old selection kept and no opened folder recorded.
  if (expected.isEmpty()) {
    QVERIFY(!opened);
    QCOMPARE(prompter_->shown().size(), 1);
    QCOMPARE(prompter_->shown().first().text,
             QStringLiteral("The folder ") + given +
                 QStringLiteral(" holds no iPod_Control folder.\r\n\r\nPlease choose the top folder of your iPod or "
                                "of its copy: the folder in which iPod_Control lies."));
    QCOMPARE(prompter_->shown().first().caption, QStringLiteral("Songlift"));
    QCOMPARE(prompter_->shown().first().icon, MessageIcon::Warning);
    QVERIFY(view_->events.isEmpty());
    QCOMPARE(state_->iPodDrive, root("E"));
    QCOMPARE(state_->iPodSongs.size(), 2);
    QVERIFY(scan_->openedFolder().isEmpty());
    QCOMPARE(log_->lines().size(), logLines);
    return;
  }
  const QString root = expected == QLatin1String("volumes/E") ? this->root("E") : base + '/' + expected;
  QVERIFY(opened);
  QVERIFY(prompter_->shown().isEmpty());
  // Opening a folder runs the same sequence as a scan with one iPod, except that no list is set
  // up.
  QCOMPARE(view_->events, (QStringList{"disable scan", "pump", "load " + root, "enable scan", "hint"}));
  QCOMPARE(state_->iPodDrive, root);
  QCOMPARE(scan_->openedFolder(), root);
  QCOMPARE(state_->iPodSongs.size(), 2);
  // The songs are read from below the root opened.
  QVERIFY2(state_->iPodSongs.first().iPodFile.startsWith(root + QStringLiteral("/iPod_Control/Music/")),
           qPrintable(state_->iPodSongs.first().iPodFile));
  // Opened by hand: the load logs its start line, as after a scan.
  QVERIFY(!state_->AutoSyncActive);
  // Exactly two new lines, the empty line and the start line, as in scanWithOneiPodLoadsIt.
  QCOMPARE(log_->lines().size(), logLines + 2);
  // True only for the row that reaches the mounted volume E through a link; a folder on disk is
  // not a connected iPod.
  QCOMPARE(iPodStillConnected(state_->iPodDrive, *volumes_), mounted);
}

void TestiPodScan::theOpenedFolderIsSynchronisedUntilAScanSelectsAnother_data() {
  QTest::addColumn<QString>("after");         // what happens once the folder is opened
  // Compared with iPodForSync at the end; "folder" stands for the opened folder's canonical path.
  QTest::addColumn<QString>("synchronised");  // "folder", a volume's name, or "" for none
  // Whether openedFolder still returns the folder at the end.
  QTest::addColumn<bool>("stillOpened");

  QTest::newRow("nothing") << ""
                           << "folder" << true;
  QTest::newRow("the iPod is connected") << "connect E"
                                         << "folder" << true;
  QTest::newRow("a scan selects the iPod") << "connect E, scan"
                                           << "E" << false;
  QTest::newRow("a scan finds none") << "scan"
                                     << "folder" << true;
  QTest::newRow("a scan finds several, none chosen yet") << "connect E, connect G, scan"
                                                         << "folder" << true;
  QTest::newRow("a scan finds several, one chosen") << "connect E, connect G, scan, choose G"
                                                    << "E" << false;
  QTest::newRow("installing on the iPod") << "connect E, install"
                                          << "folder" << true;
  QTest::newRow("the folder loses iPod_Control, the iPod is connected") << "connect E, remove"
                                                                        << "E" << true;
  QTest::newRow("the folder loses iPod_Control") << "remove"
                                                 << "" << true;
}

void TestiPodScan::theOpenedFolderIsSynchronisedUntilAScanSelectsAnother() {
  QFETCH(QString, after);
  QFETCH(QString, synchronised);
  QFETCH(bool, stillOpened);

  QTemporaryDir dir;
  // Canonical form, so that it equals the root openFolder records.
  const QString folder = QFileInfo(dir.path()).canonicalFilePath();
  QVERIFY(fill(folder, Content::iPod));
  // Nothing has been opened or scanned yet, so there is nothing to synchronise.
  QVERIFY(scan_->iPodForSync().isEmpty());
  QVERIFY(scan_->openFolder(folder));
  // Steps run in order: "connect X" mounts an iPod volume named X, "choose G" picks the second
  // list entry, "remove" deletes the folder's iPod_Control, and any other step fails the test.
  for (const QString& step : after.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
    if (step.startsWith(QLatin1String("connect ")))
      addVolumes({{step.mid(8), VolumeKind::Removable, "IPOD", Content::iPod}});
    else if (step == QLatin1String("scan"))
      scan_->ScanCommand();
    else if (step == QLatin1String("choose G"))
      scan_->iPodListEntryChosen(1);
    else if (step == QLatin1String("install"))
      scan_->InstallCommand();
    else if (step == QLatin1String("remove"))
      QVERIFY(QDir(folder + QStringLiteral("/iPod_Control")).removeRecursively());
    else
      QFAIL(qPrintable(step));
  }

  // Expands the column: the opened folder, no root at all, or the mount root of the named volume.
  const QString expected = synchronised == QLatin1String("folder") ? folder
                           : synchronised.isEmpty()                ? QString()
                                                                   : root(synchronised);
  QCOMPARE(scan_->iPodForSync(), expected);
  QCOMPARE(scan_->openedFolder(), stillOpened ? folder : QString());
}

QTEST_GUILESS_MAIN(TestiPodScan)
#include "tst_ipodscan.moc"
