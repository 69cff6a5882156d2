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

  bool iPodSelected() const { return !iPodDrive.isEmpty() && iPodDrive != QLatin1String("0"); }
};
