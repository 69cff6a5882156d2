// From "Scan iPod" to a painted grid in the real window: the click on the scan button finds the one
// iPod, loads its 50,000-song, 200-playlist library, builds the browse lists and fills the song
// grid; the time ends with the grid's first paint after the load. The window runs offscreen on the
// one user-interface thread, as the program does. By hand in a window of a real X server:
//   QT_QPA_PLATFORM=xcb xvfb-run -a bench_scantogrid

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "app/ui/mainwindow.h"
#include "benchlibrary.h"
#include "browser/songgridmodel.h"
#include "browser/ui/manualpage.h"
#include "browser/ui/songgridview.h"
#include "core/appcontext.h"
#include "support/fakevolumelister.h"
#include "support/scriptedprompter.h"
#include "support/testinstallation.h"

namespace {

// Notes when a song grid first paints with the expected rows after it is armed.
class PaintWatch : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (armed && event->type() == QEvent::Paint && grid && grid->model()->rowCount() == rows) {
      armed = false;
      paintedAfterNs = sinceArmed.nsecsElapsed();
    }
    return QObject::eventFilter(watched, event);
  }
  void arm(int expectedRows) {
    rows = expectedRows;
    paintedAfterNs = -1;
    armed = true;
    sinceArmed.start();
  }
  SongGridView* grid = nullptr;
  int rows = 0;
  bool armed = false;
  QElapsedTimer sinceArmed;
  qint64 paintedAfterNs = -1;
};

struct Window {
  explicit Window(int songs) {
    install.installHelpFile();
    const QString root = volumes.addVolume(QStringLiteral("E"), VolumeKind::Removable, QStringLiteral("IPOD"));
    FakeVolumeLister::makeFolder(root, QStringLiteral("iPod_Control/Music"));
    FakeVolumeLister::makeFolder(root, QStringLiteral("iPod_Control/iTunes"));
    QFile file(root + QStringLiteral("/iPod_Control/iTunes/iTunesDB"));
    const QByteArray bytes = libraryBytes(songs);
    written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    file.close();
    app = std::make_unique<AppContext>(install.info(), prompter);
    window = std::make_unique<MainWindow>(*app, prompter, &volumes);
    window->resize(1200, 800);
    window->start();
    written = written && QTest::qWaitForWindowExposed(window.get());
    findNamedChild<QTabWidget>(window.get(), "ElPageControl_Main")->setCurrentIndex(1);
    findNamedChild<QTabWidget>(window.get(), "ElPageControl_AutoManuell")->setCurrentIndex(1);
    QCoreApplication::processEvents();
    grid = findNamedChild<SongGridView>(window.get(), "GridView_songlist");
    paints.grid = grid;
    grid->viewport()->installEventFilter(&paints);
  }

  // One scan: the time from the click to the grid's first paint with all songs, in seconds, or -1
  // when the grid did not get there.
  double scanToPaintedGrid(int songs) {
    QToolButton* scan = findNamedChild<QToolButton>(window.get(), "ElPopupButton_Scanipod");
    QCoreApplication::processEvents();  // nothing of an earlier scan is left to paint
    paints.arm(songs);
    QTest::mouseClick(scan, Qt::LeftButton, {}, QPoint(8, scan->height() / 2));
    QElapsedTimer waited;
    waited.start();
    while (paints.paintedAfterNs < 0 && waited.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    paints.armed = false;
    return paints.paintedAfterNs < 0 ? -1.0 : double(paints.paintedAfterNs) / 1e9;
  }

  TestInstallation install;
  ScriptedPrompter prompter;
  FakeVolumeLister volumes;
  std::unique_ptr<AppContext> app;
  std::unique_ptr<MainWindow> window;
  SongGridView* grid = nullptr;
  PaintWatch paints;
  bool written = false;
};

// The first scan of the process, which is what a user who starts the program and clicks sees: it
// also pays for the memory the later scans find ready, so it is reported on its own.
double firstScanSeconds = -1;

void BM_ScanToGrid(benchmark::State& state) {
  const int songs = int(state.range(0));
  Window w(songs);
  if (!w.written) {
    state.SkipWithError("cannot set up the window");
    return;
  }
  for (auto _ : state) {
    const double seconds = w.scanToPaintedGrid(songs);
    if (seconds < 0) {
      state.SkipWithError("the scan did not end with a painted grid of all songs");
      return;
    }
    if (firstScanSeconds < 0) firstScanSeconds = seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["first_scan_ms"] = firstScanSeconds * 1000;
  state.counters["songs/s"] = benchmark::Counter(double(songs), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ScanToGrid)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
