#include "sync/autosync.h"

#include <QDateTime>
#include <QScopeGuard>

#include "browser/displaystate.h"
#include "browser/statustotals.h"
#include "copy/copyrun.h"
#include "core/catalogue.h"
#include "core/datetimetext.h"
#include "core/log.h"
#include "core/runview.h"
#include "core/songliftstate.h"
#include "ipod/itunesdbloader.h"
#include "itunes/libraryconnection.h"
#include "itunes/libraryimport.h"
#include "itunes/librarysnapshot.h"
#include "platform/prompter.h"

AutoSync::AutoSync(AutoSyncParts parts) : p_(std::move(parts)) {}

bool AutoSync::mayStart() const { return !running_ && p_.display.state() == DisplayState::Ready; }

void AutoSync::narrate(const QString& text) {
  p_.log.AddSyncMessage(text);
  p_.log.AppendLog(text);
}

void AutoSync::pause() { p_.connection.Wait(p_.connection.pauses().syncStepMs); }

void AutoSync::resetProgress() {
  p_.view.setProgressRange(0, 0);
  p_.view.setProgressValue(0);
}

AutoSyncOutcome AutoSync::RunAutoSync() {
  if (!mayStart()) return AutoSyncOutcome::Refused;
  running_ = true;
  p_.state.AutoSyncActive = true;
  p_.state.CopyCancelRequested = false;
  p_.state.ImportCancelRequested = false;
  // Whatever ends the run, the next one may start and the library is let go, which is when it
  // writes out what the run changed, and then to other runs.
  const auto done = qScopeGuard([this] {
    p_.state.AutoSyncActive = false;
    p_.connection.Release();
    if (holdsLibrary_) p_.connection.EndRun();
    holdsLibrary_ = false;
    running_ = false;
  });
  return runSteps();
}

AutoSyncOutcome AutoSync::runSteps() {
  const Catalogue& c = p_.catalogue;
  Log& log = p_.log;
  SongliftState& state = p_.state;

  log.clearSyncMessages();
  log.AddSyncMessage(QString());
  log.AppendLog(QString());
  narrate(QStringLiteral(" ") + dateTimeText(QDateTime::currentDateTime()) + c.text(Msg::SyncStarted));
  log.AppendLog(QString());
  narrate(c.text(Msg::SyncScanningForiPod));

  const QString root = p_.firstiPod ? p_.firstiPod() : QString();
  if (root.isEmpty()) {
    const QString text = c.text(Msg::NoiPodFound);
    p_.prompter.showMessage(text, c.text(Msg::ProgramName), MessageIcon::Warning);
    log.AppendLog(text);
    narrate(c.text(Msg::SyncStopped));
    return AutoSyncOutcome::NoiPod;
  }
  state.iPodDrive = root;
  const QString drive = c.driveText(root, p_.volumeLabel ? p_.volumeLabel(root) : QString());
  narrate(c.text(Msg::SynciPodFoundAsDrive) + drive + c.text(Msg::SyncDriveColon));
  pause();

  p_.display.SetDisplayState(DisplayState::Busy);
  narrate(c.text(Msg::SyncScanningForSongs) + drive + c.text(Msg::SyncDriveColon));
  pause();
  const LoadResult loaded = p_.loader.loadiPodLibrary();
  p_.display.SetDisplayState(DisplayState::Ready);
  if (!loaded.ok) {
    // The loader has told the user why; without the iPod's songs there is nothing to bring over,
    // and the import would only ask about ejecting an iPod it cannot use.
    narrate(c.text(Msg::SyncStopped));
    finish();
    return AutoSyncOutcome::iPodNotLoaded;
  }
  narrate(c.text(Msg::SyncFound) + QString::number(state.iPodSongs.size()) + c.text(Msg::SyncSongsOniPodFound));
  narrate(QString());
  pause();

  resetProgress();
  p_.view.setStatusText(c.text(Msg::StatusLoadingObjectData));
  p_.display.SetDisplayState(DisplayState::Busy);
  // From reading the library to the last playlist, no other run may change it: what it lacks is
  // decided once, and imported once.
  holdsLibrary_ = p_.connection.HoldForRun();
  if (!holdsLibrary_) {
    finish();
    return AutoSyncOutcome::LibraryUnreachable;
  }
  narrate(c.text(Msg::SyncScanningForObjects));
  pause();
  const bool libraryRead = p_.snapshot.LoadiTunesSnapshot();
  if (!libraryRead && p_.connection.lastFailure() != LibraryFailure::Declined) {
    // A library that cannot be used as it stands, or failed while it was read (the reason was
    // logged), gets nothing copied for it and nothing written to it. Only a busy library that the
    // user gave up on goes on as the run always did, to an import that says it does not respond.
    finish();
    return AutoSyncOutcome::LibraryUnreachable;
  }
  narrate(c.text(Msg::SyncFound) + QString::number(state.iTunesSongs.size()) + c.text(Msg::SyncObjectsIniTunesFound));
  narrate(QString());
  pause();

  p_.snapshot.CompareWithiTunes();
  p_.totals.UpdateStatusTotals();
  narrate(c.text(Msg::SyncFound) + QString::number(p_.totals.ShownCheckedCount()) + c.text(Msg::SyncSongsToSyncFound));
  p_.display.SetDisplayState(DisplayState::Ready);
  pause();

  const bool songsToCopy = p_.totals.CheckedCount() > 0;
  // A cancelled copy or import does not end the run; its last line says that it was cut short.
  bool cancelled = false;
  if (songsToCopy) {
    resetProgress();
    p_.view.setStatusText(c.text(Msg::StatusCopyingToiTunesFolder));
    p_.display.SetDisplayState(DisplayState::Busy);
    narrate(c.text(Msg::SyncCopyingMissingSongs));
    // The import follows the copy: each copy carries the tags the import would write into it, so
    // that the import need not rewrite the file it has just been given.
    p_.copy.setCopyTags([&import = p_.import](const TSingleSongInfo& song) { return import.tagsCopiesCarry(song); });
    const auto untagged = qScopeGuard([this] { p_.copy.setCopyTags({}); });
    p_.copy.RunCopy();
    cancelled = state.CopyCancelRequested;
  } else {
    p_.copy.WritePlaylistFilesForSync();
  }

  log.AddSyncMessage(QString());
  log.AddSyncMessage(c.text(Msg::SyncImportingOnScreen));
  log.AppendLog(QString());
  log.AppendLog(c.text(Msg::SyncImportingInLog));
  state.ImportCancelRequested = false;
  if (p_.view.pumpMessages()) {
    // The program is closing: no import, which could only ask questions nobody is there to answer.
    state.ImportedSongCount = 0;
    state.PlaylistsCreatedCount = 0;
    state.PlaylistsUpdatedCount = 0;
    cancelled = true;
  } else {
    p_.import.ImportForSync(songsToCopy);
  }
  cancelled = cancelled || state.ImportCancelRequested;
  p_.copy.WriteImportResults();
  if (cancelled) narrate(c.text(Msg::SyncCancelledByUser));

  finish();
  return libraryRead ? AutoSyncOutcome::Finished : AutoSyncOutcome::LibraryUnreachable;
}

void AutoSync::finish() {
  p_.display.SetDisplayState(DisplayState::Ready);
  p_.totals.UpdateStatusTotals();
  p_.state.AutoSyncActive = false;
  if (p_.setSyncButtonCaption) p_.setSyncButtonCaption(p_.catalogue.text(Msg::StartSynchronization));
}

bool AutoSync::CheckMissingSongs() {
  if (!mayStart()) return false;
  running_ = true;
  const auto done = qScopeGuard([this] {
    // The comparison changes nothing in the library; it is let go at once.
    p_.connection.Release();
    running_ = false;
  });
  p_.state.AutoSyncActive = false;
  resetProgress();
  p_.view.setStatusText(p_.catalogue.text(Msg::StatusLoadingSongData));
  p_.display.SetDisplayState(DisplayState::Busy);
  const bool libraryRead = p_.snapshot.LoadiTunesSnapshot();
  const bool compared = p_.snapshot.CompareWithiTunes();
  p_.totals.UpdateStatusTotals();
  p_.display.SetDisplayState(DisplayState::Ready);
  // The check marks alone are easily missed, and without an iPod there are none to see. A library
  // that could not be read has been reported already; nothing was compared to tell about.
  const Catalogue& c = p_.catalogue;
  if (!libraryRead || !compared) return true;
  if (p_.state.iPodSongs.isEmpty()) {
    p_.prompter.showMessage(c.text(Msg::InstallScanFirst), c.text(Msg::ProgramName), MessageIcon::Information);
  } else if (const int missing = p_.totals.CheckedCount(); missing > 0) {
    p_.prompter.showMessage(c.format(Msg::CheckMissingFound, {QString::number(missing)}), c.text(Msg::ProgramName),
                            MessageIcon::Information);
  } else {
    p_.prompter.showMessage(c.text(Msg::CheckMissingNone), c.text(Msg::ProgramName), MessageIcon::Information);
  }
  return true;
}
