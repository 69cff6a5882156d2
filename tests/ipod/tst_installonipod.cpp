/*
 * Tests the installer that copies the program's files from a temporary program folder into a
 * Songlift folder on a fake removable volume with iPod_Control/Music. Each test builds a fresh
 * installer through installer(), which wires together the shared state, catalogue, scripted
 * prompter and recording view, and answers free-space queries only for the iPod root. Queued
 * prompter answers drive the confirmation question. The messages shown and the view's event list
 * are then compared with the expected texts and cursor steps. cleanup fails any test that left a
 * queued answer unused.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/appinfo.h"
#include "core/catalogue.h"
#include "core/songliftstate.h"
#include "ipod/installonipod.h"
#include "support/fakevolumelister.h"
#include "support/scriptedprompter.h"

namespace {

// The line break the installer's messages use; expected texts are built with it so they match
// exactly.
const QString kCrLf = QStringLiteral("\r\n");

// The window as the installation sees it: records what it is asked to do.
class RecordingInstallView : public InstallView {
 public:
  // Each call appends one word, so a test can compare the whole sequence of busy, cursor, pump and
  // wait requests in order.
  void showInstalling(bool installing) override { events << (installing ? "busy" : "idle"); }
  void showNormalCursor(bool normal) override { events << (normal ? "normal cursor" : "hourglass"); }
  void pumpMessages() override { events << QStringLiteral("pump"); }
  void Wait(int milliseconds) override { events << QStringLiteral("wait %1").arg(milliseconds); }
  QStringList events;
};

// A prompter whose answer to the question also runs something, as if it happened while the user
// read it.
class ActingPrompter : public ScriptedPrompter {
 public:
  // Runs just before the scripted answer is returned, so a test can change the disk between the
  // question and the copying; when empty, asking behaves like the plain ScriptedPrompter.
  std::function<void()> whileAsking;
  bool askYesNo(const QString& text, const QString& caption, MessageIcon icon) override {
    if (whileAsking) whileAsking();
    return ScriptedPrompter::askYesNo(text, caption, icon);
  }
};

// True only when the file opened and every byte was written; opening for writing truncates an
// existing file first.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as the marker text rather than as an empty array, so an empty
// copy does not pass for a missing one.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The names of the program's five files as this program calls them, and sizes that add up to
// something recognisable.
const QStringList kProgramFiles = {"songlift", "songlift.html", "ReadMe.rtf", "License.rtf", "songlift.ini"};

}  // namespace

// init gives every test slot its own program folder, fake iPod volume and cleared prompter and
// view; the catalogue is loaded once for all of them.
class TestInstallOniPod : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { catalogue_.load(QStringLiteral("ENG"), QStringLiteral("4.2")); }
  void init();
  void cleanup();

  void installFilesInOrder();
  void freeSpaceBoundary_data();
  void freeSpaceBoundary();
  void onlyTheExecutablePresent();
  void existingFolderIsReused();
  void failedCopyIsReportedAndTheRestCopied();
  void fileGoneBeforeItsTurnIsSkipped();
  void noiPodSelected();
  void userDeclines();

 private:
  void putProgramFiles(const QStringList& names);
  qint64 sizeOf(const QStringList& names) const;
  iPodInstaller installer(std::optional<qint64> freeBytes);
  // The path a program file gets once installed: the Songlift folder directly below the iPod root.
  QString installed(const QString& name) const { return root_ + QStringLiteral("/Songlift/") + name; }
  // The final message of a successful install, with two line breaks after the first sentence and
  // the launch path on its own line, indented by one space.
  QString successText() const {
    return QStringLiteral("Songlift is now installed on your iPod.") + kCrLf + kCrLf +
           QStringLiteral("To start Songlift open it from") + kCrLf + QStringLiteral(" ") + root_ +
           QStringLiteral("/Songlift/Songlift.exe");
  }

  Catalogue catalogue_;
  // Holds the program's own files; the installer is told that the executable lives here, so the
  // other files are looked up beside it.
  std::unique_ptr<QTemporaryDir> program_;
  std::unique_ptr<FakeVolumeLister> volumes_;
  // Mount root of the fake iPod. It is also the only folder for which installer() reports free
  // space.
  QString root_;
  AppInfo info_;
  SongliftState state_;
  ActingPrompter prompter_;
  RecordingInstallView view_;
};

// The volume gets iPod_Control/Music so that it looks like an iPod, and iPodDrive is set to its
// root so the installer has an iPod selected; noiPodSelected overrides that.
void TestInstallOniPod::init() {
  program_ = std::make_unique<QTemporaryDir>();
  QVERIFY(program_->isValid());
  volumes_ = std::make_unique<FakeVolumeLister>();
  root_ = volumes_->addVolume(QStringLiteral("MY IPOD"), VolumeKind::Removable, QStringLiteral("MY IPOD"));
  QVERIFY(!root_.isEmpty());
  QVERIFY(FakeVolumeLister::makeFolder(root_, QStringLiteral("iPod_Control/Music")));
  info_ = AppInfo::make(program_->filePath(QStringLiteral("songlift")), program_->filePath(QStringLiteral("config")),
                        QStringLiteral("4.2.0.0"), QDateTime::currentDateTime());
  state_ = SongliftState();
  state_.iPodDrive = root_;
  // The prompter and view are members reused across tests, so their answers, records and the
  // acting hook must be emptied here.
  prompter_.clear();
  prompter_.whileAsking = nullptr;
  view_.events.clear();
}

void TestInstallOniPod::cleanup() {
  // Every queued answer must have been asked for; a test that queues an answer the installer never
  // uses fails here.
  QCOMPARE(prompter_.pendingAnswers(), 0);
  volumes_.reset();
  program_.reset();
}

// Only names from kProgramFiles are expected, so that indexOf finds them and each file gets a
// distinct size.
void TestInstallOniPod::putProgramFiles(const QStringList& names) {
  for (const QString& name : names) {
    // Each file's content names it and gives it its own size.
    QVERIFY(writeFile(program_->filePath(name), name.toUtf8().repeated(kProgramFiles.indexOf(name) + 3)));
  }
}

qint64 TestInstallOniPod::sizeOf(const QStringList& names) const {
  qint64 sum = 0;
  // A name whose file is absent adds 0, since QFileInfo reports size 0 for a missing file.
  for (const QString& name : names) sum += QFileInfo(program_->filePath(name)).size();
  return sum;
}

// The free-space function is called with a folder. The exact root_ string gets freeBytes, and any
// other folder, the program's disk included, gets no answer.
iPodInstaller TestInstallOniPod::installer(std::optional<qint64> freeBytes) {
  return iPodInstaller(state_, catalogue_, prompter_, info_, program_->filePath(QStringLiteral("songlift")), view_,
                       [freeBytes, this](const QString& folder) {
                         // The room is asked of the iPod, never of the program's own disk.
                         return folder == root_ ? freeBytes : std::optional<qint64>();
                       });
}

void TestInstallOniPod::installFilesInOrder() {
  QStringList expected;
  for (const QString& name : kProgramFiles) expected << QDir(program_->path()).absoluteFilePath(name);
  // Neither installer call runs Install, so 0 free bytes is never checked. The list holds absolute
  // paths in kProgramFiles order, and the target ends with a separator.
  QCOMPARE(installer(0).installFiles(), expected);
  QCOMPARE(installer(0).targetFolder(), root_ + QStringLiteral("/Songlift/"));
}

void TestInstallOniPod::freeSpaceBoundary_data() {
  QTest::addColumn<qint64>("extraBytes");
  QTest::addColumn<bool>("enough");
  // extraBytes is added to the exact room needed, so the rows probe the comparison at the boundary
  // and one byte on either side of it.
  QTest::newRow("exactly the files and the spare room") << qint64(0) << true;
  QTest::newRow("one byte less") << qint64(-1) << false;
  QTest::newRow("plenty") << qint64(1) << true;
}

void TestInstallOniPod::freeSpaceBoundary() {
  QFETCH(qint64, extraBytes);
  QFETCH(bool, enough);
  putProgramFiles(kProgramFiles);
  // With all five files this is 276 + 327675 + extraBytes: 327951 bytes is just enough, and 327950
  // is one short.
  const qint64 free = sizeOf(kProgramFiles) + 327675 + extraBytes;
  // The confirmation question comes only after the room check passes, so an answer is queued only
  // when there is enough room; otherwise cleanup would find it unused.
  if (enough) prompter_.queueAnswers({true});

  QCOMPARE(installer(free).Install(), enough);

  // Too little room stops everything before the question: one error message, no Songlift folder
  // created and no busy or cursor change on the view.
  if (!enough) {
    QCOMPARE(prompter_.shown().size(), 1);
    QCOMPARE(prompter_.shown().first().text,
             QStringLiteral("Not enough disk space on drive %1: available.").arg(root_));
    QCOMPARE(prompter_.shown().first().caption, QStringLiteral("Error"));
    QCOMPARE(prompter_.shown().first().icon, MessageIcon::Error);
    QVERIFY(!QFileInfo::exists(root_ + QStringLiteral("/Songlift")));
    QVERIFY(view_.events.isEmpty());
    return;
  }
  QCOMPARE(prompter_.shown().size(), 2);
  const ScriptedPrompter::Shown& question = prompter_.shown().at(0);
  QVERIFY(question.question);
  QCOMPARE(question.text, QStringLiteral("Install Songlift on iPod, in %1/Songlift/ ?").arg(root_));
  QCOMPARE(question.caption, QStringLiteral("Install on iPod"));
  QCOMPARE(question.icon, MessageIcon::Question);
  const ScriptedPrompter::Shown& done = prompter_.shown().at(1);
  QCOMPARE(done.text, successText());
  QCOMPARE(done.caption, QStringLiteral("Successfully copied."));
  QCOMPARE(done.icon, MessageIcon::Information);
  for (const QString& name : kProgramFiles) QCOMPARE(readFile(installed(name)), readFile(program_->filePath(name)));
  // A clean run only marks the window busy, waits one second and marks it idle again, with no
  // cursor switching or message pumping.
  QCOMPARE(view_.events, (QStringList{"busy", "wait 1000", "idle"}));
}

void TestInstallOniPod::onlyTheExecutablePresent() {
  putProgramFiles({"songlift"});
  prompter_.queueAnswers({true});
  // The room counts only the file that is there.
  QVERIFY(installer(sizeOf({"songlift"}) + 327675).Install());
  // Hidden files are listed too, so any stray temporary file left behind would make this
  // comparison fail.
  QCOMPARE(QDir(root_ + QStringLiteral("/Songlift")).entryList(QDir::Files | QDir::Hidden), QStringList{"songlift"});
  QCOMPARE(readFile(installed("songlift")), readFile(program_->filePath("songlift")));
  QCOMPARE(prompter_.shown().last().text, successText());
}

void TestInstallOniPod::existingFolderIsReused() {
  putProgramFiles(kProgramFiles);
  QVERIFY(FakeVolumeLister::makeFolder(root_, QStringLiteral("Songlift")));
  // The old read-me is longer than the new one, so the byte-for-byte comparison below also proves
  // that the copy replaced the file completely rather than overwriting only its start.
  QVERIFY(writeFile(installed("ReadMe.rtf"), "an older read-me that is much longer than the new one"));
  // A file of the user's own in the reused folder must survive the install untouched.
  QVERIFY(writeFile(installed("notes.txt"), "the user's own"));
  prompter_.queueAnswers({true});

  // One million bytes is far more than the 327951 needed, so room is never the issue in this test
  // or the ones below.
  QVERIFY(installer(1'000'000).Install());
  for (const QString& name : kProgramFiles) QCOMPARE(readFile(installed(name)), readFile(program_->filePath(name)));
  QCOMPARE(readFile(installed("notes.txt")), QByteArray("the user's own"));
  // No temporary file is left beside the copies.
  QCOMPARE(QDir(root_ + QStringLiteral("/Songlift")).entryList(QDir::Files | QDir::Hidden).size(),
           kProgramFiles.size() + 1);
}

void TestInstallOniPod::failedCopyIsReportedAndTheRestCopied() {
  putProgramFiles(kProgramFiles);
  // A folder in the place of the help file: its copy cannot go there.
  QVERIFY(FakeVolumeLister::makeFolder(root_, QStringLiteral("Songlift/songlift.html/inside")));
  prompter_.queueAnswers({true});

  QVERIFY(!installer(1'000'000).Install());
  // Three messages are expected: the confirmation question, the warning for the one failed file,
  // and the closing error summary.
  QCOMPARE(prompter_.shown().size(), 3);
  const ScriptedPrompter::Shown& failure = prompter_.shown().at(1);
  QCOMPARE(failure.text, QStringLiteral("Could not copy the file ") + kCrLf + kCrLf + QStringLiteral("songlift.html"));
  QCOMPARE(failure.caption, QStringLiteral("Error"));
  QCOMPARE(failure.icon, MessageIcon::Warning);
  const ScriptedPrompter::Shown& last = prompter_.shown().at(2);
  QCOMPARE(last.text, QStringLiteral("An error occured while installing on the iPod"));
  QCOMPARE(last.caption, QStringLiteral("Error"));
  QCOMPARE(last.icon, MessageIcon::Information);
  for (const QString& name : kProgramFiles) {
    if (name == QLatin1String("songlift.html")) continue;
    QCOMPARE(readFile(installed(name)), readFile(program_->filePath(name)));
  }
  QVERIFY(QFileInfo(installed("songlift.html")).isDir());
  // While the warning is up, the cursor returns to normal and messages are pumped; the hourglass
  // comes back before the final wait and idle.
  QCOMPARE(view_.events, (QStringList{"busy", "normal cursor", "pump", "hourglass", "wait 1000", "idle"}));
}

void TestInstallOniPod::fileGoneBeforeItsTurnIsSkipped() {
  putProgramFiles(kProgramFiles);
  // The license file is deleted while the user reads the question, that is, after the room was
  // checked but before copying starts.
  prompter_.whileAsking = [this] { QVERIFY(QFile::remove(program_->filePath("License.rtf"))); };
  prompter_.queueAnswers({true});
  QVERIFY(installer(1'000'000).Install());
  QVERIFY(!QFileInfo::exists(installed("License.rtf")));
  // Files after the missing one are still copied, and the run still ends with the success message.
  QVERIFY(QFileInfo::exists(installed("songlift.ini")));
  QCOMPARE(prompter_.shown().last().text, successText());
}

void TestInstallOniPod::noiPodSelected() {
  putProgramFiles(kProgramFiles);
  // The tests treat "0" as no iPod selected; the installer must refuse before asking anything or
  // checking room.
  state_.iPodDrive = QStringLiteral("0");
  QVERIFY(!installer(1'000'000).Install());
  QCOMPARE(prompter_.shown().size(), 1);
  QCOMPARE(prompter_.shown().first().text, QStringLiteral("Please scan your iPod first, then try again."));
  QCOMPARE(prompter_.shown().first().caption, QStringLiteral("No iPod selected"));
  QCOMPARE(prompter_.shown().first().icon, MessageIcon::Warning);
}

void TestInstallOniPod::userDeclines() {
  putProgramFiles(kProgramFiles);
  prompter_.queueAnswers({false});
  // Declining stops before any folder is made or the window is marked busy.
  QVERIFY(!installer(1'000'000).Install());
  QCOMPARE(prompter_.shown().size(), 1);
  QVERIFY(!QFileInfo::exists(root_ + QStringLiteral("/Songlift")));
  QVERIFY(view_.events.isEmpty());
}

QTEST_GUILESS_MAIN(TestInstallOniPod)
#include "tst_installonipod.moc"
