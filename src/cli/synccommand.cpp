/*
 * Runs the sync command without a window. It parses an optional "--ipod folder" and reads the
 * library pause timings from the environment. It then builds the grid, totals, naming, copy,
 * library connection, snapshot, import and loader objects around the shared state and runs
 * AutoSync once. The run's outcome and each song's flags are mapped to an exit code. The Log's
 * sync messages are printed to out as the command's narration.
 */
#include "cli/synccommand.h"

#include <QProcessEnvironment>

#include "browser/displaystate.h"
#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "copy/copyrun.h"
#include "copy/namingscheme.h"
#include "core/appcontext.h"
#include "core/runview.h"
#include "ipod/ipodscan.h"
#include "ipod/itunesdbloader.h"
#include "itunes/libraryimport.h"
#include "itunes/librarysnapshot.h"
#include "platform/volumelister.h"
#include "sync/autosync.h"

namespace {
#ifdef Q_OS_WIN
constexpr PathFlavour kFlavour = PathFlavour::Windows;
#else
constexpr PathFlavour kFlavour = PathFlavour::Posix;
#endif

// A song counts as failed when it was marked for copying but not copied, or when it was copied but
// never imported.
bool songFailed(const TSingleSongInfo& song) {
  return (song.ToCopy && !song.Copied) || (song.Copied && !song.Imported);
}
}  // namespace

std::optional<SyncOptions> parseSyncArguments(const QStringList& arguments, QString& error) {
  SyncOptions options;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments.at(i);
    // --ipod is taken only once and only when a value follows it. A repeated or trailing --ipod
    // falls into the unexpected-argument branch.
    if (a == QLatin1String("--ipod") && i + 1 < arguments.size() && options.iPodRoot.isEmpty()) {
      options.iPodRoot = arguments.at(++i);
      // An empty folder is refused, since an empty iPodRoot means the iPod is found by scanning.
      if (options.iPodRoot.isEmpty()) {
        error = QStringLiteral("sync: --ipod needs a folder.");
        return std::nullopt;
      }
    } else {
      error = QStringLiteral("sync: unexpected argument \"%1\".").arg(a);
      return std::nullopt;
    }
  }
  return options;
}

// SONGLIFT_LIBRARY_PAUSES takes four or five non-negative integers in milliseconds, separated by
// commas. Any other count, a non-number or a negative value leaves the immediate-library defaults
// untouched. For example, "10,20,30,40" gives {10,20,30,40} and keeps the default runLockWaitMs.
LibraryPauses libraryPausesFromEnvironment() {
  LibraryPauses pauses = LibraryPauses::forImmediateLibrary();
  const QString value = QProcessEnvironment::systemEnvironment().value(QStringLiteral("SONGLIFT_LIBRARY_PAUSES"));
  const QStringList parts = value.split(QLatin1Char(','));
  if (parts.size() != 4 && parts.size() != 5) return pauses;
  // The fifth slot starts at the default, so a four-part value keeps runLockWaitMs.
  int ms[5] = {0, 0, 0, 0, pauses.runLockWaitMs};
  for (int i = 0; i < parts.size(); ++i) {
    bool ok = false;
    ms[i] = parts[i].trimmed().toInt(&ok);
    if (!ok || ms[i] < 0) return pauses;
  }
  return LibraryPauses{ms[0], ms[1], ms[2], ms[3], ms[4]};
}

int runSyncCommand(AppContext& app, const SyncOptions& options, const VolumeLister& volumes, Prompter& prompter,
                   const LibraryOpener& opener, const LibraryLocker& locker,
                   const std::function<QString()>& musicFolder, const std::function<QString()>& libraryFolder,
                   QTextStream& out) {
  SongliftState& state = app.state;
  RunView view;

  // The narration is the command's output; a progress line the page replaces in place is printed
  // each time, as the page showed it.
  const auto print = [&out](const QString& text) {
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out << line << '\n';
    out.flush();
  };
  // Added and replaced messages both print a new line, since out cannot redraw a line in place.
  QObject::connect(&app.log, &Log::syncMessageAdded, print);
  QObject::connect(&app.log, &Log::syncMessageReplaced, print);

  // The objects share state.iPodSongs. Each one is built before any object that is given a
  // reference to it, so this order must hold.
  SongGridModel grid(state.iPodSongs, app.catalogue);
  StatusTotals totals(grid, app.catalogue, view);
  DisplayStateControl display;
  NamingScheme naming(app.catalogue, app.log, app.settings.values(), state.iPodSongs, kFlavour, &grid);
  CopyRunHooks copyHooks;
  copyHooks.findiTunesMusicFolder = musicFolder;
  copyHooks.libraryFolder = libraryFolder;
  CopyRun copy(state, app.catalogue, app.log, prompter, view, grid, totals, display, naming, copyHooks);
  LibraryConnection connection(opener, app.catalogue, app.log, prompter, view, libraryPausesFromEnvironment(), locker,
                               app.info.libraryBackend);
  LibrarySnapshot snapshot(state, app.catalogue, app.log, prompter, view, connection, grid);
  LibraryImport import(state, app.catalogue, app.log, prompter, view, connection, app.settings.values(), volumes,
                       app.info.playlistNameStem);
  iPodLibraryLoader loader(state, app.catalogue, app.log, prompter, view);

  // Resolves the --ipod folder through iPodFolderRoot. Otherwise it takes the first iPod the
  // volume scan finds, or an empty root when none is found.
  auto firstiPod = [&]() -> QString {
    if (!options.iPodRoot.isEmpty()) return iPodFolderRoot(options.iPodRoot);
    const QList<iPodListEntry> found = findiPods(volumes, app.catalogue, app.info.programFolder);
    return found.isEmpty() ? QString() : found.first().mountRoot;
  };
  AutoSync sync({.state = state,
                 .catalogue = app.catalogue,
                 .log = app.log,
                 .prompter = prompter,
                 .view = view,
                 .totals = totals,
                 .display = display,
                 .loader = loader,
                 .connection = connection,
                 .snapshot = snapshot,
                 .copy = copy,
                 .import = import,
                 .firstiPod = firstiPod,
                 .volumeLabel = [&volumes](const QString& root) { return volumes.volumeLabel(root); }});

  // Each outcome where the sync did not get through gives kSyncUnreachable; only Finished goes on
  // to the per-song check.
  switch (sync.RunAutoSync()) {
    case AutoSyncOutcome::Finished:
      break;
    case AutoSyncOutcome::Refused:
    case AutoSyncOutcome::NoiPod:
    case AutoSyncOutcome::iPodNotLoaded:
    case AutoSyncOutcome::LibraryUnreachable:
      return kSyncUnreachable;
  }
  // The first failed song gives kSyncSongsFailed; the exit code is 0 only when no song failed.
  for (const TSingleSongInfo& song : state.iPodSongs)
    if (songFailed(song)) return kSyncSongsFailed;
  return 0;
}
