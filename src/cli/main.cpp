// songlift-cli: the program's core without a window, for scripting and headless machines.

#include <unistd.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <csignal>

#include "cli/copycommand.h"
#include "cli/dump.h"
#include "cli/streamprompter.h"
#include "cli/synccommand.h"
#include "cli/terminalprompter.h"
#include "cli/usage.h"
#include "copy/musicfolder.h"
#include "core/appcontext.h"
#include "core/appinfo.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "core/songliftstate.h"
#include "itunes/locallibrary.h"
#include "platform/largebuffer.h"
#include "platform/linuxvolumelister.h"
#include "platform/openfiles.h"

namespace {
constexpr int kExitUsage = 2;
}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (songlift-cli dump DB | head) makes the next write fail instead of
  // killing the program, so that every command ends as documented.
  std::signal(SIGPIPE, SIG_IGN);
  // Whole songs are held in memory while they are copied and tagged.
  keepMemoryForLargeBuffers();
  reserveHeapOnHugePages();
  // Copies of small songs share a flush in larger groups when more files may be open at once.
  raiseOpenFileLimit();
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  const QStringList args = app.arguments().mid(1);
  if (args.size() == 1 && isHelpOption(args.at(0))) {
    out << programUsage();
    return 0;
  }
  if (!args.isEmpty() && commandHelpRequested(args.at(0), args.mid(1))) {
    out << commandUsage(args.at(0));
    return 0;
  }
  const AppInfo info = AppInfo::forThisRun(QDateTime::currentDateTime());
  Catalogue catalogue;
  catalogue.load(QString::fromLatin1(AppContext::kLanguage), info.versionText, info.libraryBackend);
  if (args.size() == 1 && isVersionOption(args.at(0))) {
    out << catalogue.text(Msg::ProgramNameAndVersion) << '\n';
    return 0;
  }
  if (!args.isEmpty() && args.at(0) == QLatin1String("copy")) {
    QString error;
    const std::optional<CopyOptions> options = parseCopyArguments(args.mid(1), error);
    if (!options) {
      err << error << '\n' << commandUsage(args.at(0));
      return kExitUsage;
    }
    StreamPrompter prompter(err);
    AppContext context(info, prompter, AppContext::OldLogLines::Skip);
    LinuxVolumeLister volumes;
    const int exitCode = runCopyCommand(context, *options, volumes, out, err);
    if (context.log.LogNotSaved()) context.log.SaveLogReporting(prompter);
    return exitCode;
  }
  if (!args.isEmpty() && args.at(0) == QLatin1String("sync")) {
    QString error;
    const std::optional<SyncOptions> options = parseSyncArguments(args.mid(1), error);
    if (!options) {
      err << error << '\n' << commandUsage(args.at(0));
      return kExitUsage;
    }
    TerminalPrompter prompter(err);
    AppContext context(info, prompter, AppContext::OldLogLines::Skip);
    LinuxVolumeLister volumes;
    const QString myMusic = GetMyMusicFolder();
    const int exitCode = runSyncCommand(
        context, *options, volumes, prompter, localLibraryOpener(myMusic), localLibraryLocker(myMusic),
        [myMusic] { return FindiTunesMusicFolder(myMusic); }, [myMusic] { return localLibraryFolder(myMusic); }, out);
    if (exitCode == kSyncSongsFailed)
      err << "Some songs were not copied or imported; the log names them: " << context.info.logFile << '\n';
    if (context.log.LogNotSaved()) context.log.SaveLogReporting(prompter);
    return exitCode;
  }
  if (args.isEmpty() || args.at(0) != QLatin1String("dump")) {
    err << programUsage();
    return kExitUsage;
  }
  if (args.size() != 2) {
    err << commandUsage(args.at(0));
    return kExitUsage;
  }
  // A dump only reads. Its lines go into the window's log when there is one, where they show like
  // any scan, but it makes no settings folder or log file of its own. It only adds to it: the old lines
  // are the window's to show.
  Log log(catalogue, QFileInfo(info.logFile).isFile() ? info.logFile : QString());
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
