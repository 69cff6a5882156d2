// The texts of the local library's build: one SL_LOCAL_TEXT(identifier, text) for each slot whose
// English text names iTunes as the library the program imports into, reads from or copies to, or
// names a drive letter. The program's own library is no iTunes, and a volume on Linux has a label
// and a mount point rather than a letter; telling the user otherwise sends them looking for their
// music in the wrong place. Texts about the real iTunes on another computer (the hint on iPods that
// update automatically, the "Enable disk use" option) are shared and not repeated here.
// Same rules as catalogue_texts.h: "\n" is a line break, placeholders are filled in the same order.
// No include guard: this file is expanded by catalogue.cpp.
// clang-format off

// Message-box captions and the main window
SL_LOCAL_TEXT(CaptioniTunesImport, "Library Import")
SL_LOCAL_TEXT(AutoSyncDescription,
              "The automatic synchronization process will search which songs are missing in your music library and "
              "copy them to the music folder of the Songlift library, %s. Finally the songs will be imported into the "
              "library and the playlists will be updated.")
SL_LOCAL_TEXT(HintCheckMissingSongs, "Search which songs are missing in your music library and check them for copying.")
SL_LOCAL_TEXT(HintCopy, "Copy the checked songs to your Computer with the ability to import them into your music library.")
SL_LOCAL_TEXT(TabiTunesImport, "Library Import")

// Welcome page
SL_LOCAL_TEXT(WelcomeIntro,
              "With %s you can easily copy/restore your songs, videos and playlists from your iPod back to your music "
              "library or to any folder on your PC. You can also restore ratings, play counts and date of last played.")
SL_LOCAL_TEXT(WelcomeHowTo,
              "Switch to the \"Songlift\" tab, then to the \"Automatic synchronization\" tab. Press the \"Start "
              "synchronization\" button and let Songlift do the work! It will automatically search for missing songs, "
              "copy them to the music folder of the Songlift library (%s) and import them into the library. The "
              "playlists will be updated, too.")

// "iTunes Import" and "Custom target folder" settings pages
SL_LOCAL_TEXT(RadioGroupiTunesImport, "Library import")
SL_LOCAL_TEXT(ImportingUserDataInfo,
              "When importing songs into your music library by default your Ratings, Play Counts and Date Last Played "
              "will be imported, too. Deactivate the checkboxes if you don't want to update the songs in your library "
              "with this information.")
SL_LOCAL_TEXT(PlaylistPrefixInfo,
              "When transfering playlists to your music library, by default the name of a playlist will be created "
              "like the original from the iPod. If a playlist already exists in the library with the same name the "
              "copied songs will be added to that playlist. If you don't want to mix up playlists from your iPod with "
              "playlist in your library you can use a prefix here. The prefix (if any) will be inserted in front of "
              "the original playlist name. So if you have a playlist named \"Best of Glasswing\" and use the prefix "
              "\"My iPod\" the playlist will be transferred as \"My iPod Best of Glasswing\".")
SL_LOCAL_TEXT(TargetFolderInfoDefault,
              "By default the music folder of the Songlift library is used as target folder when copying, the folder "
              "into which the automatic synchronization copies too.\n\n")
SL_LOCAL_TEXT(TargetFolderInfoManual,
              "But if you keep your music in a folder of your own you could set your custom target folder here for "
              "quickly access when start copying.\n")

// Drives: a volume is named by its label and mount point (Catalogue::driveText)
SL_LOCAL_TEXT(LogStartedScanning, "%s  Started scanning the iPod %s")
SL_LOCAL_TEXT(InstallNotEnoughSpace, "Not enough disk space available on %s.")
SL_LOCAL_TEXT(StatusFreeOnDrive, " %s MB free on %s ")
SL_LOCAL_TEXT(SynciPodFoundAsDrive, " iPod found: ")
SL_LOCAL_TEXT(SyncScanningForSongs, " Scanning for songs on the iPod ")
SL_LOCAL_TEXT(SyncDriveColon, ".")
SL_LOCAL_TEXT(ReportiPodFoundAsDrive, "iPod found: %s")
// The program installed on the iPod is named as it is installed, not as the Windows build's file
SL_LOCAL_TEXT(InstallExePath, " %s%s")

// The import's opening (the eject question itself belongs to iTunes and is not asked)
SL_LOCAL_TEXT(ImportCancelledByUserBeforeStart, "Import cancelled by User.")

// Status bar
SL_LOCAL_TEXT(StatusImportingFiles, "Please wait, importing files into your music library...")
SL_LOCAL_TEXT(StatusImportingPlaylist, "Please wait, importing playlist \"%s\" into your music library...")
SL_LOCAL_TEXT(StatusLoadingSongData, "Please wait, loading song data from your music library...")
SL_LOCAL_TEXT(StatusLoadingObjectData, "Please wait, loading track data from your music library.")
SL_LOCAL_TEXT(StatusCopyingToiTunesFolder, "Please wait, copying songs to the music folder of the Songlift library.")

// "Folders && Filenames" page: the default layout is still the one iTunes made known
SL_LOCAL_TEXT(FilenamesUseDefaultSettings,
              "Use default settings, folders && filenames will be generated as iTunes does, a layout that other "
              "players know too.")

// Target folder dialog
SL_LOCAL_TEXT(AskCopyiTunesFolder, "Music folder of the Songlift library: (Best if the songs shall go into your music library)")

// Copy run: the import question and its log lines
SL_LOCAL_TEXT(CopyAskImport,
              "Would you like to import the copied songs and playlists into your music library ?\nYour Ratings, Play "
              "Counts and Date Last Played will also be preserved then.")
SL_LOCAL_TEXT(CopyAskImportWarning, "\n\nThe songs stay where they were copied; the library lists them for your players.")
SL_LOCAL_TEXT(LogStartedImport, "%s  Started import into the Songlift library")
SL_LOCAL_TEXT(CopyImportSkipped, "Import into the music library skipped.")

// Results block of the import; it ends with the library's folder, where players find it. Its values
// start in the copy block's column, since this build shows both in a fixed-width font.
SL_LOCAL_TEXT(ImportResultsHeading, "\nLibrary import results:")
SL_LOCAL_TEXT(ImportResultsSongsImported, "Songs imported in library:           %d")
SL_LOCAL_TEXT(ImportResultsSongsUpdated, "Songs updated in library:            %d")
SL_LOCAL_TEXT(ImportResultsPlaylistsCreated, "Playlists created:                   %d")
SL_LOCAL_TEXT(ImportResultsLibraryFolder, "Songlift library:                    %s")

// Library connection and import
SL_LOCAL_TEXT(iTunesTooOld, "Your Songlift library is of a newer kind than this Songlift can use.")
SL_LOCAL_TEXT(iTunesBusy,
              "The Songlift library cannot be opened, please make sure that its folder in your music folder can be "
              "written.\n\nPress Ok to retry.")
SL_LOCAL_TEXT(iTunesNotResponding,
              "The Songlift library could not be opened, please make sure that its folder in your music folder can be "
              "written.")
SL_LOCAL_TEXT(iTunesStarted, "Music library %s opened.")
SL_LOCAL_TEXT(iTunesNoPlaylistData, "Library error, no data for playlist ")
SL_LOCAL_TEXT(ImportRefused, "The library refuses importing the song.")
SL_LOCAL_TEXT(ImportNoLocation, "The library can't give the location for the song.")
SL_LOCAL_TEXT(ImportCannotSetUserData, "The library can't update the song information.")
SL_LOCAL_TEXT(ImportCannotCreatePlaylist, "The library could not create the playlist \"%s\".\nPlaylist will be skipped.")
SL_LOCAL_TEXT(ImportRefusedInPlaylist, "The library refuses importing the song in playlist %s.")
SL_LOCAL_TEXT(ImportFinished, "Finished song importing into your music library.")

// Automatic synchronisation
SL_LOCAL_TEXT(SyncScanningForObjects, " Scanning for tracks in your music library.")
SL_LOCAL_TEXT(SyncObjectsIniTunesFound, " tracks in your music library.")
SL_LOCAL_TEXT(SyncCopyingMissingSongs, " Copying the missing songs to the music folder of the Songlift library.")
SL_LOCAL_TEXT(SyncSongsUpdated, " Updated the play counts, ratings and last-played dates of %d songs in your music library.")
SL_LOCAL_TEXT(CheckMissingFound, "%d songs are missing in your music library, they are checked for copying now.")
SL_LOCAL_TEXT(CheckMissingNone, "No songs are missing in your music library.")
