/*
 * Tests OnlineUpdate, which checks a signed control file on a server and installs the files it
 * lists into a program folder. Each test builds a Fixture holding the old version's files, a
 * LocalHttpServer and a SignedUpdate key pair, publishes an update, and drives OnlineUpdate
 * through check and then install. Each of these steps ends with the finished signal, which run
 * waits for. The cases cover the control file URL, a normal install, same or older versions,
 * refused updates, an unreachable server, slow or stalled servers under tight UpdateLimits,
 * cancelling in each step and a large file. Every failure case checks that the folder is exactly
 * as the Fixture left it.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/catalogue.h"
#include "core/settings.h"
#include "support/englishcatalogue.h"
#include "support/localhttpserver.h"
#include "support/onlineupdate.h"
#include "support/signedupdate.h"

namespace {
using Files = QList<std::pair<QString, QByteArray>>;

const QString kNewVersion = QStringLiteral("4.3.0.0");
const QVersionNumber kInstalled({4, 2, 0, 0});
const QByteArray kOldProgram("old program");
const QByteArray kOldReadMe("old read-me");

QByteArray readAll(const QString& path) {
  QFile file(path);
  // A read failure returns "<missing>" rather than empty bytes, so a vanished file never matches
  // expected content.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // true only when the file opened and every byte was written.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The three files are 28, 11 and 23 bytes long, which newerVersionIsInstalled adds up for the
// offered total. One file lies in a subfolder, so install must create folders.
Files newFiles() {
  return {{QStringLiteral("songlift"), QByteArray("new program, somewhat longer")},
          {QStringLiteral("ReadMe.rtf"), QByteArray("new read-me")},
          {QStringLiteral("help/topics.html"), QByteArray("<html>new topics</html>")}};
}

// A program folder with the old version's files, a server and a key pair of the maker.
struct Fixture {
  QTemporaryDir folder;
  LocalHttpServer server;
  SignedUpdate maker;

  Fixture() {
    writeFile(program(), kOldProgram);
    // The old program is executable, so after install the test can check that the new one still
    // is.
    QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    writeFile(folder.filePath(QStringLiteral("ReadMe.rtf")), kOldReadMe);
  }
  QString program() const { return folder.filePath(QStringLiteral("songlift")); }

  // The old files are all there, unchanged, and nothing was added.
  bool untouched() const {
    // Hidden entries are counted too, so any leftover temporary file or folder makes the count
    // differ from the expected two.
    return readAll(program()) == kOldProgram && readAll(folder.filePath(QStringLiteral("ReadMe.rtf"))) == kOldReadMe &&
           QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size() == 2;
  }
};

// Runs one step and waits for its end.
bool run(OnlineUpdate& update, void (OnlineUpdate::*step)()) {
  // The spy is made before the step runs, so a finished emitted during the call itself is counted
  // and no wait is needed.
  QSignalSpy finished(&update, &OnlineUpdate::finished);
  (update.*step)();
  return finished.count() == 1 || finished.wait(20000);
}

QString nothingChanged(const QString& reason) {
  // With an empty reason, this gives just the blank line and the nothing-changed text, which
  // failures must end with.
  return reason + QStringLiteral("\r\n\r\n") + englishCatalogue().text(Msg::UpdateNothingChanged);
}
}  // namespace

class TestOnlineUpdate : public QObject {
  Q_OBJECT
 private slots:
  void controlFileAddress_data();
  void controlFileAddress();
  void newerVersionIsInstalled();
  void sameOrOlderVersionIsUpToDate_data();
  void sameOrOlderVersionIsUpToDate();
  void refusedUpdatesChangeNothing_data();
  void refusedUpdatesChangeNothing();
  void unreachableServerIsReported();
  void misbehavingServerIsGivenUp_data();
  void misbehavingServerIsGivenUp();
  void cancelStopsEveryStep_data();
  void cancelStopsEveryStep();
  void largeFileIsInstalled();
};

void TestOnlineUpdate::controlFileAddress_data() {
  QTest::addColumn<QString>("server");
  QTest::addColumn<QString>("url");
  // The control file lies at downloads/songlift/update/songlift4x.inf below the server address.
  QTest::newRow("default server") << defaultOnlineUpdateAddress()
                                  << "https://songlift.example.org/downloads/songlift/update/songlift4x.inf";
  // A trailing slash on the server does not produce a doubled slash in the URL.
  QTest::newRow("closing slash") << "http://127.0.0.1:8080/"
                                 << "http://127.0.0.1:8080/downloads/songlift/update/songlift4x.inf";
  // Surrounding spaces are dropped, and a path already on the server is kept in front of the
  // control file path.
  QTest::newRow("leading path") << " https://mirror.example.net/songlift "
                                << "https://mirror.example.net/songlift/downloads/songlift/update/songlift4x.inf";
}

void TestOnlineUpdate::controlFileAddress() {
  QFETCH(QString, server);
  QFETCH(QString, url);
  QCOMPARE(updateControlFileUrl(server), QUrl(url));
}

void TestOnlineUpdate::newerVersionIsInstalled() {
  Fixture f;
  QVERIFY(f.server.isListening());
  f.maker.publish(f.server, kNewVersion, newFiles());
  const Catalogue& c = englishCatalogue();
  OnlineUpdate update(c, updateControlFileUrl(f.server.address()), f.maker.publicKey(), kInstalled, f.folder.path());

  QVERIFY(run(update, &OnlineUpdate::check));
  QCOMPARE(update.state(), OnlineUpdate::State::Available);
  // 28 + 11 + 23 = 62 bytes, shown with the current locale's number format.
  const qint64 total = 28 + 11 + 23;
  // The message shows the version cut to "4.3" and the count of files, here 3.
  QCOMPARE(update.message(), c.format(Msg::UpdateAvailable, {"4.3", "13/12/2026", "3", QLocale().toString(total)}));
  // Nothing is touched before the user says to install.
  QVERIFY(f.untouched());

  QVERIFY(run(update, &OnlineUpdate::install));
  QCOMPARE(update.state(), OnlineUpdate::State::Installed);
  QCOMPARE(update.message(), c.format(Msg::UpdateInstalled, {"4.3"}));
  for (const auto& [path, content] : newFiles()) QCOMPARE(readAll(f.folder.filePath(path)), content);
  // The program stays a program.
  QVERIFY(QFileInfo(f.program()).isExecutable());
  // Nothing but the update's files is left behind.
  QStringList entries = QDir(f.folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  entries.sort();
  QCOMPARE(entries, QStringList({"ReadMe.rtf", "help", "songlift"}));
  // The check alone makes two requests, as the up-to-date test shows, leaving three for the three
  // files.
  QCOMPARE(f.server.requests().size(), 5);
  for (const LocalHttpServer::Request& r : f.server.requests()) QCOMPARE(r.userAgent, QByteArray("TWebUpdate"));
}

void TestOnlineUpdate::sameOrOlderVersionIsUpToDate_data() {
  QTest::addColumn<QString>("offered");
  QTest::newRow("same version") << "4.2.0.0";
  QTest::newRow("same version, shorter") << "4.2";
  QTest::newRow("older version") << "4.1.9.9";
}

void TestOnlineUpdate::sameOrOlderVersionIsUpToDate() {
  QFETCH(QString, offered);
  Fixture f;
  f.maker.publish(f.server, offered, newFiles());
  const Catalogue& c = englishCatalogue();
  OnlineUpdate update(c, updateControlFileUrl(f.server.address()), f.maker.publicKey(), kInstalled, f.folder.path());
  QVERIFY(run(update, &OnlineUpdate::check));
  QCOMPARE(update.state(), OnlineUpdate::State::UpToDate);
  QCOMPARE(update.message(), c.format(Msg::UpdateUpToDate, {"4.2"}));
  // Install does nothing without a newer version on offer.
  update.install();
  QCOMPARE(update.state(), OnlineUpdate::State::UpToDate);
  QVERIFY(f.untouched());
  // Only the check's two requests; no update file is fetched.
  QCOMPARE(f.server.requests().size(), 2);
}

namespace {
// Each value names one way the published update is spoiled before OnlineUpdate sees it.
enum class Spoil {
  NoSignature,
  OtherKey,
  ControlFileChangedAfterSigning,
  GarbageSignature,
  TamperedFile,
  LongerFile,
  ShorterFile,
  MissingFile,
  ParentPath,
  AbsolutePath,
  PathThroughParent,
  RedirectToOtherHost,
  RedirectToHttp,
  DamagedControlFile,
};
}  // namespace

void TestOnlineUpdate::refusedUpdatesChangeNothing_data() {
  const Catalogue& c = englishCatalogue();
  QTest::addColumn<Spoil>("spoil");
  QTest::addColumn<QString>("message");
  // true when check itself must fail; false when check reports Available and the fault shows up
  // only during install.
  QTest::addColumn<bool>("refusedByCheck");
  QTest::newRow("no signature") << Spoil::NoSignature << c.text(Msg::UpdateNotSigned) << true;
  QTest::newRow("signed with another key") << Spoil::OtherKey << c.text(Msg::UpdateBadSignature) << true;
  QTest::newRow("control file changed after signing")
      << Spoil::ControlFileChangedAfterSigning << c.text(Msg::UpdateBadSignature) << true;
  QTest::newRow("signature not base64") << Spoil::GarbageSignature << c.text(Msg::UpdateBadSignature) << true;
  QTest::newRow("tampered file, same size")
      << Spoil::TamperedFile << c.format(Msg::UpdateWrongChecksum, {"ReadMe.rtf"}) << false;
  QTest::newRow("longer file") << Spoil::LongerFile << c.format(Msg::UpdateWrongSize, {"ReadMe.rtf"}) << false;
  QTest::newRow("shorter file") << Spoil::ShorterFile << c.format(Msg::UpdateWrongSize, {"ReadMe.rtf"}) << false;
  QTest::newRow("file missing on the server")
      << Spoil::MissingFile
      << c.format(Msg::UpdateDownloadFailed, {"help/topics.html", "<any>"}).section(QLatin1Char('('), 0, 0) << false;
  QTest::newRow("path to the parent folder")
      << Spoil::ParentPath << c.format(Msg::UpdateUnsafePath, {"../songlift"}) << true;
  QTest::newRow("absolute path") << Spoil::AbsolutePath << c.format(Msg::UpdateUnsafePath, {"/tmp/songlift"}) << true;
  QTest::newRow("path through a parent part")
      << Spoil::PathThroughParent << c.format(Msg::UpdateUnsafePath, {"help/../../songlift"}) << true;
  QTest::newRow("redirect to another host")
      << Spoil::RedirectToOtherHost
      << c.format(Msg::UpdateRedirectRefused, {"https://elsewhere.invalid/songlift4x.inf"}) << true;
  QTest::newRow("redirect to plain http")
      << Spoil::RedirectToHttp << c.text(Msg::UpdateRedirectRefused).left(30) << true;
  QTest::newRow("damaged control file") << Spoil::DamagedControlFile << c.text(Msg::UpdateControlFileDamaged) << true;
}

void TestOnlineUpdate::refusedUpdatesChangeNothing() {
  QFETCH(Spoil, spoil);
  QFETCH(QString, message);
  QFETCH(bool, refusedByCheck);
  Fixture f;
  Files files = newFiles();
  const QByteArray readMe = SignedUpdate::filePath(kNewVersion, QStringLiteral("ReadMe.rtf"));
  // The signature is served at the control file path with ".sig" appended.
  const QByteArray sig = SignedUpdate::kControlFilePath + ".sig";
  // Unsafe paths are added before publishing, so they are validly signed into the control file and
  // only the path rules can refuse them.
  switch (spoil) {
    case Spoil::ParentPath:
      files.append({QStringLiteral("../songlift"), QByteArray("escaped")});
      break;
    case Spoil::AbsolutePath:
      files.append({QStringLiteral("/tmp/songlift"), QByteArray("escaped")});
      break;
    case Spoil::PathThroughParent:
      files.append({QStringLiteral("help/../../songlift"), QByteArray("escaped")});
      break;
    default:
      break;
  }
  f.maker.publish(f.server, kNewVersion, files);
  // The same control file the maker built for publishing, used as the base for the signature and
  // redirect spoils.
  const QByteArray control = SignedUpdate::controlFile(kNewVersion, files);
  switch (spoil) {
    case Spoil::NoSignature:
      f.server.remove(sig);
      break;
    case Spoil::OtherKey:
      // A fresh SignedUpdate has a different key, so this signature cannot match f.maker's public
      // key.
      f.server.setFile(sig, SignedUpdate().sign(control));
      break;
    case Spoil::ControlFileChangedAfterSigning: {
      // The same files, but the program file's line points at a look-alike of the attacker's.
      QByteArray changed = control;
      changed.replace(SignedUpdate::fileLine("songlift", files.first().second),
                      SignedUpdate::fileLine("songlift", "evil program, just as long"));
      // Fails the case if the line was not found, since the control file would then be served
      // unchanged.
      QVERIFY(changed != control);
      f.server.setFile(SignedUpdate::kControlFilePath, changed);
      break;
    }
    case Spoil::GarbageSignature:
      f.server.setFile(sig, "not a signature at all!");
      break;
    case Spoil::TamperedFile:
      // Same length, different bytes, so only the checksum can tell.
      f.server.setFile(readMe, "NEW read-me");
      break;
    case Spoil::LongerFile:
      f.server.setFile(readMe, "new read-me, and then some more bytes");
      break;
    case Spoil::ShorterFile:
      f.server.setFile(readMe, "new");
      break;
    case Spoil::MissingFile:
      f.server.remove(SignedUpdate::filePath(kNewVersion, QStringLiteral("help/topics.html")));
      break;
    case Spoil::RedirectToOtherHost:
      f.server.setRedirect(SignedUpdate::kControlFilePath, "https://elsewhere.invalid/songlift4x.inf");
      break;
    case Spoil::RedirectToHttp:
      // A relative redirect on the same server, whose target holds the real control file; the row
      // still expects it to be refused.
      f.server.setRedirect(SignedUpdate::kControlFilePath, "/downloads/songlift/update/other.inf");
      f.server.setFile("/downloads/songlift/update/other.inf", control);
      break;
    case Spoil::DamagedControlFile: {
      // Signed with the maker's own key, so the signature passes and only reading the content can
      // refuse it.
      const QByteArray damaged = "WebUpdate\r\nversion=4.3.0.0\r\n";
      f.server.setFile(SignedUpdate::kControlFilePath, damaged);
      f.server.setFile(sig, f.maker.sign(damaged));
      break;
    }
    default:
      break;
  }

  OnlineUpdate update(englishCatalogue(), updateControlFileUrl(f.server.address()), f.maker.publicKey(), kInstalled,
                      f.folder.path());
  QVERIFY(run(update, &OnlineUpdate::check));
  // File faults surface only during install, so install runs only for those rows.
  if (!refusedByCheck) {
    QCOMPARE(update.state(), OnlineUpdate::State::Available);
    QVERIFY(run(update, &OnlineUpdate::install));
  }
  QCOMPARE(update.state(), OnlineUpdate::State::Failed);
  QVERIFY2(update.message().startsWith(message), qPrintable(update.message()));
  // Every refusal must end with the nothing-changed text.
  QVERIFY(update.message().endsWith(nothingChanged(QString())));
  QVERIFY(f.untouched());
  // No file is fetched from a server whose control file was refused.
  if (refusedByCheck) {
    // No request may reach the version's file folder once the control file was refused.
    for (const LocalHttpServer::Request& r : f.server.requests())
      QVERIFY2(!r.path.contains("/4.3.0.0/"), r.path.constData());
  }
}

void TestOnlineUpdate::unreachableServerIsReported() {
  Fixture f;
  QString address;
  {
    // A port that was just free and is closed again: nothing answers there.
    LocalHttpServer closed;
    // The address is taken while the server listens; it closes at the end of the block, leaving
    // the port closed.
    address = closed.address();
  }
  const Catalogue& c = englishCatalogue();
  OnlineUpdate update(c, updateControlFileUrl(address), f.maker.publicKey(), kInstalled, f.folder.path());
  QVERIFY(run(update, &OnlineUpdate::check));
  QCOMPARE(update.state(), OnlineUpdate::State::Failed);
  // Only the part before '(' is compared, because the detail depends on the network error.
  const QString prefix = c.text(Msg::UpdateServerUnreachable).section(QLatin1Char('('), 0, 0);
  QVERIFY2(update.message().startsWith(prefix), qPrintable(update.message()));
  QVERIFY(update.message().endsWith(nothingChanged(QString())));
  QVERIFY(f.untouched());
}

namespace {
// Limits small enough that a test gives up within about a second.
UpdateLimits quickLimits() {
  // Deadlines of 3 s for the check and each download, at least 2000 bytes/s after a 400 ms grace,
  // and at most 3 s without data.
  UpdateLimits limits;
  limits.checkDeadlineMs = 3000;
  limits.downloadDeadlineMs = 3000;
  limits.minimumBytesPerSecond = 2000;
  limits.rateGraceMs = 400;
  limits.silenceMs = 3000;
  return limits;
}

enum class Misbehaviour { ControlTrickles, ControlStalls, ControlPastDeadline, FileTrickles, FileStalls };
}  // namespace

void TestOnlineUpdate::misbehavingServerIsGivenUp_data() {
  const Catalogue& c = englishCatalogue();
  QTest::addColumn<Misbehaviour>("misbehaviour");
  QTest::addColumn<QString>("message");
  const QString checkTimedOut = c.text(Msg::UpdateCheckTimedOut);
  const QString fileTimedOut = c.format(Msg::UpdateDownloadTimedOut, {"ReadMe.rtf"});
  QTest::newRow("control file trickles") << Misbehaviour::ControlTrickles << checkTimedOut;
  QTest::newRow("control file stalls") << Misbehaviour::ControlStalls << checkTimedOut;
  QTest::newRow("control file keeps the rate but not the deadline")
      << Misbehaviour::ControlPastDeadline << checkTimedOut;
  QTest::newRow("file trickles") << Misbehaviour::FileTrickles << fileTimedOut;
  QTest::newRow("file stalls") << Misbehaviour::FileStalls << fileTimedOut;
}

// A server that sends a byte now and then, or stops part way, is given up on within the limits and
// reported as too slow, never as a cancel by the user.
void TestOnlineUpdate::misbehavingServerIsGivenUp() {
  QFETCH(Misbehaviour, misbehaviour);
  QFETCH(QString, message);
  Fixture f;
  Files files = newFiles();
  // ReadMe.rtf is enlarged to 4000 bytes, giving the paced download enough bytes to run slowly.
  files[1].second = QByteArray(4000, 'r');  // ReadMe.rtf
  f.maker.publish(f.server, kNewVersion, files);
  const QByteArray readMe = SignedUpdate::filePath(kNewVersion, QStringLiteral("ReadMe.rtf"));
  UpdateLimits limits = quickLimits();
  switch (misbehaviour) {
    case Misbehaviour::ControlTrickles:
      f.server.setPace(SignedUpdate::kControlFilePath, {1, 50, -1});
      break;
    case Misbehaviour::ControlStalls:
      // Only the silence gives it away: no rate is asked for.
      limits.minimumBytesPerSecond = 0;
      limits.silenceMs = 500;
      f.server.setPace(SignedUpdate::kControlFilePath, {0, 0, 20});
      break;
    case Misbehaviour::ControlPastDeadline:
      // A rate of 1 byte/s is easily met, so only the 600 ms check deadline can end it.
      limits.minimumBytesPerSecond = 1;
      limits.checkDeadlineMs = 600;
      f.server.setPace(SignedUpdate::kControlFilePath, {4, 20, -1});
      break;
    case Misbehaviour::FileTrickles:
      f.server.setPace(readMe, {16, 50, -1});
      break;
    case Misbehaviour::FileStalls:
      limits.minimumBytesPerSecond = 0;
      limits.silenceMs = 500;
      f.server.setPace(readMe, {0, 0, 1000});
      break;
  }
  OnlineUpdate update(englishCatalogue(), updateControlFileUrl(f.server.address()), f.maker.publicKey(), kInstalled,
                      f.folder.path());
  // Limits are set before check, so they already apply to the control file download.
  update.setLimits(limits);
  QElapsedTimer clock;
  clock.start();
  QVERIFY(run(update, &OnlineUpdate::check));
  // File misbehaviours show only during install, so install runs only when check succeeded.
  if (update.state() == OnlineUpdate::State::Available) QVERIFY(run(update, &OnlineUpdate::install));
  QCOMPARE(update.state(), OnlineUpdate::State::Failed);
  // The exact message must be the timeout, not the cancelled text.
  QCOMPARE(update.message(), nothingChanged(message));
  QVERIFY(f.untouched());
  // Bounded by the limits, not by the server: far less than the whole trickle would take.
  QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
}

void TestOnlineUpdate::cancelStopsEveryStep_data() {
  QTest::addColumn<QString>("step");
  QTest::newRow("checking") << "check";
  QTest::newRow("downloading") << "download";
  QTest::newRow("replacing files") << "replace";
}

void TestOnlineUpdate::cancelStopsEveryStep() {
  QFETCH(QString, step);
  Fixture f;
  Files files = newFiles();
  // Forty extra small pages give the replacing step many progress signals, so a cancel can land in
  // the middle of it.
  for (int i = 0; i < 40; ++i) files.append({QStringLiteral("help/page%1.html").arg(i), QByteArray("page")});
  f.maker.publish(f.server, kNewVersion, files);
  // The control file is paced, so the check is still running when it is cancelled.
  if (step == "check") f.server.setPace(SignedUpdate::kControlFilePath, {0, 0, 5});
  if (step == "download")
    f.server.setPace(SignedUpdate::filePath(kNewVersion, QStringLiteral("ReadMe.rtf")), {0, 0, 3});
  OnlineUpdate update(englishCatalogue(), updateControlFileUrl(f.server.address()), f.maker.publicKey(), kInstalled,
                      f.folder.path());
  // The part of the replacing text before its first '%' placeholder, which stays the same for
  // every file.
  const QString replacing = englishCatalogue().text(Msg::UpdateReplacing).section('%', 0, 0);
  connect(&update, &OnlineUpdate::progress, this, [&](qint64, qint64, const QString& text) {
    // Cancelling from inside progress while files are being replaced; the test then still requires
    // the folder untouched.
    if (step == "replace" && text.startsWith(replacing)) update.cancel();
  });
  if (step == "check") {
    QSignalSpy finished(&update, &OnlineUpdate::finished);
    update.check();
    // Waiting for the first request makes sure the cancel hits a check that has really started.
    QVERIFY(QTest::qWaitFor([&] { return !f.server.requests().isEmpty(); }, 5000));
    QTest::qWait(100);
    update.cancel();
    QVERIFY(finished.count() == 1 || finished.wait(5000));
  } else {
    QVERIFY(run(update, &OnlineUpdate::check));
    QCOMPARE(update.state(), OnlineUpdate::State::Available);
    QSignalSpy finished(&update, &OnlineUpdate::finished);
    update.install();
    if (step == "download") {
      // Four requests means the check's two plus at least two made by install, so the download
      // step is under way.
      QVERIFY(QTest::qWaitFor([&] { return f.server.requests().size() >= 4; }, 5000));
      QTest::qWait(100);
      update.cancel();
    }
    QVERIFY(finished.count() == 1 || finished.wait(10000));
  }
  QCOMPARE(update.state(), OnlineUpdate::State::Failed);
  QCOMPARE(update.message(), nothingChanged(englishCatalogue().text(Msg::UpdateCancelled)));
  QVERIFY(f.untouched());
  // Once finished, the update must no longer be running.
  QVERIFY(!update.isRunning());
}

void TestOnlineUpdate::largeFileIsInstalled() {
  Fixture f;
  Files files = newFiles();
  // 24 MiB, large enough for the download to report progress more than once.
  QByteArray large(24 * 1024 * 1024, Qt::Uninitialized);
  // Each byte is computed from its index, so a shifted, truncated or partly stale copy does not
  // compare equal.
  for (qsizetype i = 0; i < large.size(); ++i) large[i] = char((i * 2654435761u) >> 24);
  files[0].second = large;
  f.maker.publish(f.server, kNewVersion, files);
  OnlineUpdate update(englishCatalogue(), updateControlFileUrl(f.server.address()), f.maker.publicKey(), kInstalled,
                      f.folder.path());
  // The bar moves while the large file comes in, not only once it is there.
  int withinTheFile = 0;
  const QString downloading = englishCatalogue().format(Msg::UpdateDownloading, {"songlift"});
  connect(&update, &OnlineUpdate::progress, this, [&](qint64 done, qint64, const QString& text) {
    // Counts only progress for this file that arrives after some bytes have come in.
    if (text == downloading && done > 0) ++withinTheFile;
  });
  QVERIFY(run(update, &OnlineUpdate::check));
  QVERIFY(run(update, &OnlineUpdate::install));
  QCOMPARE(update.state(), OnlineUpdate::State::Installed);
  QVERIFY(readAll(f.program()) == large);
  // More than one such signal shows that the bar moved during the download, not just at its end.
  QVERIFY(withinTheFile > 1);
}

// A main without a GUI application, enough for the network and file work tested here.
QTEST_GUILESS_MAIN(TestOnlineUpdate)
#include "tst_onlineupdate.moc"
