#pragma once
// The library snapshot: reads the file tracks of the music library into iTunesSongs and compares
// every iPod song with them, checking for copying exactly the songs the library lacks and
// remembering, for the others, where the library keeps the file.

class Catalogue;
class LibraryConnection;
class Log;
class Prompter;
class RunView;
class SongGridModel;
struct SongliftState;

class LibrarySnapshot {
 public:
  LibrarySnapshot(SongliftState& state, const Catalogue& catalogue, Log& log, Prompter& prompter, RunView& view,
                  LibraryConnection& connection, SongGridModel& grid);

  // Empties iTunesSongs and fills it with the library's file tracks in library order. False when
  // the library could not be reached or failed while its tracks were read (the user is told, and
  // the snapshot stays empty) or the application is closing.
  bool LoadiTunesSnapshot();
  // Checks every iPod song the snapshot lacks, unchecks the others and refills the song grid with
  // all songs. False, with every song left as it was, when the library cannot be reached or the
  // last snapshot was not read whole: a partial snapshot would send songs the library already has
  // to be copied again.
  bool CompareWithiTunes();

 private:
  bool readTracks();

  SongliftState& state_;
  const Catalogue& catalogue_;
  Log& log_;
  Prompter& prompter_;
  RunView& view_;
  LibraryConnection& connection_;
  SongGridModel& grid_;
  bool snapshotComplete_ = false;
};
