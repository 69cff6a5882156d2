/*
 * Checks the main window's start state, log page, status bar and shutdown behaviour, using a
 * scripted prompter and a fresh test installation. init prepares only the installation, with its
 * help file, and the context. Each test builds the window itself through startWindow, so it can
 * change files or the log before the window starts. The log file is decoded here as UTF-16LE with
 * a byte-order mark and CRLF lines, and compared with the log box. Messages the window would show
 * are read back from the prompter's shown() list.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/ui/mainwindow.h"
#include "core/appcontext.h"
#include "core/datetimetext.h"
#include "support/scriptedprompter.h"
#include "support/testinstallation.h"

namespace {
// 79 dashes; the line written between an earlier run's log and a new start line must equal it.
const QString kSeparator(79, QLatin1Char('-'));

QStringList tabCaptions(const QTabWidget* tabs) {
  QStringList captions;
  for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
  return captions;
}

// The log file's lines, decoded independently of the code under test.
QStringList logFileLines(const QString& path) {
  QFile file(path);
  // Failures return a one-item marker list instead of stopping the test, so the size or content
  // comparisons report them.
  if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<unreadable>")};
  const QByteArray bytes = file.readAll();
  // The file must begin with FF FE, the UTF-16LE byte-order mark, which is skipped before
  // decoding.
  if (!bytes.startsWith("\xFF\xFE")) return {QStringLiteral("<no byte-order mark>")};
  QStringDecoder utf16(QStringConverter::Utf16LE);
  const QString text = utf16.decode(bytes.mid(2));
  // An empty file gives no lines, rather than the single empty line split would produce.
  return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
}

// A program installed in <dir>/program with its settings under <dir>/config.
}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    install_.reset(new TestInstallation);
    QVERIFY(install_->dir.isValid());
    install_->installHelpFile();
    prompter_.reset(new ScriptedPrompter);
    app_.reset(new AppContext(install_->info(), *prompter_));
  }
  void cleanup() {
    window_.reset();
    app_.reset();
    prompter_.reset();
    install_.reset();
  }

  // The Welcome page's picture must fit inside the current page and start at or after the right
  // edge of the welcome text, so that it sits beside the text rather than over it.
  void startsOnTheWelcomePage() {
    startWindow();
    QCOMPARE(window_->windowTitle(), QStringLiteral("Songlift 4.2"));
    QCOMPARE(window_->size(), QSize(800, 550));
    QVERIFY(window_->isVisible());
    // The window carries the program's icon for window managers and task bars.
    QVERIFY(!window_->windowIcon().isNull());
    QVERIFY(!window_->windowIcon().pixmap(QSize(48, 48)).isNull());
    const QTabWidget* pages = child<QTabWidget>("ElPageControl_Main");
    QCOMPARE(tabCaptions(pages), QStringList({"Welcome", "Songlift", "Logfile", "Settings", "Help"}));
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("ElTabSheet_Welcome"));
    const QTabWidget* modes = child<QTabWidget>("ElPageControl_AutoManuell");
    QCOMPARE(tabCaptions(modes), QStringList({"Automatic synchronize", "Manually mode"}));
    QCOMPARE(modes->currentWidget()->objectName(), QStringLiteral("ElTabSheet_AutoSync"));
    QCOMPARE(child<QPushButton>("ElPopupButton_AutoSync")->text(), QStringLiteral("Start synchronization"));
    QCOMPARE(window_->statusText(), QStringLiteral("  Press \"Scan iPod\""));
    QVERIFY(prompter_->shown().isEmpty());
    // The Welcome page shows its picture of an iPod beside the texts, all of it in sight.
    const QLabel* picture = child<QLabel>("Image_iPod");
    QVERIFY(!picture->pixmap().isNull());
    QVERIFY(picture->isVisible());
    const QRect shown(picture->mapTo(pages->currentWidget(), QPoint()), picture->pixmap().size());
    QVERIFY(pages->currentWidget()->rect().contains(shown));
    QVERIFY(shown.left() >= child<QLabel>("Label_WelcomeText")->geometry().right());
  }

  // The help file is removed before start, so exactly one warning is expected, with its text taken
  // from the message catalogue, and the window still shows.
  void missingHelpFileIsReportedOnce() {
    QVERIFY(QFile::remove(app_->info.helpFile));
    startWindow();
    QCOMPARE(prompter_->shown().size(), 1);
    const ScriptedPrompter::Shown& warning = prompter_->shown().first();
    QCOMPARE(warning.text, app_->catalogue.text(Msg::HelpFileMissing));
    QCOMPARE(warning.caption, QStringLiteral("Songlift"));
    QCOMPARE(warning.icon, MessageIcon::Warning);
    QVERIFY(window_->isVisible());
  }

  // A line appended before the window starts stays first, followed by the separator and then the
  // start line. The clock may pass a second boundary during start, so the timestamp is accepted if
  // it matches the time taken either just before or just after.
  void startLinesFollowTheEarlierLog() {
    app_->log.AppendLog(QStringLiteral("line of an earlier start"));
    const QDateTime before = QDateTime::currentDateTime();
    startWindow();
    const QDateTime after = QDateTime::currentDateTime();

    const QStringList lines = logFileLines(app_->info.logFile);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("line of an earlier start"));
    QCOMPARE(lines.at(1), kSeparator);
    const QRegularExpressionMatch started =
        QRegularExpression(QStringLiteral("^(.+)  Songlift 4\\.2 started\\.$")).match(lines.at(2));
    QVERIFY2(started.hasMatch(), qPrintable(lines.at(2)));
    QVERIFY(started.captured(1) == dateTimeText(before) || started.captured(1) == dateTimeText(after));
    // The box shows the same lines as the file, joined by newlines instead of CRLF.
    QCOMPARE(child<QPlainTextEdit>("Memo_Log")->toPlainText(), lines.join(QLatin1Char('\n')));
  }

  // Two status bars take turns. Only on the page captioned with the program's name is the main bar
  // visible and enabled; on every other page the empty bar is.
  void onlyTheSongliftPageShowsTheMainStatusBar() {
    startWindow();
    auto* pages = child<QTabWidget>("ElPageControl_Main");
    const QStatusBar* main = child<QStatusBar>("StatusBar_Main");
    const QStatusBar* empty = child<QStatusBar>("StatusBar_Leer");
    for (int i = 0; i < pages->count(); ++i) {
      pages->setCurrentIndex(i);
      const bool songlift = pages->tabText(i) == QLatin1String("Songlift");
      QCOMPARE(main->isVisible(), songlift);
      QCOMPARE(main->isEnabled(), songlift);
      QCOMPARE(empty->isVisible(), !songlift);
      QCOMPARE(empty->isEnabled(), !songlift);
    }
  }

  // With the window 1000 wide and a short free-space text, the panel keeps a width of 170. The 24
  // is the slack allowed for the bar's own spacing, so in a bar 990 wide the status label must be
  // wider than 796.
  void statusPanelsShareTheBar() {
    startWindow();
    child<QTabWidget>("ElPageControl_Main")->setCurrentIndex(1);
    window_->resize(1000, 600);
    QCoreApplication::processEvents();
    const QStatusBar* bar = child<QStatusBar>("StatusBar_Main");
    auto* freeSpace = child<QLabel>("StatusPanel_FreeSpace");
    const auto textWidth = [freeSpace] { return freeSpace->fontMetrics().horizontalAdvance(freeSpace->text()); };
    freeSpace->setText(QStringLiteral(" 9 MB free on drive /: "));
    QCoreApplication::processEvents();
    QCOMPARE(freeSpace->width(), 170);
    // The status text takes what the free-space panel leaves, less the bar's own spacing.
    QVERIFY(child<QLabel>("StatusPanel_Status")->width() > bar->width() - 170 - 24);

    // A long mount path widens the panel to its whole text; the status text gives way.
    freeSpace->setText(QStringLiteral(" 48 MB free on drive /media/someone/MY IPOD WITH A LONG NAME: "));
    QCoreApplication::processEvents();
    // The label's contents rect, not the whole label, must hold the full text width, so no part of
    // the long path is cut.
    QVERIFY2(freeSpace->contentsRect().width() >= textWidth(), qPrintable(QString::number(freeSpace->width())));
    QVERIFY(child<QLabel>("StatusPanel_Status")->width() > bar->width() - freeSpace->width() - 24);
  }

  // At 800 wide the 47-space gap must shrink to fit; at 1280 the full text fits as it is.
  void statusTextShrinksItsGapBeforeCuttingWords_data() {
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<bool>("gapShortened");
    QTest::newRow("800 wide") << 800 << true;
    QTest::newRow("1280 wide") << 1280 << false;
  }
  // statusText keeps the full text while the label shows a fitted one. The fitted text must keep
  // both ends whole, fit the label's contents width and keep at least 4 spaces of gap. left is 31
  // characters and right 36, so totals is 114, and in the 800 row the shown text must be between
  // 71 and 113 characters long.
  void statusTextShrinksItsGapBeforeCuttingWords() {
    QFETCH(int, windowWidth);
    QFETCH(bool, gapShortened);
    startWindow();
    child<QTabWidget>("ElPageControl_Main")->setCurrentIndex(1);
    window_->resize(windowWidth, 550);
    auto* freeSpace = child<QLabel>("StatusPanel_FreeSpace");
    freeSpace->setText(QStringLiteral(" 48 MB free on drive /media/MYIPOD: "));
    const QString left = QStringLiteral(" Total 1172 Songs (11609.43 MB)");
    const QString right = QStringLiteral("12 Songs (98.12 MB) checked to copy.");
    const QString totals = left + QString(47, QLatin1Char(' ')) + right;
    window_->setStatusText(totals);
    QCoreApplication::processEvents();
    QCOMPARE(window_->statusText(), totals);
    const auto* panel = child<QLabel>("StatusPanel_Status");
    const QString shown = panel->text();
    QVERIFY2(shown.startsWith(left) && shown.endsWith(right), qPrintable(shown));
    QVERIFY(panel->fontMetrics().horizontalAdvance(shown) <= panel->contentsRect().width());
    QCOMPARE(shown.size() < totals.size(), gapShortened);
    QVERIFY(shown.size() >= left.size() + 4 + right.size());
  }

  // Each switch of the inner mode tabs replaces the status text: the manual mode shows the scan
  // hint and the automatic mode shows the prompt to start synchronizing.
  void innerPageChangeSetsTheStatusText() {
    startWindow();
    auto* modes = child<QTabWidget>("ElPageControl_AutoManuell");
    modes->setCurrentIndex(1);
    QCOMPARE(window_->statusText(), QStringLiteral("  Press \"Scan iPod\""));
    modes->setCurrentIndex(0);
    QCOMPARE(window_->statusText(), QStringLiteral("Press \"Start synchronization\" to start."));
  }

  // The folder need not exist. The tooltip names the folder, and the free-space panel names the
  // root that QStorageInfo reports for the installation directory.
  void statusBarNamesTheTargetFolder() {
    startWindow();
    const QString folder = install_->dir.filePath(QStringLiteral("not yet made"));
    window_->showTargetFolder(folder);
    QCOMPARE(child<QStatusBar>("StatusBar_Main")->toolTip(), QStringLiteral("Target folder: ") + folder);
    const QString root = QStorageInfo(install_->dir.path()).rootPath();
    const QRegularExpression freeText(QStringLiteral("^ \\d+ MB free on drive ") + QRegularExpression::escape(root) +
                                      QStringLiteral(": $"));
    const QString panel = child<QLabel>("StatusPanel_FreeSpace")->text();
    QVERIFY2(freeText.match(panel).hasMatch(), qPrintable(panel));
    // A folder on no examinable volume keeps the last free space.
    window_->showTargetFolder(QString());
    QCOMPARE(child<QLabel>("StatusPanel_FreeSpace")->text(), panel);
  }

  // The box is scrolled to the top before the log page is shown, so the check proves that showing
  // the page scrolls to the last of the 300 lines.
  void logPageShowsTheNewestLine() {
    startWindow();
    for (int i = 0; i < 300; ++i) app_->log.AppendLog(QStringLiteral("line %1").arg(i));
    auto* memo = child<QPlainTextEdit>("Memo_Log");
    memo->verticalScrollBar()->setValue(0);
    child<QTabWidget>("ElPageControl_Main")->setCurrentIndex(2);
    QCoreApplication::processEvents();
    QVERIFY(memo->verticalScrollBar()->maximum() > 0);
    QCOMPARE(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum());
  }

  // Clearing leaves only the two-byte byte-order mark in the file. The first append afterwards is
  // an empty line, which shows as a leading newline in the box.
  void clearLogfileEmptiesBoxAndFile() {
    startWindow();
    QVERIFY(!child<QPlainTextEdit>("Memo_Log")->toPlainText().isEmpty());
    QTest::mouseClick(child<QPushButton>("ElPopupButton_LogDelete"), Qt::LeftButton);
    QVERIFY(child<QPlainTextEdit>("Memo_Log")->toPlainText().isEmpty());
    QFile file(app_->info.logFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("\xFF\xFE", 2));
    // The box follows the log again after clearing.
    app_->log.AppendLog(QString());
    app_->log.AppendLog(QStringLiteral("after"));
    QCOMPARE(child<QPlainTextEdit>("Memo_Log")->toPlainText(), QStringLiteral("\nafter"));
  }

  // When the log file is already gone, clearing keeps the lines in the box and does not create the
  // file again.
  void clearLogfileWithoutFileKeepsTheLines() {
    startWindow();
    const QString shown = child<QPlainTextEdit>("Memo_Log")->toPlainText();
    QVERIFY(QFile::remove(app_->info.logFile));
    QTest::mouseClick(child<QPushButton>("ElPopupButton_LogDelete"), Qt::LeftButton);
    QCOMPARE(child<QPlainTextEdit>("Memo_Log")->toPlainText(), shown);
    QVERIFY(!QFileInfo::exists(app_->info.logFile));
  }

  // Sync messages go to their own box: an empty message gives an empty first line, and
  // clearSyncMessages empties only that box.
  void syncMessagesFollowTheLog() {
    startWindow();
    auto* box = child<QPlainTextEdit>("ElMemo_SyncMessages");
    app_->log.AddSyncMessage(QString());
    app_->log.AddSyncMessage(QStringLiteral("Searching for iPod..."));
    QCOMPARE(box->toPlainText(), QStringLiteral("\nSearching for iPod..."));
    app_->log.clearSyncMessages();
    QVERIFY(box->toPlainText().isEmpty());
    // Nothing of it reaches the log.
    QVERIFY(!app_->log.lines().contains(QStringLiteral("Searching for iPod...")));
  }

  // The failed write is only flagged while the window runs. The error message naming the log
  // file's path comes when the window is destroyed.
  void unsavedLogIsReportedAtShutdown() {
    startWindow();
    // A folder where the log file should be makes every write fail.
    QVERIFY(QFile::remove(app_->info.logFile));
    QVERIFY(QDir().mkdir(app_->info.logFile));
    app_->log.AppendLog(QStringLiteral("lost line"));
    QVERIFY(app_->log.LogNotSaved());
    QVERIFY(prompter_->shown().isEmpty());
    window_.reset();
    QCOMPARE(prompter_->shown().size(), 1);
    QCOMPARE(prompter_->shown().first().caption, QStringLiteral("Error"));
    QVERIFY(prompter_->shown().first().text.contains(app_->info.logFile));
  }

  // A log whose writes all succeeded gives no message when the window is destroyed.
  void savedLogNeedsNoWordAtShutdown() {
    startWindow();
    window_.reset();
    QVERIFY(prompter_->shown().isEmpty());
  }

 private:
  // Waits only for the window to be exposed, not activated, because these tests send no key clicks
  // to it.
  void startWindow() {
    window_.reset(new MainWindow(*app_, *prompter_));
    window_->start();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  template <typename T>
  T* child(const char* name) const {
    return findNamedChild<T>(window_.get(), name);
  }

  // Created in this order, the window last, by startWindow; cleanup releases them in reverse.
  std::unique_ptr<TestInstallation> install_;
  std::unique_ptr<ScriptedPrompter> prompter_;
  std::unique_ptr<AppContext> app_;
  std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
