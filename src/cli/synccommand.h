#pragma once
// "songlift-cli sync": the automatic synchronisation without a window. Brings the local music
// library up to the iPod: copies the songs it lacks into its music folder, imports them with their
// user data and rebuilds the iPod's playlists. The narration is printed on standard output;
// messages and questions go to standard error, and a question is answered on the terminal when
// there is one (declined when there is none).

#include <QStringList>
#include <QTextStream>
#include <optional>

#include "itunes/libraryconnection.h"

class AppContext;
class Prompter;
class VolumeLister;

inline constexpr int kSyncSongsFailed = 1;
inline constexpr int kSyncUnreachable = 3;

struct SyncOptions {
  QString iPodRoot;  // empty: the first iPod the scan finds
};

// The options after the word "sync"; nothing (and error set) when they are not usable.
std::optional<SyncOptions> parseSyncArguments(const QStringList& arguments, QString& error);

// The library's pauses, from the environment variable SONGLIFT_LIBRARY_PAUSES when it holds four or
// five whole numbers of milliseconds ("afterConnect,addPoll,beforePlaylist,syncStep[,runLockWait]");
// otherwise those of a library that answers at once, which are none. Lets tests and scripts run at
// the pace of a library that needs its pauses, and shorten the wait for another run that holds
// the library.
LibraryPauses libraryPausesFromEnvironment();

// Runs the synchronisation against the library that opener opens, held for the run by locker,
// copying into the folder that musicFolder names; libraryFolder names the library's folder at the end
// of the results. Returns 0 when every song the library lacked was copied and imported,
// kSyncSongsFailed when a song failed, kSyncUnreachable when no iPod was found, its database could
// not be loaded or the library could not be read.
int runSyncCommand(AppContext& app, const SyncOptions& options, const VolumeLister& volumes, Prompter& prompter,
                   const LibraryOpener& opener, const LibraryLocker& locker,
                   const std::function<QString()>& musicFolder, const std::function<QString()>& libraryFolder,
                   QTextStream& out);
