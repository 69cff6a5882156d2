#pragma once
// The automatic synchronisation: one run finds the iPod, reads its songs, reads the music library,
// checks the iPod songs the library lacks, copies exactly those into the library's music folder,
// imports them with their ratings, play counts and last-played dates and rebuilds every iPod
// playlist in the library. It narrates itself on the synchronisation page and in the log.
//
// Also "Check missing songs": only the comparison, so that the user copies by hand.
//
// Both run on the user-interface thread and let window messages through while they wait, so a
// click on the synchronisation button can arrive inside a run. A run under way refuses to start
// another; so does any other long run (display state not Ready).

#include <QString>
#include <functional>

class Catalogue;
class CopyRun;
class DisplayStateControl;
class LibraryConnection;
class LibraryImport;
class LibrarySnapshot;
class Log;
class Prompter;
class RunView;
class StatusTotals;
class iPodLibraryLoader;
struct SongliftState;

// The parts a synchronisation drives; all are owned by the caller and outlive the AutoSync.
struct AutoSyncParts {
  SongliftState& state;
  const Catalogue& catalogue;
  Log& log;
  Prompter& prompter;
  RunView& view;
  StatusTotals& totals;
  DisplayStateControl& display;
  iPodLibraryLoader& loader;
  LibraryConnection& connection;
  LibrarySnapshot& snapshot;
  // The copy run and the import the caller set up with its own button hooks; the copy run's
  // findiTunesMusicFolder gives the target of the automatic copy.
  CopyRun& copy;
  LibraryImport& import;
  // The mount root of the first iPod the drive scan lists; empty when none is connected.
  std::function<QString()> firstiPod;
  // The label of the volume mounted at a root, for the narration; may be left empty.
  std::function<QString(const QString&)> volumeLabel = {};
  // The caption of the synchronisation button; may be left empty.
  std::function<void(const QString&)> setSyncButtonCaption = {};
};

// How a synchronisation ended, for the callers that report it (the command line's exit code).
enum class AutoSyncOutcome {
  Refused,             // another run was under way; nothing happened
  NoiPod,              // no iPod found
  iPodNotLoaded,       // the iPod's database could not be loaded (the loader told the user)
  LibraryUnreachable,  // the library could not be read, or another run held it; nothing was copied
  Finished,            // every step ran; single songs may have failed (see the song flags)
};

class AutoSync {
 public:
  explicit AutoSync(AutoSyncParts parts);
  AutoSync(const AutoSync&) = delete;
  AutoSync& operator=(const AutoSync&) = delete;

  AutoSyncOutcome RunAutoSync();
  // False when refused because a run is under way.
  bool CheckMissingSongs();

  bool running() const { return running_; }

 private:
  bool mayStart() const;
  // The same text on the synchronisation page and in the log.
  void narrate(const QString& text);
  void pause();
  void resetProgress();
  AutoSyncOutcome runSteps();
  void finish();

  AutoSyncParts p_;
  bool running_ = false;
  bool holdsLibrary_ = false;
};
