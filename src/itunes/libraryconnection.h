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

// Opens the library; throws LibraryError when it cannot be reached.
using LibraryOpener = std::function<std::unique_ptr<MusicLibrary>()>;

// The pauses the runs make so that the library settles. Tests set them to 0.
struct LibraryPauses {
  int afterConnectMs = 2000;
  int addPollMs = 250;
  int beforePlaylistMs = 1000;
  int syncStepMs = 1000;

  // For a library that has finished every call when it returns, such as the local library:
  // nothing needs to settle. What remains are the synchronisation's pauses between its narrated
  // steps, which let the user read them, and a short one before each playlist, in which the
  // window shows the playlist's name and answers a click on the cancel button even when the
  // songs went by too fast to catch one.
  static LibraryPauses forImmediateLibrary() { return {0, 250, 50, 1000}; }
};

class LibraryConnection {
 public:
  // backend names the kind of library opener opens; it tells whether the library can update an iPod.
  LibraryConnection(LibraryOpener opener, const Catalogue& catalogue, Log& log, Prompter& prompter, RunView& view,
                    LibraryPauses pauses = {}, LibraryBackend backend = LibraryBackend::iTunes);
  ~LibraryConnection();

  // Opens the library afresh; true when it answers and is recent enough. While it cannot be
  // opened or does not answer, the busy box asks whether to try again.
  bool Connect();
  // The open library; null before a successful Connect and after Release.
  MusicLibrary* library() const { return library_.get(); }
  void Release();

  // Lets window messages through until more than ms milliseconds have passed.
  void Wait(int ms);
  const LibraryPauses& pauses() const { return pauses_; }
  // Whether the library may update an iPod that is set to update automatically (and so wipe songs
  // that are about to be imported): iTunes may, the local library never touches an iPod.
  bool mayUpdateiPods() const { return backend_ == LibraryBackend::iTunes; }

 private:
  bool askRetry();

  LibraryOpener opener_;
  const Catalogue& catalogue_;
  Log& log_;
  Prompter& prompter_;
  RunView& view_;
  LibraryPauses pauses_;
  LibraryBackend backend_;
  std::unique_ptr<MusicLibrary> library_;
};
