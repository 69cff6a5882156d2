// songlift-cli: the program's core without a window, for scripting and headless machines.

#include <unistd.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include "cli/copycommand.h"
#include "cli/dump.h"
#include "cli/streamprompter.h"
#include "cli/synccommand.h"
#include "cli/terminalprompter.h"
#include "copy/musicfolder.h"
#include "core/appcontext.h"
#include "core/appinfo.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "core/songliftstate.h"
#include "itunes/locallibrary.h"
#include "platform/linuxvolumelister.h"

namespace {
constexpr int kExitUsage = 2;

QString usage() {
  return QStringLiteral(
      "Usage: songlift-cli COMMAND [ARGUMENTS]\n"
      "Read an iPod's song database and copy its music to the computer; no window needed.\n"
      "\n"
      "Commands:\n"
      "  dump PATH    Load an iPod database and print its songs and playlists as JSON Lines.\n"
      "               PATH is an iTunesDB or iTunesCDB file or the root folder of an iPod.\n"
      "  copy [--ipod ROOT] --to FOLDER [--all | --playlist NAME ...] [--m3u]\n"
      "               Copy every song (--all, the default) or the songs of the named\n"
      "               playlists from the iPod at ROOT (else the first iPod found) into\n"
      "               FOLDER, named as the settings say; prints the run's log lines.\n"
      "               --m3u also writes each named playlist (every playlist with --all)\n"
      "               as an M3U8 file into FOLDER, listing the songs copied there; an\n"
      "               existing file is never replaced.\n"
      "  sync [--ipod ROOT]\n"
      "               Bring the music library up to the iPod at ROOT (a folder holding\n"
      "               iPod_Control; else the first iPod found): copy the songs it lacks\n"
      "               into its music folder, import them with their ratings, play counts\n"
      "               and last-played dates, rebuild the iPod's playlists. Prints the\n"
      "               narration; questions are asked on the terminal, declined without one.\n"
      "\n"
      "Files:\n"
      "  The settings and the log are songlift4.ini and songlift4.log in ~/.config/Songlift4/\n"
      "  (in $XDG_CONFIG_HOME/Songlift4/ where that is set), shared with the window program\n"
      "  songlift. copy names folders and files as the settings say; every command adds its\n"
      "  lines to the log. sync keeps the music library in \"Songlift Library\" in the music\n"
      "  folder (~/Music, or wherever xdg-user-dir MUSIC points).\n"
      "\n"
      "Options:\n"
      "  --help       Show this text.\n"
      "  --version    Show the program's version.\n"
      "\n"
      "Exit codes: 0 success, 1 the output could not be written or the copy or sync left\n"
      "songs behind, 2 bad usage, 3 no iPod found, the database could not be loaded or\n"
      "the music library could not be read.\n");
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  const QStringList args = app.arguments().mid(1);
  if (args == QStringList{QStringLiteral("--help")}) {
    out << usage();
    return 0;
  }
  const AppInfo info = AppInfo::forThisRun(QDateTime::currentDateTime());
  Catalogue catalogue;
  catalogue.load(QString::fromLatin1(AppContext::kLanguage), info.versionText, info.libraryBackend);
  if (args == QStringList{QStringLiteral("--version")}) {
    out << catalogue.text(Msg::ProgramNameAndVersion) << '\n';
    return 0;
  }
  if (!args.isEmpty() && args.at(0) == QLatin1String("copy")) {
    QString error;
    const std::optional<CopyOptions> options = parseCopyArguments(args.mid(1), error);
    if (!options) {
      err << error << '\n' << usage();
      return kExitUsage;
    }
    StreamPrompter prompter(err);
    AppContext context(info, prompter);
    LinuxVolumeLister volumes;
    const int exitCode = runCopyCommand(context, *options, volumes, out, err);
    if (context.log.LogNotSaved()) context.log.SaveLogReporting(prompter);
    return exitCode;
  }
  if (!args.isEmpty() && args.at(0) == QLatin1String("sync")) {
    QString error;
    const std::optional<SyncOptions> options = parseSyncArguments(args.mid(1), error);
    if (!options) {
      err << error << '\n' << usage();
      return kExitUsage;
    }
    TerminalPrompter prompter(err);
    AppContext context(info, prompter);
    LinuxVolumeLister volumes;
    const QString myMusic = GetMyMusicFolder();
    const int exitCode = runSyncCommand(
        context, *options, volumes, prompter, localLibraryOpener(myMusic),
        [myMusic] { return FindiTunesMusicFolder(myMusic); }, [myMusic] { return localLibraryFolder(myMusic); }, out);
    if (exitCode == kSyncSongsFailed)
      err << "Some songs were not copied or imported; the log names them: " << context.info.logFile << '\n';
    if (context.log.LogNotSaved()) context.log.SaveLogReporting(prompter);
    return exitCode;
  }
  if (args.size() != 2 || args.at(0) != QLatin1String("dump")) {
    err << usage();
    return kExitUsage;
  }
  // The log is the window's log: a dump appears in it like any scan.
  QDir().mkpath(info.settingsFolder);
  Log log(catalogue, info.logFile);
  log.loadFromFile();
  SongliftState state;
  QFile output;
  // Written straight to the descriptor, so that a failed write (a full disk, a closed pipe) is seen
  // by the write that failed and not lost in a buffer flushed at exit.
  if (!output.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
    err << "Standard output cannot be written.\n";
  const int exitCode = runDump(state, catalogue, log, args.at(1), output, err);
  output.close();
  // As the window does at shutdown: a log that could not be written is reported, not lost silently.
  if (log.LogNotSaved()) {
    StreamPrompter prompter(err);
    log.SaveLogReporting(prompter);
  }
  return exitCode;
}
