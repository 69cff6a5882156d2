#pragma once
// The program's process-wide records, owned by the application and passed by reference.

#include "core/songmodel.h"

struct SongliftState {
  // Mount root of the selected iPod; "0" while no iPod has been selected.
  QString iPodDrive = QStringLiteral("0");
  SongTable iPodSongs;
  PlaylistTable iPodPlaylists;
  SongTable iTunesSongs;
  SongTable ExampleSong;
  bool AutoSyncActive = false;
  bool CopyCancelRequested = false;
  bool ImportCancelRequested = false;

  // Counters of the copy run and of the import it hands over to, read by the summaries.
  int CopiedThisRun = 0;
  int CopiedTotal = 0;  // songs whose Copied is set, counted after the loop
  int AlreadyPresentCount = 0;
  int CopyErrorCount = 0;
  int ImportedSongCount = 0;
  int UpdatedSongCount = 0;  // songs the library held already that took newer data from the iPod
  int PlaylistsCreatedCount = 0;
  int PlaylistsUpdatedCount = 0;
  // Why the last import's changes could not be written out for other players; empty when they were.
  QString LibraryNotSavedReason;

  bool iPodSelected() const { return !iPodDrive.isEmpty() && iPodDrive != QLatin1String("0"); }
};
