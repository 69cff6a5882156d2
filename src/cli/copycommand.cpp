#include "cli/copycommand.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include <unistd.h>

#include "browser/displaystate.h"
#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "cli/interruption.h"
#include "cli/progressline.h"
#include "cli/streamprompter.h"
#include "copy/copyrun.h"
#include "copy/namingscheme.h"
#include "core/appcontext.h"
#include "core/runview.h"
#include "ipod/ipodscan.h"
#include "ipod/itunesdbloader.h"

namespace {
constexpr int kExitUsage = 2;

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
constexpr int kExitLoadFailed = 3;

#ifdef Q_OS_WIN
constexpr PathFlavour kFlavour = PathFlavour::Windows;
#else
constexpr PathFlavour kFlavour = PathFlavour::Posix;
#endif

// Marks every song and playlist, or the named playlists and their members; false (error set) for an
// unknown name.
bool checkSongs(SongliftState& state, const QStringList& playlists, QString& error) {
  if (playlists.isEmpty()) {
    for (TSingleSongInfo& song : state.iPodSongs) song.ToCopy = true;
    for (TPlaylistInfo& playlist : state.iPodPlaylists) playlist.ToCopy = true;
    return true;
  }
  for (const QString& name : playlists) {
    auto found = std::find_if(state.iPodPlaylists.begin(), state.iPodPlaylists.end(),
                              [&](const TPlaylistInfo& p) { return p.Name == name; });
    if (found == state.iPodPlaylists.end()) {
      error = QStringLiteral("The iPod has no playlist named \"%1\".").arg(name);
      return false;
    }
    found->ToCopy = true;
    if (found->IsMaster) {
      for (TSingleSongInfo& song : state.iPodSongs) song.ToCopy = true;
      continue;
    }
    for (const TPlaylistItemInfo& item : found->Items)
      if (item.SongIndex >= 0 && item.SongIndex < state.iPodSongs.size()) state.iPodSongs[item.SongIndex].ToCopy = true;
  }
  return true;
}
}  // namespace

std::optional<CopyOptions> parseCopyArguments(const QStringList& arguments, QString& error) {
  CopyOptions options;
  bool all = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments.at(i);
    const bool hasValue = i + 1 < arguments.size();
    if (a == QLatin1String("--all")) {
      all = true;
    } else if (a == QLatin1String("--m3u")) {
      options.playlistFiles = true;
    } else if ((a == QLatin1String("--ipod") || a == QLatin1String("--to") || a == QLatin1String("--playlist")) &&
               hasValue) {
      const QString& value = arguments.at(++i);
      if (a == QLatin1String("--ipod"))
        options.iPodRoot = value;
      else if (a == QLatin1String("--to"))
        options.targetFolder = value;
      else
        options.playlists << value;
    } else {
      error = QStringLiteral("copy: unexpected argument \"%1\".").arg(a);
      return std::nullopt;
    }
  }
  if (options.targetFolder.isEmpty()) {
    error = QStringLiteral("copy: --to FOLDER is required.");
    return std::nullopt;
  }
  // "-" elsewhere stands for standard output, which cannot take copies; a folder of that name is
  // hardly ever meant, and "./-" still names one.
  if (options.targetFolder == QLatin1String("-")) {
    error = QStringLiteral(
        "copy: --to needs a folder; the copies cannot go to standard output. For a folder named \"-\", give "
        "--to ./-");
    return std::nullopt;
  }
  if (all && !options.playlists.isEmpty()) {
    error = QStringLiteral("copy: --all and --playlist exclude each other.");
    return std::nullopt;
  }
  return options;
}

int runCopyCommand(AppContext& app, const CopyOptions& options, const VolumeLister& volumes, QTextStream& out,
                   QTextStream& err) {
  StreamPrompter prompter(err);
  RunView view;
  SongliftState& state = app.state;

  QString root = options.iPodRoot;
  if (root.isEmpty()) {
    const QList<iPodListEntry> found = findiPods(volumes, app.catalogue, app.info.programFolder);
    if (found.isEmpty()) {
      prompter.showMessage(app.catalogue.text(Msg::NoiPodFound), app.catalogue.text(Msg::ProgramName),
                           MessageIcon::Error);
      return kExitLoadFailed;
    }
    root = found.first().mountRoot;
  }
  // A link, a relative path or the iPod_Control folder itself name the iPod as the window's "Open
  // iPod folder…" takes them; a folder that is no iPod is left for the load to report.
  const QString resolved = iPodFolderRoot(root);
  state.iPodDrive = resolved.isEmpty() ? QFileInfo(root).absoluteFilePath() : resolved;
  iPodLibraryLoader loader(state, app.catalogue, app.log, prompter, view);
  if (!loader.loadiPodLibrary().ok) return kExitLoadFailed;

  QString error;
  if (!checkSongs(state, options.playlists, error)) {
    err << error << '\n';
    return kExitUsage;
  }

  // The run's log lines and progress go to standard error; its results block is the output.
  ProgressLine progress(err, standardErrorIsTerminal());
  bool resultPending = false;
  const QMetaObject::Connection echo = QObject::connect(&app.log, &Log::linesAppended, [&](const QStringList& lines) {
    if (resultPending) {
      resultPending = false;
      return;
    }
    progress.logLines(lines);
  });

  // For this run only; the settings file keeps the user's choice.
  if (options.playlistFiles) app.settings.values().WritePlaylistsAsM3U8 = true;

  SongGridModel grid(state.iPodSongs, app.catalogue);
  StatusTotals totals(grid, app.catalogue, view);
  DisplayStateControl display;
  NamingScheme naming(app.catalogue, app.log, app.settings.values(), state.iPodSongs, kFlavour, &grid);
  CopyRunHooks hooks;
  const QString target = QDir::toNativeSeparators(QDir(options.targetFolder).absolutePath());
  hooks.chooseTargetFolder = [&target]() -> std::optional<QString> { return target; };
  hooks.progress = [&progress](const CopyProgress& p) { progress.update(p); };
  hooks.resultLine = [&](const QString& line) {
    progress.finish();
    out << QString(line).remove(QLatin1Char('\r')) << '\n';
    out.flush();
    resultPending = true;
  };
  grid.FillSongGrid(false);
  // From here on Ctrl+C and SIGTERM cancel the run: the file being copied is finished or removed,
  // and the results are printed before the program ends.
  Interruption interruption;
  InterruptibleRunView runView;
  CopyRun run(state, app.catalogue, app.log, prompter, runView, grid, totals, display, naming, hooks);
  run.RunCopy();
  progress.finish();
  QObject::disconnect(echo);
  if (Interruption::signal() != 0) return Interruption::exitCode();

  for (const TSingleSongInfo& song : state.iPodSongs)
    if (song.ToCopy && !song.Copied) return kCopyIncomplete;
  return 0;
}
