#pragma once
// The one connection to the music library that every run shares. Connect replaces it; the copy
// run (and the synchronisation) release it at their end, which is when the library writes out
// what the run changed.

#include <QString>
#include <functional>
#include <memory>

#include "core/librarybackend.h"
#include "itunes/musiclibrary.h"

class Catalogue;
class Log;
class Prompter;
class RunView;

// Opens the library; throws LibraryError when it cannot be reached, marked busy when trying again
// later may work.
using LibraryOpener = std::function<std::unique_ptr<MusicLibrary>()>;

// Keeps every other run (in this program or another) from changing the library while it lives.
class LibraryRunLock {
 public:
  virtual ~LibraryRunLock() = default;
};
// Tries once, without waiting, to take the library for one run: null when another run holds it;
// throws LibraryError when no lock can be made (a folder that cannot be created, say).
using LibraryLocker = std::function<std::unique_ptr<LibraryRunLock>()>;

// The pauses the runs make for a library reached through another program, which must settle
// after a connect, between the polls of an add and before each playlist, and which the
// synchronisation lets settle between its narrated steps. Tests set them to 0.
struct LibraryPauses {
  int afterConnectMs = 2000;
  int addPollMs = 250;
  int beforePlaylistMs = 1000;
  int syncStepMs = 1000;
  // How long a run waits for another run that holds the library before it gives up.
  int runLockWaitMs = 10000;

  // For a library that has finished every call when it returns, such as the local library:
  // nothing needs to settle, so no run waits. The narration stays readable without the pauses
  // since its lines appear as the work happens, and the runs still let window messages through
  // between songs and between playlists, which is when a click on the cancel button is seen.
  static LibraryPauses forImmediateLibrary() { return {0, 0, 0, 0}; }
};

// Why the last Connect or HoldForRun failed.
enum class LibraryFailure {
  None,
  // The user declined to try a busy library again, or the library is too old.
  Declined,
  // The library cannot be used as it stands (damaged, unreadable, held by another run); the
  // reason has been logged and shown, and trying again at once would not help.
  Unusable,
};

class LibraryConnection {
 public:
  // locker: the library's lock for one writer at a time; empty for a library that needs none.
  // backend names the kind of library opener opens; it tells whether the library can update an iPod.
  LibraryConnection(LibraryOpener opener, const Catalogue& catalogue, Log& log, Prompter& prompter, RunView& view,
                    LibraryPauses pauses = {}, LibraryLocker locker = {},
                    LibraryBackend backend = LibraryBackend::iTunes);
  ~LibraryConnection();

  // Opens the library afresh (the local library, while a run holds it, stays open instead); true
  // when it answers and is recent enough. While it is busy the busy
  // box asks whether to try again; a library that cannot be used as it stands fails at once, its
  // reason logged in one line and shown.
  bool Connect();
  LibraryFailure lastFailure() const { return lastFailure_; }

  // Keeps the library to this program for a whole run (an import, a synchronisation) until the
  // matching EndRun; holds nest. Another run that holds it is waited for a short while, letting
  // window messages through; false, after the user has been told, when it still holds it then.
  bool HoldForRun();
  void EndRun();
  // The open library; null before a successful Connect and after Release.
  MusicLibrary* library() const { return library_.get(); }
  void Release();

  // Lets window messages through until more than ms milliseconds have passed; with no pause
  // (0 or less), lets them through once and returns at once.
  void Wait(int ms);
  const LibraryPauses& pauses() const { return pauses_; }
  // Whether the library may update an iPod that is set to update automatically (and so wipe songs
  // that are about to be imported): iTunes may, the local library never touches an iPod.
  bool mayUpdateiPods() const { return backend_ == LibraryBackend::iTunes; }
  LibraryBackend backend() const { return backend_; }

 private:
  bool askRetry();
  // Logs the reason in one line and shows it; the failure is Unusable.
  void tellUnusable(const QString& reason);

  LibraryOpener opener_;
  LibraryLocker locker_;
  std::unique_ptr<LibraryRunLock> runLock_;
  int runHolds_ = 0;
  LibraryFailure lastFailure_ = LibraryFailure::None;
  const Catalogue& catalogue_;
  Log& log_;
  Prompter& prompter_;
  RunView& view_;
  LibraryPauses pauses_;
  LibraryBackend backend_;
  std::unique_ptr<MusicLibrary> library_;
};
