#include "copy/copyrun.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iterator>
#include <utility>

#include "browser/displaystate.h"
#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "copy/namingscheme.h"
#include "copy/playlistfiles.h"
#include "copy/targetfoldercheck.h"
#include "core/catalogue.h"
#include "core/datetimetext.h"
#include "core/log.h"
#include "core/runview.h"
#include "core/settings.h"
#include "core/songliftstate.h"
#include "itunes/libraryconnection.h"
#include "itunes/libraryimport.h"
#include "platform/drivespace.h"
#include "platform/openfiles.h"
#include "platform/prompter.h"
#include "platform/safecopy.h"
#include "platform/temporaryfile.h"

namespace {

// Files up to this size are copied on the run's own thread (see CopyRun::copyData).
constexpr qint64 kCopyHereBytes = 16 * 1024 * 1024;

// How often a song looks for a new name when others keep taking the one it chose.
constexpr int kNameAttempts = 5;

// Copies are flushed to the disk in groups (PendingCopies), which costs one trip to the disk instead
// of one per song. Each waiting copy holds its file open (a file without a name lives only as long
// as it is open, a named one holds a second descriptor for its lock), and two groups wait at once,
// so the files the program may open bound a group's songs (see groupSongLimit).
constexpr std::size_t kGroupMostSongs = 2048;
constexpr std::size_t kGroupFewestSongs = 16;
constexpr std::size_t kFilesKeptForTheRest = 256;

// Runs one stage of a song; anything unexpected inside it is logged as the stage's fixed line and
// the song goes on with its next stage.
template <typename Stage>
void guarded(Log& log, const QString& exceptionLine, Stage&& stage) {
  try {
    stage();
  } catch (...) {
    log.AppendLog(exceptionLine);
  }
}

bool isRegularFileAt(const QString& path) {
  struct stat facts;
  return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &facts) == 0 && S_ISREG(facts.st_mode);
}

// Two groups of two files per copy at most, and room for everything else the program has open.
std::size_t groupSongLimit() {
  return std::clamp(openFilesToSpare(kFilesKeptForTheRest) / 4, kGroupFewestSongs, kGroupMostSongs);
}

}  // namespace

CopyRun::CopyRun(SongliftState& state, const Catalogue& catalogue, Log& log, Prompter& prompter, RunView& view,
                 SongGridModel& grid, StatusTotals& totals, DisplayStateControl& display, NamingScheme& naming,
                 CopyRunHooks hooks, LibraryImport* import)
    : state_(state),
      catalogue_(catalogue),
      log_(log),
      prompter_(prompter),
      view_(view),
      grid_(grid),
      totals_(totals),
      display_(display),
      naming_(naming),
      hooks_(std::move(hooks)),
      import_(import) {}

void CopyRun::RunCopy() {
  const bool automatic = state_.AutoSyncActive;
  totals_.UpdateStatusTotals();
  if (totals_.CheckedCount() == 0) {
    if (!automatic)
      prompter_.showMessage(catalogue_.text(Msg::CopyNoSongsChecked), catalogue_.text(Msg::ProgramName),
                            MessageIcon::Information);
    return;
  }
  if (!prepareTargetFolder()) return;

  state_.CopyCancelRequested = false;
  quitRequested_ = false;
  if (automatic) {
    if (hooks_.setSyncButtonCaption) hooks_.setSyncButtonCaption(catalogue_.text(Msg::ButtonSyncCancelCopy));
  } else if (hooks_.setCopyButtonCaption) {
    hooks_.setCopyButtonCaption(catalogue_.text(Msg::ButtonCancelCopy));
  }
  display_.SetDisplayState(DisplayState::Copying);
  prepareView();

  checkedCount_ = totals_.CheckedCount();
  state_.CopiedThisRun = 0;
  state_.CopiedTotal = 0;
  state_.AlreadyPresentCount = 0;
  state_.CopyErrorCount = 0;
  state_.ImportedSongCount = 0;
  remainingBytes_ = totals_.CheckedBytes();
  totalBytes_ = remainingBytes_;
  targetDrive_.clear();
  cleanedFolders_.clear();
  readyFolders_.clear();
  knownFreeBytes_.reset();
  pending_ = std::make_unique<PendingCopies>(naming_.rules(), groupSongLimit());
  namedCopies_.clear();
  namedFolders_.clear();
  naming_.beginRun();
  naming_.setBeforeLooking([this](const QString& path, qint64 limit) { commitPendingAt(path, limit); });
  const auto stopLooking = qScopeGuard([this] { naming_.setBeforeLooking({}); });

  log_.AppendLog(QString());
  log_.AppendLog(catalogue_.format(Msg::LogStartedCopying, {dateTimeText(QDateTime::currentDateTime()),
                                                            QString::number(checkedCount_), targetFolder_}));

  const int rowCount = grid_.rowCount();
  startTaggedSongsAhead(rowCount);
  for (int row = 0; row < rowCount; ++row) {
    if (!copyRow(row, rowCount)) break;
  }
  taggedAhead_.reset();
  // However the loop ended, the copies written so far are kept.
  commitPending();
  // The naming scheme counts the songs it skipped and the copies it found in place.
  state_.CopyErrorCount += naming_.counts().errors;
  state_.AlreadyPresentCount += naming_.counts().alreadyPresent;
  naming_.resetCounts();
  writePlaylistFiles(targetFolder_);

  CountCopiedSongs();
  WriteCopyResults();
  if (!automatic) {
    // Once the application is closing (the window is gone, or the command line was interrupted) no
    // question is asked: nobody is there to answer whether to import.
    if (!quitRequested_) askImport();
    grid_.FillSongGrid(false);
    if (hooks_.setCopyButtonCaption) hooks_.setCopyButtonCaption(catalogue_.text(Msg::ButtonCopy));
    display_.SetDisplayState(DisplayState::Ready);
    totals_.UpdateStatusTotals();
    if (hooks_.showLogPage) hooks_.showLogPage();
  } else if (hooks_.setSyncButtonCaption) {
    hooks_.setSyncButtonCaption(catalogue_.text(Msg::StartSynchronization));
  }
  finish();
}

bool CopyRun::prepareTargetFolder() {
  if (state_.AutoSyncActive) {
    targetFolder_ = hooks_.findiTunesMusicFolder ? hooks_.findiTunesMusicFolder() : QString();
    log_.AddSyncMessage(QStringLiteral(" ") + targetFolder_);
    log_.AddSyncMessage(QString());
    log_.AddSyncMessage(QString());
  } else {
    const std::optional<QString> chosen = hooks_.chooseTargetFolder ? hooks_.chooseTargetFolder() : std::nullopt;
    if (!chosen) return false;
    targetFolder_ = *chosen;
  }
  const QChar separator = naming_.rules().separator();
  if (!targetFolder_.endsWith(separator)) targetFolder_ += separator;

  // A folder the cleaning would change cannot hold the copies under the names the scheme builds,
  // and one on a network share is refused too; an empty folder has no root and is refused the
  // same way.
  if (!isUsableTargetFolder(naming_.rules(), targetFolder_)) {
    const QString text = catalogue_.format(Msg::CopyTargetFolderUnvalid, {targetFolder_});
    log_.AppendLog(text);
    prompter_.showMessage(text, catalogue_.text(Msg::ProgramName), MessageIcon::Error);
    display_.SetDisplayState(DisplayState::Ready);
    grid_.FillSongGrid(false);
    totals_.UpdateStatusTotals();
    return false;
  }

  const std::optional<DriveSpace> space = driveSpaceOf(targetFolder_);
  if (space && space->freeBytes < totals_.ShownCheckedBytes()) {
    if (!prompter_.askYesNo(catalogue_.text(Msg::CopyNotEnoughSpace), catalogue_.text(Msg::CaptionContinue),
                            MessageIcon::Question))
      return false;
    log_.AppendLog(catalogue_.text(Msg::CopyUserContinuedWithoutSpace));
  }
  return true;
}

void CopyRun::prepareView() {
  view_.setProgressRange(0, 0);
  view_.setProgressValue(0);
  if (hooks_.clearSearch) hooks_.clearSearch();
  grid_.FillSongGrid(true);
  if (hooks_.resetBrowsing) hooks_.resetBrowsing();
  view_.setProgressRange(0, grid_.rowCount());
}

bool CopyRun::copyRow(int row, int rowCount) {
  // The group flushed beside the run gets its names as soon as it can, so that its marks follow.
  if (pending_->flushEnded()) nameFlushedGroup();
  if (hooks_.showGridRow) hooks_.showGridRow(row);
  if (view_.pumpMessages()) quitRequested_ = true;
  if (quitRequested_) {
    // The application is closing: no question can be answered any more.
    log_.AppendLog(catalogue_.text(Msg::CopyCancelledByUser));
    return false;
  }
  if (state_.CopyCancelRequested) {
    // What is written stays, whatever the answer.
    commitPending();
    if (askCancel()) return false;
  }

  if (grid_.copiedMark(row)) {
    view_.pumpMessages();
    return true;
  }
  const int songIndex = grid_.sourceIndex(row);
  if (songIndex < 0) return true;
  // Told again by this run: a copy found in place, or made without tags, may hold anything.
  state_.iPodSongs[songIndex].UserDataInCopy = false;
  const TSingleSongInfo& song = state_.iPodSongs[songIndex];

  guarded(log_, catalogue_.text(Msg::CopyExceptionProgress), [&] {
    if (view_.showsStatusText())
      view_.setStatusText(catalogue_.format(
          Msg::StatusCopyProgress, {QString::number(row + 1), QString::number(checkedCount_), megabytesText(song.Size),
                                    megabytesText(remainingBytes_), song.Title}));
    if (hooks_.progress) hooks_.progress({row, rowCount, totalBytes_ - remainingBytes_, totalBytes_, song.Title});
    remainingBytes_ -= song.Size;
    if (state_.AutoSyncActive)
      log_.ShowSyncProgress(catalogue_.text(Msg::SyncCopyingFile) + QString::number(row + 1) +
                            catalogue_.text(Msg::SyncCopyingFileFrom) + QString::number(rowCount));
    view_.setProgressValue(row + 1);
  });
  view_.pumpMessages();

  // Opened once, for the test whether it is there and for the copy. A file that is there but cannot
  // be opened is copied all the same, and the copy tells why it failed.
  const SourceFile source(song.iPodFile);
  if (!source.isOpen() && !isRegularFileAt(song.iPodFile)) {
    copyFailed(songIndex, catalogue_.text(Msg::CopySongNotOniPod));
    return true;
  }
  QString target = naming_.BuildTargetPath(songIndex, targetFolder_, false, row);
  if (target.isEmpty()) return true;
  if (!prepareFolder(songIndex, target)) return true;

  bool stop = false;
  guarded(log_, catalogue_.text(Msg::CopyExceptionSpace), [&] {
    const std::optional<qint64> free = targetFreeBytes();
    if (free && *free < song.Size) {
      if (prompter_.askYesNo(catalogue_.text(Msg::CopyNotEnoughSpace), catalogue_.text(Msg::CaptionContinue),
                             MessageIcon::Question)) {
        log_.AppendLog(catalogue_.text(Msg::CopyUserContinuedWithoutSpace));
      } else {
        log_.AppendLog(catalogue_.text(Msg::CopyCancelledNoSpace));
        stop = true;
      }
    }
  });
  if (stop) return false;
  view_.pumpMessages();

  std::unique_ptr<StagedCopy> staged;
  guarded(log_, catalogue_.text(Msg::CopyExceptionCopy), [&] {
    const qint64 doneBefore = totalBytes_ - remainingBytes_ - song.Size;
    const auto showBytes = [&](qint64 bytes) {
      if (hooks_.progress) hooks_.progress({row, rowCount, doneBefore + bytes, totalBytes_, song.Title});
    };
    std::unique_ptr<StagedCopy> copy;
    const UserDataTags tags = copyTags_ ? copyTags_(song) : UserDataTags{};
    bool tagged = false;
    const std::optional<SafeCopyResult> result = underFreeName(songIndex, row, target, [&](const QString& name) {
      copy = std::make_unique<StagedCopy>();
      return copyData(row, song.iPodFile, source, name, showBytes, *copy, tags, tagged);
    });
    if (!result) return;
    switch (result->status) {
      case SafeCopyStatus::Copied:
        staged = std::move(copy);
        state_.iPodSongs[songIndex].UserDataInCopy = tagged;
        return;
      case SafeCopyStatus::Cancelled:
        log_.AppendLog(catalogue_.text(Msg::CopyCancelledByUser));
        stop = true;
        return;
      case SafeCopyStatus::SourceChanged:
      case SafeCopyStatus::TargetExists:
        if (!target.isEmpty()) copyFailed(songIndex, catalogue_.format(Msg::CopyCouldNotCopySong, {target}));
        return;
      case SafeCopyStatus::Failed:
        copyFailed(songIndex, withReason(catalogue_.format(Msg::CopyCouldNotCopySong, {target}), result->error));
        return;
    }
  });
  if (stop) return false;
  if (staged) {
    if (knownFreeBytes_) *knownFreeBytes_ -= staged->bytes();
    addPending({row, songIndex, target, std::move(staged)});
  }
  return true;
}

std::optional<qint64> CopyRun::targetFreeBytes() {
  // The target's volume is asked once per group: asking before every song would cost more than a
  // small song's copy. What the group's songs took is counted off, and a new group asks again, so
  // what others write to the volume meanwhile is seen within a group's time.
  if (!knownFreeBytes_) knownFreeBytes_ = freeBytesOf(targetFolder_);
  return knownFreeBytes_;
}

void CopyRun::addPending(PendingCopies::Copy pending) {
  if (pending_->add(std::move(pending))) flushFillingGroup();
}

void CopyRun::flushFillingGroup() {
  // One group is flushed at a time: the one before is named first, and its folders are synced by
  // the same task, beside the run.
  nameFlushedGroup();
  // The volume is asked for its free space again for the next group.
  knownFreeBytes_.reset();
  pending_->startFlush(std::exchange(namedFolders_, {}));
}

void CopyRun::commitPendingAt(const QString& path, qint64 nameLimitBytes) {
  if (!pending_) return;
  switch (pending_->holderOf(path, nameLimitBytes)) {
    case PendingCopies::Holder::Filling:
      commitPending();
      return;
    case PendingCopies::Holder::Flushing:
      nameFlushedGroup();
      return;
    case PendingCopies::Holder::None:
      return;
  }
}

void CopyRun::commitPending() {
  if (pending_->filling()) flushFillingGroup();
  nameFlushedGroup();
  if (!namedFolders_.empty()) syncFolders(std::exchange(namedFolders_, {}));
  markNamed();
}

void CopyRun::nameFlushedGroup() {
  if (!pending_->flushing()) return;
  // The flush may take a while on a slow disk; the window keeps answering meanwhile.
  PendingCopies::Flushed flushed = pending_->takeFlushed([this] {
    if (view_.pumpMessages()) quitRequested_ = true;
  });
  // The task synced the folders of the copies named before, so they count as copied now.
  markNamed();

  std::vector<PendingCopies::Copy>& group = flushed.copies;
  const std::vector<int>& errors = flushed.errors;
  // Gathered here and handed over at the end: naming may flush and name the next group first.
  std::vector<PendingCopies::Copy> named;
  std::vector<FolderOnDevice> folders;
  const QChar separator = naming_.rules().separator();
  for (std::size_t i = 0; i < group.size(); ++i) {
    PendingCopies::Copy& pending = group[i];
    guarded(log_, catalogue_.text(Msg::CopyExceptionCopy), [&] {
      if (errors[i] != 0) {
        copyFailed(pending.songIndex,
                   withReason(catalogue_.format(Msg::CopyCouldNotCopySong, {pending.target}), errors[i]));
        return;
      }
      if (!namePending(pending)) return;
      const QByteArray folder = QFile::encodeName(pending.target.left(pending.target.lastIndexOf(separator)));
      folders.push_back({folder, pending.copy->device()});
      named.push_back(std::move(pending));
    });
  }
  std::move(named.begin(), named.end(), std::back_inserter(namedCopies_));
  std::move(folders.begin(), folders.end(), std::back_inserter(namedFolders_));
}

void CopyRun::markNamed() {
  // The names are durable once their folders are; only then do the songs count as copied.
  if (!namedFolders_.empty()) return;
  bool marked = false;
  for (const PendingCopies::Copy& pending : std::exchange(namedCopies_, {})) {
    if (GetFileSizeBytes(pending.target) < 0) {
      copyFailed(pending.songIndex, catalogue_.text(Msg::CopyError));
    } else {
      guarded(log_, catalogue_.text(Msg::CopyExceptionMarking), [&] { markCopied(pending.row); });
      marked = true;
    }
  }
  if (marked) showFreeSpace();
}

bool CopyRun::namePending(PendingCopies::Copy& pending) {
  const std::optional<SafeCopyResult> result = underFreeName(
      pending.songIndex, pending.row, pending.target, [&](const QString& name) { return pending.copy->name(name); });
  if (!result) return false;
  if (result->status == SafeCopyStatus::Copied) return true;
  if (result->status == SafeCopyStatus::TargetExists) {
    if (!pending.target.isEmpty())
      copyFailed(pending.songIndex, catalogue_.format(Msg::CopyCouldNotCopySong, {pending.target}));
  } else {
    copyFailed(pending.songIndex,
               withReason(catalogue_.format(Msg::CopyCouldNotCopySong, {pending.target}), result->error));
  }
  return false;
}

std::optional<SafeCopyResult> CopyRun::underFreeName(int songIndex, int row, QString& target,
                                                     const std::function<SafeCopyResult(const QString&)>& step) {
  SafeCopyResult result{SafeCopyStatus::TargetExists};
  for (int attempt = 0; attempt < kNameAttempts && !target.isEmpty(); ++attempt) {
    if (attempt > 0 && !prepareFolder(songIndex, target)) return std::nullopt;
    result = step(target);
    if (result.status != SafeCopyStatus::TargetExists) return result;
    target = naming_.BuildTargetPath(songIndex, targetFolder_, false, row);
  }
  return result;
}

bool CopyRun::prepareFolder(int songIndex, const QString& target) {
  bool ready = true;
  guarded(log_, catalogue_.text(Msg::CopyExceptionFolder), [&] {
    const QString folder = target.left(target.lastIndexOf(naming_.rules().separator()) + 1);
    // A folder found or made once in this run is taken to stay: the songs of an album go to one.
    if (readyFolders_.contains(folder)) return;
    bool created = false;
    if (const int error = createFolderPath(folder, &created)) {
      copyFailed(songIndex, withReason(catalogue_.format(Msg::CopyCouldNotCreateFolder, {folder}), error));
      ready = false;
      return;
    }
    // A folder this run has just made holds nothing a killed run left.
    if (created)
      cleanedFolders_.insert(folder);
    else
      removeStaleTemporariesOnce(folder);
    readyFolders_.insert(folder);
  });
  return ready;
}

void CopyRun::removeStaleTemporariesOnce(const QString& folder) {
  // What a killed run left in a folder this run writes to goes, once per folder and run.
  if (cleanedFolders_.contains(folder)) return;
  cleanedFolders_.insert(folder);
  removeStaleTemporaries(QFile::encodeName(folder));
}

QString CopyRun::withReason(const QString& line, int error) const {
  return catalogue_.format(Msg::CopyFailureWithReason, {line, systemReason(error)});
}

SafeCopyResult CopyRun::copyData(int row, const QString& sourcePath, const SourceFile& source, const QString& target,
                                 const std::function<void(qint64)>& showBytes, StagedCopy& staged,
                                 const UserDataTags& tags, bool& tagged) {
  tagged = false;
  const qint64 sourceBytes = source.facts().st_size;
  // A song of usual size is copied here, letting messages through after every chunk. A large file
  // can take seconds: its bytes move on a pooled thread while this one keeps the window answering.
  // The run still waits for each file before it goes on, so its order, messages and cancel points
  // stay as they are. A song of usual size that is to carry tags is read whole, given them in memory
  // and written in one go, mostly read and tagged ahead already (TaggedSongsAhead); one whose tags
  // cannot be written is copied as it is, and the import says so when it tries again.
  const auto showAndAnswer = [&](qint64 bytes) {
    showBytes(bytes);
    if (view_.pumpMessages()) quitRequested_ = true;
    return !quitRequested_;
  };
  if (!tags.isEmpty() && sourceBytes <= kCopyHereBytes) {
    if (const std::optional<TaggedSong> ready = taggedAhead(row, sourcePath, source, target)) {
      if (!showAndAnswer(ready->content.bytes.size())) return {SafeCopyStatus::Cancelled};
      tagged = ready->tagged;
      return staged.writeContent(ready->content, target);
    }
    const auto addTags = [&](QByteArray& bytes) { tagged = holdsTags(writeUserDataTagsInto(bytes, target, tags)); };
    return staged.writeEdited(source, target, addTags, showAndAnswer);
  }
  if (sourceBytes <= kCopyHereBytes) return staged.write(source, target, showAndAnswer);
  std::atomic<qint64> bytesDone{0};
  std::atomic<bool> stop{false};
  std::promise<SafeCopyResult> result;
  std::future<SafeCopyResult> copying = result.get_future();
  QThreadPool::globalInstance()->start([&source, target, &staged, &bytesDone, &stop, &result] {
    try {
      result.set_value(staged.write(source, target, [&](qint64 bytes) {
        bytesDone.store(bytes, std::memory_order_relaxed);
        return !stop.load(std::memory_order_relaxed);
      }));
    } catch (...) {
      result.set_exception(std::current_exception());
    }
  });
  // Whatever happens here, the copy is told to stop and waited for before its state goes.
  const auto stopCopying = qScopeGuard([&] {
    stop = true;
    if (copying.valid()) copying.wait();
  });
  while (copying.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready) {
    showBytes(bytesDone.load(std::memory_order_relaxed));
    if (view_.pumpMessages()) quitRequested_ = true;
    if (quitRequested_) stop = true;
  }
  showBytes(bytesDone.load(std::memory_order_relaxed));
  return copying.get();
}

void CopyRun::startTaggedSongsAhead(int rowCount) {
  taggedAhead_.reset();
  if (!copyTags_) return;
  std::vector<SongToTag> songs(static_cast<std::size_t>(std::max(0, rowCount)));
  for (int row = 0; row < rowCount; ++row) {
    const int songIndex = grid_.sourceIndex(row);
    if (songIndex < 0 || grid_.copiedMark(row)) continue;
    const TSingleSongInfo& song = state_.iPodSongs[songIndex];
    songs[static_cast<std::size_t>(row)] = {song.iPodFile, song.Size, copyTags_(song)};
  }
  taggedAhead_ = std::make_unique<TaggedSongsAhead>(std::move(songs), kCopyHereBytes);
}

std::optional<TaggedSong> CopyRun::taggedAhead(int row, const QString& sourcePath, const SourceFile& source,
                                               const QString& target) {
  if (!taggedAhead_) return std::nullopt;
  std::optional<TaggedSong> ready = taggedAhead_->take(row);
  // Taken only for the iPod's file as it was read, and where the copy's name tells the same kind of
  // file as the iPod's (the tags were written for that kind).
  if (!ready || !source.isOpen() || !isSameUnchangedFile(ready->content.identity, source.facts()) ||
      QFileInfo(sourcePath).suffix().compare(QFileInfo(target).suffix(), Qt::CaseInsensitive) != 0)
    return std::nullopt;
  return ready;
}

bool CopyRun::askCancel() {
  // A short caption: the question itself, as a title, is cut in a narrow window.
  const QString question = catalogue_.text(Msg::CopyReallyCancel);
  if (prompter_.askYesNo(question, catalogue_.text(Msg::ProgramName), MessageIcon::Question)) {
    view_.pumpMessages();
    log_.AppendLog(catalogue_.text(Msg::CopyCancelledByUser));
    return true;
  }
  state_.CopyCancelRequested = false;
  return false;
}

void CopyRun::copyFailed(int songIndex, const QString& reason) {
  const TSingleSongInfo& song = state_.iPodSongs[songIndex];
  log_.AppendLog(catalogue_.format(Msg::LogSongLine, {song.Title, song.Artist, song.Album, song.FileName}));
  log_.AppendLog(reason);
  ++state_.CopyErrorCount;
}

void CopyRun::markCopied(int row) {
  ++state_.CopiedThisRun;
  grid_.setCopiedMark(row, true);
  grid_.setCopyMark(row, false);
}

void CopyRun::showFreeSpace() {
  if (!hooks_.setFreeSpaceText) return;
  // The volume's root stays the same for the whole run; only the free bytes are asked each time.
  if (targetDrive_.isEmpty()) {
    const std::optional<DriveSpace> space = driveSpaceOf(targetFolder_);
    targetDrive_ = space ? catalogue_.driveText(space->root, space->label) : targetFolder_;
  }
  const qint64 free = freeBytesOf(targetFolder_).value_or(0);
  const QString& drive = targetDrive_;
  hooks_.setFreeSpaceText(catalogue_.format(Msg::StatusFreeOnDrive, {QString::number(wholeMegabytes(free)), drive}));
}

void CopyRun::CountCopiedSongs() {
  int count = 0;
  for (const TSingleSongInfo& song : state_.iPodSongs)
    if (song.Copied) ++count;
  state_.CopiedTotal = count;
}

void CopyRun::appendResult(const QString& line) {
  if (hooks_.resultLine) hooks_.resultLine(line);
  log_.AppendLog(line);
  if (state_.AutoSyncActive) log_.AddSyncMessage(line);
}

void CopyRun::WriteCopyResults() {
  appendResult(catalogue_.text(Msg::CopyResultsHeading));
  appendResult(catalogue_.text(Msg::LogResultsSeparator));
  appendResult(catalogue_.format(Msg::CopyResultsSongsCopied, {QString::number(state_.CopiedTotal)}));
  appendResult(catalogue_.format(Msg::CopyResultsSongsWithErrors, {QString::number(state_.CopyErrorCount)}));
  appendResult(catalogue_.text(Msg::LogResultsSeparator));
}

void CopyRun::WriteImportResults() {
  appendResult(catalogue_.text(Msg::ImportResultsHeading));
  appendResult(catalogue_.text(Msg::LogResultsSeparator));
  appendResult(catalogue_.format(Msg::ImportResultsSongsImported, {QString::number(state_.ImportedSongCount)}));
  appendResult(catalogue_.format(Msg::ImportResultsSongsUpdated, {QString::number(state_.UpdatedSongCount)}));
  appendResult(catalogue_.format(Msg::ImportResultsPlaylistsCreated, {QString::number(state_.PlaylistsCreatedCount)}));
  appendResult(catalogue_.format(Msg::ImportResultsPlaylistsUpdated, {QString::number(state_.PlaylistsUpdatedCount)}));
  if (!state_.LibraryNotSavedReason.isEmpty())
    appendResult(catalogue_.format(Msg::ImportResultsLibraryNotSaved, {state_.LibraryNotSavedReason}));
  if (!catalogue_.text(Msg::ImportResultsLibraryFolder).isEmpty() && hooks_.libraryFolder) {
    const QString folder = hooks_.libraryFolder();
    if (!folder.isEmpty())
      appendResult(catalogue_.format(Msg::ImportResultsLibraryFolder, {QDir::toNativeSeparators(folder)}));
  }
  appendResult(catalogue_.text(Msg::LogResultsSeparator));
}

void CopyRun::askImport() {
  if (state_.CopiedTotal + state_.AlreadyPresentCount <= 0) return;
  const QString caption = catalogue_.text(Msg::CaptioniTunesImport);
  if (!prompter_.askYesNo(catalogue_.text(Msg::CopyAskImport) + catalogue_.text(Msg::CopyAskImportWarning), caption,
                          MessageIcon::Question)) {
    log_.AppendLog(QString());
    log_.AppendLog(catalogue_.text(Msg::CopyImportSkipped));
    return;
  }
  log_.AppendLog(QString());
  log_.AppendLog(catalogue_.format(Msg::LogStartedImport, {dateTimeText(QDateTime::currentDateTime())}));
  state_.ImportCancelRequested = false;
  if (import_) {
    import_->ImportCopiedSongs();
  } else {
    // No music library is available to this run: the import ends as when the library cannot be
    // reached, having imported nothing.
    state_.ImportedSongCount = 0;
    state_.PlaylistsCreatedCount = 0;
    state_.PlaylistsUpdatedCount = 0;
    const QString failure = catalogue_.text(Msg::iTunesNotResponding);
    log_.AppendLog(failure);
    prompter_.showMessage(failure, caption, MessageIcon::Information);
  }
  WriteImportResults();
}

void CopyRun::writePlaylistFiles(const QString& folder) {
  if (!naming_.settings().WritePlaylistsAsM3U8) return;
  removeStaleTemporariesOnce(folder);
  PlaylistFiles files(catalogue_, log_, naming_.rules());
  files.WritePlaylistFiles(state_.iPodPlaylists, state_.iPodSongs, folder, state_.AutoSyncActive);
}

void CopyRun::WritePlaylistFilesForSync() {
  if (!naming_.settings().WritePlaylistsAsM3U8 || !hooks_.findiTunesMusicFolder) return;
  const QString folder = withClosingSeparator(hooks_.findiTunesMusicFolder(), naming_.rules().flavour());
  // No songs go to a folder the copy would refuse, and so no playlists either.
  if (!isUsableTargetFolder(naming_.rules(), folder) || !QFileInfo(folder).isDir()) return;
  writePlaylistFiles(folder);
}

void CopyRun::finish() {
  view_.pumpMessages();
  // The library writes out what the import changed when it is let go.
  if (import_) import_->connection().Release();
  if (log_.LogNotSaved()) {
    log_.SaveLogReporting(prompter_);
    log_.clearLogNotSaved();
  }
}
