#pragma once
// The copy run: copies every checked song from the iPod into the target folder under the naming
// scheme's names, never overwriting a file, and reports per song and in a summary. It runs on the
// user-interface thread and lets pending window messages through between songs, so the Copy button
// (now its cancel button) can set CopyCancelRequested, which is honoured at the top of the next row.

#include <QString>
#include <functional>
#include <optional>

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

// The window parts the run drives beyond the RunView hooks. Every member may be left empty.
struct CopyRunHooks {
  // Manual mode: asks for the target folder; nothing when the user cancels.
  std::function<std::optional<QString>()> chooseTargetFolder;
  // The iTunes music folder as found now; the target of the automatic mode.
  std::function<QString()> findiTunesMusicFolder;
  // The caption of the Copy button (manual mode) or of the synchronisation button (automatic mode).
  std::function<void(const QString&)> setCopyButtonCaption;
  std::function<void(const QString&)> setSyncButtonCaption;
  // Empties the search field and chooses the All rows of the source and browse lists.
  std::function<void()> resetBrowsing;
  // Selects the grid row and scrolls it into view.
  std::function<void(int)> showGridRow;
  // Second panel of the status bar.
  std::function<void(const QString&)> setFreeSpaceText;
  // Brings the log page to the front.
  std::function<void()> showLogPage;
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

  const QString& TargetFolder() const { return targetFolder_; }

 private:
  // Asks for or takes the target folder; false when the run stops before copying.
  bool prepareTargetFolder();
  void prepareView();
  // One grid row; false when the loop must end.
  bool copyRow(int row, int rowCount);
  bool askCancel();
  void copyFailed(int songIndex, const QString& reason);
  void markCopied(int row);
  void showFreeSpace();
  void askImport();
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
  QString targetFolder_;
  qint64 remainingBytes_ = 0;
  int checkedCount_ = 0;
  bool quitRequested_ = false;
};
