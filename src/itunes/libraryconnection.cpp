#include "itunes/libraryconnection.h"

#include <QElapsedTimer>
#include <QThread>

#include "core/catalogue.h"
#include "core/log.h"
#include "core/runview.h"
#include "platform/prompter.h"

LibraryConnection::LibraryConnection(LibraryOpener opener, const Catalogue& catalogue, Log& log, Prompter& prompter,
                                     RunView& view, LibraryPauses pauses, LibraryLocker locker, LibraryBackend backend)
    : opener_(std::move(opener)),
      locker_(std::move(locker)),
      catalogue_(catalogue),
      log_(log),
      prompter_(prompter),
      view_(view),
      pauses_(pauses),
      backend_(backend) {}

LibraryConnection::~LibraryConnection() {
  // The library goes before the lock that kept other runs off it.
  library_.reset();
  runLock_.reset();
}

void LibraryConnection::tellUnusable(const QString& reason) {
  lastFailure_ = LibraryFailure::Unusable;
  const QString text = catalogue_.format(Msg::LibraryUnusable, {reason});
  log_.AppendLog(text);
  prompter_.showMessage(text, catalogue_.text(Msg::CaptioniTunesImport), MessageIcon::Error);
}

bool LibraryConnection::HoldForRun() {
  if (runHolds_ > 0 || !locker_) {
    ++runHolds_;
    return true;
  }
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    try {
      runLock_ = locker_();
    } catch (const LibraryError& error) {
      tellUnusable(QString::fromUtf8(error.what()));
      return false;
    }
    if (runLock_) break;
    if (waited.elapsed() >= pauses_.runLockWaitMs) {
      lastFailure_ = LibraryFailure::Unusable;
      const QString text = catalogue_.text(Msg::LibraryInUse);
      log_.AppendLog(text);
      prompter_.showMessage(text, catalogue_.text(Msg::CaptioniTunesImport), MessageIcon::Warning);
      return false;
    }
    Wait(std::min<int>(50, pauses_.runLockWaitMs));
  }
  ++runHolds_;
  return true;
}

void LibraryConnection::EndRun() {
  if (runHolds_ == 0) return;
  if (--runHolds_ == 0) runLock_.reset();
}

bool LibraryConnection::askRetry() {
  return prompter_.askOkCancel(catalogue_.text(Msg::iTunesBusy), catalogue_.text(Msg::CaptioniTunesImport),
                               MessageIcon::Information);
}

bool LibraryConnection::Connect() {
  lastFailure_ = LibraryFailure::None;
  // The local library, held for a run by its lock, changes only through this program: the library
  // opened earlier in the run answers as a fresh one would, and keeps what it has read (a
  // synchronisation walks the library's tracks for its snapshot, its updates and its playlists).
  if (library_ && runHolds_ > 0 && runLock_ && backend_ == LibraryBackend::LocalLibrary) return true;
  Release();
  for (;;) {
    try {
      library_ = opener_ ? opener_() : nullptr;
      if (library_) break;
    } catch (const LibraryError& error) {
      // Only a library that someone else holds for the moment is worth the busy box; a damaged or
      // unreadable one stays so however often the user presses OK.
      if (!error.busy()) {
        tellUnusable(QString::fromUtf8(error.what()));
        return false;
      }
    }
    if (!askRetry()) {
      lastFailure_ = LibraryFailure::Declined;
      return false;
    }
  }
  Wait(pauses_.afterConnectMs);
  bool recentEnough = false;
  for (;;) {
    try {
      recentEnough = library_->checkVersion(1, 5);
      break;
    } catch (const LibraryError&) {
      if (!askRetry()) {
        Release();
        lastFailure_ = LibraryFailure::Declined;
        return false;
      }
    }
  }
  if (!recentEnough) {
    lastFailure_ = LibraryFailure::Declined;
    const QString text = catalogue_.text(Msg::iTunesTooOld);
    log_.AppendLog(text);
    prompter_.showMessage(text, catalogue_.text(Msg::CaptioniTunesImport), MessageIcon::Information);
    Release();
    return false;
  }
  return true;
}

void LibraryConnection::Release() { library_.reset(); }

void LibraryConnection::Wait(int ms) {
  if (ms <= 0) {
    view_.pumpMessages();
    return;
  }
  QElapsedTimer timer;
  timer.start();
  // Messages are let through over and over; the short sleep keeps an idle wait from taking a
  // whole processor while it lasts.
  while (timer.elapsed() <= ms) {
    view_.pumpMessages();
    if (timer.elapsed() <= ms) QThread::msleep(std::min<qint64>(5, ms - timer.elapsed() + 1));
  }
}
