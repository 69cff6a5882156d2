#pragma once
// The copy run: copies every checked song from the iPod into the target folder under the naming
// scheme's names, never overwriting a file, and reports per song and in a summary. It runs on the
// user-interface thread and lets pending window messages through between songs, so the Copy button
// (now its cancel button) can set CopyCancelRequested, which is honoured at the top of the next row.

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "copy/pendingcopies.h"
#include "copy/taggedsongsahead.h"
#include "itunes/localtagwriter.h"
#include "platform/safecopy.h"

class Catalogue;
class DisplayStateControl;
class LibraryImport;
class Log;
class NamingScheme;
class Prompter;
class RunView;
class SongGridModel;
class StatusTotals;
struct SongliftState;
struct TSingleSongInfo;

// Where the run stands, for a progress display that shows bytes and time left.
struct CopyProgress {
  int songsDone = 0;  // grid rows finished before the current one
  int songsTotal = 0;
  qint64 bytesDone = 0;  // of the checked songs, including the current file's bytes so far
  qint64 bytesTotal = 0;
  QString title;  // of the song being copied
};

// The window parts the run drives beyond the RunView hooks. Every member may be left empty.
struct CopyRunHooks {
  // Manual mode: asks for the target folder; nothing when the user cancels.
  std::function<std::optional<QString>()> chooseTargetFolder;
  // The iTunes music folder as found now; the target of the automatic mode.
  std::function<QString()> findiTunesMusicFolder;
  // The caption of the Copy button (manual mode) or of the synchronisation button (automatic mode).
  std::function<void(const QString&)> setCopyButtonCaption;
  std::function<void(const QString&)> setSyncButtonCaption;
  // Empties the search field; called before the grid is filled with the checked songs.
  std::function<void()> clearSearch;
  // Chooses "Library" in the source list and the All rows of the browse lists that are not
  // already full; called once the grid shows the checked songs.
  std::function<void()> resetBrowsing;
  // Selects the grid row and scrolls it into view.
  std::function<void(int)> showGridRow;
  // Second panel of the status bar.
  std::function<void(const QString&)> setFreeSpaceText;
  // Brings the log page to the front.
  std::function<void()> showLogPage;
  // Called when a song starts and while its data is copied.
  std::function<void(const CopyProgress&)> progress;
  // Each line of the results blocks, before it goes to the log.
  std::function<void(const QString&)> resultLine;
  // The music library's folder, named at the end of the import's results block where the catalogue
  // has a line for it (the local library's: players are pointed at it there).
  std::function<QString()> libraryFolder;
};

class CopyRun {
 public:
  // import hands the copies to the music library when the user agrees (manual mode); its connection
  // is released at the end of every run. Without it the library counts as not reachable.
  CopyRun(SongliftState& state, const Catalogue& catalogue, Log& log, Prompter& prompter, RunView& view,
          SongGridModel& grid, StatusTotals& totals, DisplayStateControl& display, NamingScheme& naming,
          CopyRunHooks hooks = {}, LibraryImport* import = nullptr);

  // The whole run, manual or automatic after state.AutoSyncActive.
  void RunCopy();
  void CountCopiedSongs();
  void WriteCopyResults();
  void WriteImportResults();

  // Automatic mode when there was nothing to copy: the playlist files (when the settings ask for
  // them) still follow every iPod playlist into the music folder.
  void WritePlaylistFilesForSync();

  const QString& TargetFolder() const { return targetFolder_; }

  // For runs whose copies the library's import takes next (the synchronisation's): the tags a song's
  // copy carries as it is written, which the import would otherwise write into it afterwards at the
  // cost of a second copy of the file. Unset, or for empty tags, a copy is the iPod's file byte for
  // byte.
  void setCopyTags(std::function<UserDataTags(const TSingleSongInfo&)> tags) { copyTags_ = std::move(tags); }

 private:
  // Asks for or takes the target folder; false when the run stops before copying.
  bool prepareTargetFolder();
  void prepareView();
  // One grid row; false when the loop must end.
  bool copyRow(int row, int rowCount);
  // Makes the target's folder if it is missing and clears it of stale temporary files; false (the
  // song failed) when it cannot be made.
  bool prepareFolder(int songIndex, const QString& target);
  void removeStaleTemporariesOnce(const QString& folder);
  // The failure line followed by the system's reason for error.
  QString withReason(const QString& line, int error) const;
  bool askCancel();
  // Writes one file's bytes to a temporary file while letting window messages through; showBytes
  // gets the bytes done. A song of usual size is given tags on the way (see setCopyTags); tagged
  // tells whether the copy holds them.
  SafeCopyResult copyData(int row, const QString& sourcePath, const SourceFile& source, const QString& target,
                          const std::function<void(qint64)>& showBytes, StagedCopy& staged, const UserDataTags& tags,
                          bool& tagged);
  // For a run whose copies carry tags: reads and tags the rows' songs ahead (TaggedSongsAhead).
  void startTaggedSongsAhead(int rowCount);
  // The row's song as read and tagged ahead, while its iPod file is still the one read.
  std::optional<TaggedSong> taggedAhead(int row, const QString& sourcePath, const SourceFile& source,
                                        const QString& target);
  std::optional<qint64> targetFreeBytes();
  void addPending(PendingCopies::Copy pending);
  // Starts the flush of the filling group, once the group flushed before it is named; the same task
  // first syncs the folders of the copies named so far.
  void flushFillingGroup();
  // Once the flush in progress has ended (waiting for it, with the window answering): marks the
  // copies whose folders it synced, and gives each copy of its group its name.
  void nameFlushedGroup();
  // Counts and marks the named copies once their folders are synced.
  void markNamed();
  // Flushes and names every waiting copy.
  void commitPending();
  // Names one flushed copy, taking the next free name when its own was taken meanwhile; false when
  // it failed (logged) or turned out to be in place already.
  bool namePending(PendingCopies::Copy& pending);
  // Runs step (writing or naming a copy) under target, and again under the name the naming scheme
  // builds next each time step finds target taken, by a run beside this one: there the song's own
  // copy counts as present, anything else makes the song take the next number. Returns the last
  // step's result (TargetExists when every name tried was taken or the song turned out to be in
  // place: target is then empty), or nothing when a folder for a new name could not be made (logged).
  std::optional<SafeCopyResult> underFreeName(int songIndex, int row, QString& target,
                                              const std::function<SafeCopyResult(const QString&)>& step);
  // Before the naming scheme looks at path: waiting copies that take path or one of its numbered
  // names are named first.
  void commitPendingAt(const QString& path, qint64 nameLimitBytes);
  void copyFailed(int songIndex, const QString& reason);
  void markCopied(int row);
  void showFreeSpace();
  void askImport();
  // The playlist files the settings ask for: every playlist in automatic mode, else the checked ones.
  void writePlaylistFiles(const QString& folder);
  void finish();
  void appendResult(const QString& line);
  QString joinedTarget(const QString& name) const;

  SongliftState& state_;
  const Catalogue& catalogue_;
  Log& log_;
  Prompter& prompter_;
  RunView& view_;
  SongGridModel& grid_;
  StatusTotals& totals_;
  DisplayStateControl& display_;
  NamingScheme& naming_;
  CopyRunHooks hooks_;
  LibraryImport* import_;
  std::function<UserDataTags(const TSingleSongInfo&)> copyTags_;
  std::unique_ptr<TaggedSongsAhead> taggedAhead_;  // during a run with copyTags_
  QString targetFolder_;
  QString targetDrive_;                   // the target volume's root, found once per run
  QSet<QString> cleanedFolders_;          // folders cleared of stale temporary files in this run
  QSet<QString> readyFolders_;            // folders found or made for copies in this run
  std::optional<qint64> knownFreeBytes_;  // see targetFreeBytes
  qint64 remainingBytes_ = 0;
  qint64 totalBytes_ = 0;
  int checkedCount_ = 0;
  std::unique_ptr<PendingCopies> pending_;  // during a run
  // Copies given their names, with the folders they were named into while those are not synced.
  std::vector<PendingCopies::Copy> namedCopies_;
  std::vector<FolderOnDevice> namedFolders_;
  bool quitRequested_ = false;
};
