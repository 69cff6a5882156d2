#pragma once
// "songlift-cli copy": the copy run without a window. Loads an iPod, checks all its songs or the
// songs of the named playlists and copies them into the target folder under the naming scheme of
// the settings file; with --m3u it also writes the playlists (the named ones, else all) as M3U8
// files beside the copies. Questions cannot be answered on a scripted run: they are printed and
// declined, so a run never goes on without room and never starts an import.

#include <QStringList>
#include <QTextStream>
#include <optional>

class AppContext;
class VolumeLister;

inline constexpr int kCopyIncomplete = 1;

struct CopyOptions {
  QString iPodRoot;  // empty: the first iPod the scan finds
  QString targetFolder;
  QStringList playlists;       // empty: every song
  bool playlistFiles = false;  // write M3U8 files for this run, whatever the settings say
};

// The options after the word "copy"; nothing (and error set) when they are not usable.
std::optional<CopyOptions> parseCopyArguments(const QStringList& arguments, QString& error);

// Runs the copy and writes the run's log lines to out. Returns 0 when every checked song is copied
// (or was found in place), 3 when no iPod is found or its database cannot be loaded, 2 for a
// playlist the iPod does not have, kCopyIncomplete when the run stopped early or a song failed.
int runCopyCommand(AppContext& app, const CopyOptions& options, const VolumeLister& volumes, QTextStream& out,
                   QTextStream& err);
