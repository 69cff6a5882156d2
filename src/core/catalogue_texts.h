// The English message catalogue: one SL_TEXT(identifier, text) per slot. A "\n" in a text is a line
// break and becomes CR LF when the catalogue is loaded. Texts are reproduced exactly, spelling,
// leading blanks and runs of blanks included: they are what the user and the log see.
// Where a message is put together from several slots, the comment above them says how.
// No include guard: this file is expanded by catalogue.h and catalogue.cpp.
// Kept out of automatic formatting: each identifier stays on its SL_TEXT line, where readers look for it.
// clang-format off

// Start-up, shutdown and the operating-system check
SL_TEXT(ProgramName, "Songlift")
SL_TEXT(LogSeparator, "-------------------------------------------------------------------------------")
SL_TEXT(LogProgramStarted, "%s  Songlift %s started.")
SL_TEXT(HelpFileMissing, "The Helpfile could not be found, Help is not available.\n\nPlease reinstall Songlift.")
SL_TEXT(WrongOsMessage, "Found Windows Version: %s. Windows 2000 or XP needed.")
SL_TEXT(OsUnknownWindows, "Unknown Windows Version")
SL_TEXT(OsWindows95, "Windows 95")
SL_TEXT(OsWindows98, "Windows 98")
SL_TEXT(OsWindowsMe, "Windows Me")

// Message-box captions shared by several commands ("Songlift" itself is ProgramName)
SL_TEXT(CaptionWrongOs, "Wrong OS")
SL_TEXT(CaptionError, "Error")
SL_TEXT(CaptionWarning, "Warning")
SL_TEXT(CaptionCopyQuestion, "Copy ?")
SL_TEXT(CaptionContinue, "Continue?")
SL_TEXT(CaptioniTunesImport, "iTunes Import")
SL_TEXT(CaptionMissingFile, "Missing file")

// Main window: tabs, pages, buttons and their hints (the "Songlift" tab shows ProgramName)
SL_TEXT(TabWelcome, "Welcome")
SL_TEXT(TabLogfile, "Logfile")
SL_TEXT(TabSettings, "Settings")
SL_TEXT(TabHelp, "Help")
SL_TEXT(TabAutomaticSynchronize, "Automatic synchronize")
SL_TEXT(TabManuallyMode, "Manually mode")
SL_TEXT(AutoSyncDescription,
        "The automatic synchronization process will search which songs are missing in your iTunes library and copy "
        "them to your iTunes library folder. Finally the songs will imported into iTunes and the playlists will be "
        "updated.")
SL_TEXT(StartSynchronization, "Start synchronization")
SL_TEXT(ButtonSyncCancelCopy, "Cancel copy")
SL_TEXT(ButtonSyncCancelImport, "Cancel import")
SL_TEXT(ButtonScaniPod, "Scan iPod")
SL_TEXT(ButtonCheckMissingSongs, "Check missing songs")
SL_TEXT(ButtonCopy, "Copy")
SL_TEXT(ButtonCancelCopy, "&Cancel Copy")
SL_TEXT(ButtonCancelImport, "&Cancel Import")
SL_TEXT(HintScaniPod, "Scans your iPod and shows the songs on it.")
SL_TEXT(HintCheckMissingSongs, "Search which songs are missing in iTunes and checks them for copying.")
SL_TEXT(HintCopy, "Copy the checked songs to your Computer with the ability to import them into iTunes.")
SL_TEXT(LogPageHeading, "The log file shows you the result of the copy/import process.")
SL_TEXT(SettingsPageHeading, "If you need to use special settings you can configure them here.")
SL_TEXT(TabiTunesImport, "iTunes Import")
SL_TEXT(TabFoldersFilenames, "Folders && Filenames")
SL_TEXT(TabCustomTargetFolder, "Custom target folder")

// Accelerator captions the catalogue carries for commands the window does not offer at present
SL_TEXT(MenuHideBrowse, "Hide &Browse")
SL_TEXT(MenuExit, "E&xit")
// Closing the window while a run is under way (caption ProgramName)
SL_TEXT(QuitWhileCopying, "A copy is running. Do you want to stop it and quit Songlift?")
SL_TEXT(QuitWhileSynchronizing, "A synchronization is running. Do you want to stop it and quit Songlift?")

// Welcome page. The main text is WelcomeIntro, an empty line, WelcomeHowTo; the hint text is
// WelcomeHintAutoUpdate directly followed by WelcomeHintHowToDisable, an empty line, WelcomeHintDetails.
SL_TEXT(WelcomeHeading, "Welcome to %s !")
SL_TEXT(WelcomeIntro,
        "With %s you can easily copy/restore your songs, videos and playlists from your iPod back to your iTunes "
        "library or to any folder on your PC. You can also restore ratings, play counts and date of last played.")
SL_TEXT(WelcomeHowTo,
        "Switch to the \"Songlift\" tab, then to the \"Automatic synchronization\" tab. Press the \"Start "
        "synchronization\" button and let Songlift do the work! It will automatically search for missing songs and "
        "import them into iTunes. The playlists will be updated, too.")
SL_TEXT(WelcomeHintHeading, "Important hint!")
SL_TEXT(WelcomeHintAutoUpdate,
        "If your iPod is set to \"Automatically update all songs and playlists\", you must disable this in iTunes "
        "BEFORE connecting your iPod, otherwise iTunes might delete songs on your iPod that you want to transfer!\n")
SL_TEXT(WelcomeHintHowToDisable,
        "How to disable automatic syncing: Disconnect all iPods, open iTunes. Choose \"Edit\" menu, choose "
        "\"Preferences\", choose the \"Devices\" tab. Check the checkbox \"Prevent iPods, iPhones, and iPads from "
        "syncing automatically.\"")
SL_TEXT(WelcomeHintDetails, "You find all details in \"Help->Welcome->iPod hints\".")
SL_TEXT(WelcomeNewInVersion4, "NEW in Version 4: Automatic synchronization!")

// Help page with its Readme, License and About pages (the feedback mail's subject is ProgramName)
SL_TEXT(HelpPageHeading, "You need help? Here you find useful information about Songlift.")
SL_TEXT(ButtonHelp, "Help")
SL_TEXT(ButtonOnlineUpdate, "Online Update")
SL_TEXT(ButtonInstallOniPod, "Install on iPod")
SL_TEXT(ButtonSendErrorReport, "Send Error Report")
SL_TEXT(ButtonFeedback, "Feedback")
SL_TEXT(PageReadme, "Readme")
SL_TEXT(PageLicense, "License")
SL_TEXT(PageAbout, "About")
// Feedback and the About page's links where no e-mail program or web browser is set up
SL_TEXT(NoProgramToOpen,
        "No program is set up to open this address:\n\n%s\n\nPlease use it in your e-mail program or web browser.")
SL_TEXT(ShippedFileMissing, "The file\n\n%s\n\ncould not be found, please reinstall Songlift.")

// Settings file and the "iTunes Import" and "Custom target folder" settings pages. The custom target
// folder text is TargetFolderInfoDefault, TargetFolderInfoManual and TargetFolderInfoClick joined.
SL_TEXT(SettingsReadError, "Error when reading settings from file:\n")
SL_TEXT(SettingsWriteError, "Error when saving settings to file:\n")
SL_TEXT(SettingsUpdated, "Your settings file were updated, please verify the settings in Songlift.")
SL_TEXT(ButtonResetAllSettings, "Reset all settings")
SL_TEXT(ResetAllSettingsQuestion, "Do you really want to reset all Songlift settings to default values?")
SL_TEXT(RadioGroupiTunesImport, "iTunes import")
SL_TEXT(ImportUseDefaultSettings,
        "Use default settings, your ratings etc. will be transferred, playlists names will be as on the iPod.")
SL_TEXT(ImportUseCustomSettings,
        "Use custom settings, choose a prefix for playlists or deactivate import from your ratings etc.")
SL_TEXT(GroupImportingUserData, "Importing user data")
SL_TEXT(ImportingUserDataInfo,
        "When importing songs in iTunes by default your Ratings, Play Counts and Date Last Played will be imported, "
        "too. Deactivate the checkboxes if you don't want to update the songs in your library with this information.")
SL_TEXT(CheckImportRatings, "import ratings")
SL_TEXT(CheckImportPlayCount, "import play count")
SL_TEXT(CheckImportLastPlayed, "import date last played")
SL_TEXT(CheckWriteUserDataToFiles, "write ratings and play counts into the files' tags, for other players")
SL_TEXT(GroupUsePlaylistPrefix, "Use playlist prefix")
SL_TEXT(PlaylistPrefixInfo,
        "When transfering playlists to iTunes, by default the name of a playlist will be created like the original "
        "from the iPod. If a playlist already exists in iTunes with the same name the copied songs will be added to "
        "that playlist. If you don't want to mix up playlists from your iPod with playlist in your library you can "
        "use a prefix here. The prefix (if any) will be inserted in front of the original playlist name. So if you "
        "have a playlist named \"Best of Glasswing\" and use the prefix \"My iPod\" the playlist will be transferred "
        "as \"My iPod Best of Glasswing\".")
SL_TEXT(TargetFolderInfoDefault,
        "By default the iTunes music folder is used as target folder when copying, this is fine if you use iTunes "
        "with it's default settings.\n\n")
SL_TEXT(TargetFolderInfoManual,
        "But if you don't use the iTunes music folder and manually manage your library you could set your custom "
        "target folder here for quickly access when start copying.\n")
SL_TEXT(TargetFolderInfoClick, "Click the picture to the right in the edit field to select your folder.")

// Log
SL_TEXT(LogNotSavedMessage,
        "The log file could not be saved to \n%s\n\nAll messages will be lost after quitting Songlift.")
SL_TEXT(LogSongLine, " \nTitle: %s,  Artist: %s,  Album: %s, File: %s")
SL_TEXT(LogResultsSeparator, "----------------------------------------")
SL_TEXT(CannotWriteLogFile, "Cannot write to Log File.")
SL_TEXT(ClearLogfile, "Clear Logfile")

// iTunesDB reader. A playlist-range line is MissingMhodData (or one of its siblings), the number,
// InPlaylistRange, the start, RangeTo and the end.
SL_TEXT(LogStartedScanning, "%s  Started scanning iPod on drive %s:")
SL_TEXT(StatusCollectingData, "  Please wait, collecting iPod data...")
SL_TEXT(NoMusicLibraryFound, "  No music library found.")
SL_TEXT(DatabaseUnreadable, "iPod database is unreadable.")
SL_TEXT(DatabaseCorrupt, "iPod database is corrupt.")
SL_TEXT(ErrorLoadingDatabase, "Error while loading iPod database.")
SL_TEXT(SizeOfDatabaseUnvalid, "Size of database is unvalid.")
SL_TEXT(OnlyHeaderAvailable, "Only header available.")
SL_TEXT(ErrorInGetHeaderPos, "\nError in GetHeaderPos: ")
SL_TEXT(NoMhsdHeader, "No mhsd-header found in database.")
SL_TEXT(SongContainerSizeInvalid, "Size of song container is not valid in database.")
SL_TEXT(NoMhltHeader, "No mhlt-header found in database.")
// The compressed database of later iPods (iTunesCDB)
SL_TEXT(CompressedDatabaseDamaged, "The compressed iPod database is damaged: it cannot be unpacked.")
SL_TEXT(CompressedDatabaseSizeMismatch,
        "The compressed iPod database is damaged: it does not end where its header says it ends.")
SL_TEXT(CompressedDatabaseTooLarge,
        "The compressed iPod database is damaged: it unpacks to more than %s MB, more than any iPod library needs.")
SL_TEXT(ErrorInMhodHeader, "Error in mhod-header found.")
SL_TEXT(ErrorInMhitHeader, "Error in mhit-header found.")
SL_TEXT(NoMhlpHeader, "No mhlp-header found in database.")
SL_TEXT(PlaylistContainerSizeInvalid, "Size of playlist container is not valid in database.")
SL_TEXT(ErrorInMhypHeader, "Error in mhyp-header found.")
SL_TEXT(MissingMhodData, "Missing mhod data Nr.")
SL_TEXT(InvalidMhodDataSize, "Invalid mhod data size Nr.")
SL_TEXT(MissingMhipData, "Missing mhip data Nr.")
SL_TEXT(InvalidMhipDataSize, "Invalid mhip data size Nr.")
SL_TEXT(InPlaylistRange, " in playlist range: ")
SL_TEXT(RangeTo, " to ")
SL_TEXT(TrackCountInvalid, "Track count %d is not valid in database.")
SL_TEXT(TooManyTrackRecords, "More track records found than the database can hold.")
SL_TEXT(PlaylistCountInvalid, "Playlist count %d is not valid in database.")
SL_TEXT(PlaylistObjectCountInvalid, "Data object count %d of playlist is not valid in database.")
SL_TEXT(PlaylistItemCountInvalid, "Item count %d of playlist is not valid in database.")
SL_TEXT(FurtherDamageNotLogged, "Further damaged records are not logged.")
SL_TEXT(Library, "Library")
// The files the iPod writes beside its database between syncs (plays since the sync, On-The-Go
// playlists); a file's path fills the %s.
SL_TEXT(OnTheGoPlaylistName, "On-The-Go %d")
SL_TEXT(PlayCountsUnreadable,
        "%s is damaged or cannot be read: the plays and ratings recorded on the iPod since its last sync are not shown.")
SL_TEXT(PlaysSinceSyncMerged, "Plays and ratings recorded on the iPod since its last sync are shown for %d songs.")
SL_TEXT(OnTheGoUnreadable, "%s is damaged or cannot be read: its On-The-Go playlist is not shown.")
SL_TEXT(OnTheGoSongsMissing, "%d songs of the On-The-Go playlist %s are not in the iPod database and are left out.")

// iPod detection and the iPod's sync-mode probe
SL_TEXT(NoiPodFound,
        "No iPod found. Please connect your iPod and try again.\n\nIn iTunes make sure the iPod options have \"Enable "
        "disk use\" checked.")
SL_TEXT(AutoUpdateEnabled, "iPod has \"Auto-update\" enabled and must be ejected before running iTunes.")
SL_TEXT(EjectiPodBeforeImport,
        "iPod on drive %s is not set to \"Manually manage songs and playlists\".\n\nYou MUST properly eject and "
        "disconnect the iPod before continue\n or iTunes may delete songs!")
SL_TEXT(ImportCancelledByUserBeforeStart, "Import in iTunes cancelled by User.")
SL_TEXT(iPodIsAFolder, "The iPod at %s is a folder, not a connected device: there is nothing to eject.")
SL_TEXT(iPodEjected, "iPod successfully ejected.")
SL_TEXT(iPodMountedReadOnly, "iPod on drive %s is mounted read-only, no player can update it: not necessary to eject it.")
SL_TEXT(AutoUpdateDisabled, "iPod has \"Auto-update\" disabled, not necessary to eject it.")
SL_TEXT(AutoUpdateNoEjectNeeded,
        "iPod has \"Auto-update\" enabled, but the music library never updates an iPod: not necessary to eject it.")

// Install on iPod. The success message is InstallDone, an empty line, InstallStartFrom, a line break
// and InstallExePath; a failed copy is InstallCouldNotCopyFile, an empty line and the file's name.
SL_TEXT(InstallScanFirst, "Please scan your iPod first, then try again.")
SL_TEXT(CaptionNoiPodSelected, "No iPod selected")
SL_TEXT(InstallNotEnoughSpace, "Not enough disk space on drive %s: available.")
SL_TEXT(InstallQuestion, "Install %s on iPod, in %s ?")
SL_TEXT(CaptionInstallOniPod, "Install on iPod")
SL_TEXT(InstallCouldNotCopyFile, "Could not copy the file ")
SL_TEXT(InstallDone, "Songlift is now installed on your iPod.")
SL_TEXT(InstallStartFrom, "To start Songlift open it from")
SL_TEXT(InstallExePath, " %sSonglift.exe")
SL_TEXT(CaptionSuccessfullyCopied, "Successfully copied.")
SL_TEXT(InstallFailed, "An error occured while installing on the iPod")

// Song grid: column captions (also the source list's "Copy" column) and the pop-up menu
SL_TEXT(ColNr, "Nr.")
SL_TEXT(ColCopy, "Copy")
SL_TEXT(ColCopied, "Copied")
SL_TEXT(ColSongName, "Song Name")
SL_TEXT(ColArtist, "Artist")
SL_TEXT(ColAlbum, "Album")
SL_TEXT(ColTrack, "Track")
SL_TEXT(ColLength, "Length")
SL_TEXT(ColComposer, "Composer")
SL_TEXT(ColYear, "Year")
SL_TEXT(ColGenre, "Genre")
SL_TEXT(ColComment, "Comment")
SL_TEXT(ColFilename, "Filename")
SL_TEXT(ColMB, "MB")
SL_TEXT(ColBitrate, "Bitrate")
SL_TEXT(ColKind, "Kind")
SL_TEXT(ColSampleRate, "Sample Rate")
SL_TEXT(ColCdNr, "CD-Nr.")
SL_TEXT(ColPlayCount, "Play Count")
SL_TEXT(ColGrouping, "Grouping")
SL_TEXT(ColLastPlayed, "Last Played")
SL_TEXT(ColLastModified, "Last Modified")
SL_TEXT(ColAdded, "Added")
SL_TEXT(ColBpm, "BPM")
SL_TEXT(ColPartOfCompilation, "Part of Comp.")
SL_TEXT(ColFormat, "Format")
SL_TEXT(ColChannel, "Channel")
SL_TEXT(ColIdTagVersion, "ID-Tag Ver.")
SL_TEXT(ColEncoder, "Encoder")
SL_TEXT(ColVolume, "Volume")
SL_TEXT(ColEqualizer, "Equalizer")
SL_TEXT(ColMyRating, "My Rating")
SL_TEXT(ColStartAt, "Start at")
SL_TEXT(ColStopAt, "Stop at")
SL_TEXT(ColSourceIndex, "SourceIndex")
SL_TEXT(MenuCheck, "Check")
SL_TEXT(MenuCheckAllSongs, "all So&ngs")
SL_TEXT(MenuUncheck, "Unc&heck")
SL_TEXT(MenuUncheckAllSongs, "all Songs")
SL_TEXT(MenuAllFromArtist, "all from Artist \"%s\"")
SL_TEXT(MenuAllFromAlbum, "all from Album \"%s\"")
SL_TEXT(MenuAllWithGenre, "all with Genre \"%s\"")
SL_TEXT(MenuAllWithSongname, "all with Songname \"%s\"")

// Source and browse lists ("Library" is the first source row, above)
SL_TEXT(BrowseSourceCaption, " Source")
SL_TEXT(ColSource, "Source")
SL_TEXT(BrowseGenreCaption, " Genre")
SL_TEXT(BrowseArtistCaption, " Artist")
SL_TEXT(BrowseAlbumCaption, " Album")
SL_TEXT(BrowseAllGenres, "All (%u Genres)")
SL_TEXT(BrowseAllArtists, "All (%u Artists)")
SL_TEXT(BrowseAllAlbums, "All (%u Albums)")
SL_TEXT(BrowseUnknownGenre, "(Unknown Genre) ")
SL_TEXT(BrowseUnknownArtist, "(Unknown Artist)")
SL_TEXT(BrowseUnknownAlbum, "(Unknown Album)")

// Search
SL_TEXT(SearchClearButton, "X")
SL_TEXT(SearchIn, "Search in")
SL_TEXT(SearchSongname, "Songname")
SL_TEXT(SearchArtist, "Artist")
SL_TEXT(SearchAlbum, "Album")
SL_TEXT(SearchComposer, "Composer")
SL_TEXT(SearchGenre, "Genre")
SL_TEXT(SearchComment, "Comment")

// Check marks: the uncheck questions and the hint on checking songs. Each question's lines, and the
// hint's lines with an empty line after the first, are joined by line breaks.
SL_TEXT(ButtonUncheckAll, "Uncheck all")
SL_TEXT(ButtonDoNothing, "Do nothing")
SL_TEXT(UncheckPlaylistCaption, "Uncheck all songs?")
SL_TEXT(UncheckPlaylistLine1, "You have unchecked the playlist \"%s\",")
SL_TEXT(UncheckPlaylistLine2, "currently some songs in this playlist are checked.")
SL_TEXT(UncheckPlaylistLine3, "Do you want to uncheck all songs, too?")
SL_TEXT(UncheckLibraryCaption, "Uncheck all playlists/songs?")
SL_TEXT(UncheckLibraryLine1,
        "You have unchecked the library, currently some songs and/or playlists in it are checked.")
SL_TEXT(UncheckLibraryLine2, "Do you want to uncheck all songs/playlists, too?")
SL_TEXT(CheckHintCaption, "How to check songs for copy")
SL_TEXT(ButtonOk, "OK")
SL_TEXT(CheckHintShowAgain, "Show this again")
SL_TEXT(CheckHintNowCheck, "Now check the checkboxes from the songs and playlists which you want to copy.")
SL_TEXT(CheckHintNotice, "Please notice that you can easily check and uncheck all or a group of specific")
SL_TEXT(CheckHintPopupMenu, "songs in the upcoming popup menu, which is invoked when you do a right click")
SL_TEXT(CheckHintAnySong, "on any song in the song list!")

// Status bar: totals, run progress, free space and target folder
SL_TEXT(StatusPressScaniPod, "  Press \"Scan iPod\"")
SL_TEXT(StatusPressToStart, "Press \"%s\" to start.")
SL_TEXT(StatusTotals,
        " Total %d Songs (%s MB)                                               %d Songs (%s MB) checked to copy.")
SL_TEXT(StatusCopyProgress, "  Copy Song Nr. %d from %d  (%s MB from %s MB) -->   %s")
SL_TEXT(StatusImportingFiles, "Please wait, importing files in iTunes...")
SL_TEXT(StatusImportingPlaylist, "Please wait, importing playlist \"%s\" in iTunes...")
SL_TEXT(StatusLoadingSongData, "Please wait, loading song data from iTunes...")
SL_TEXT(StatusLoadingObjectData, "Please wait, loading object data from iTunes.")
SL_TEXT(StatusCopyingToiTunesFolder, "Please wait, copying songs to your iTunes music folder.")
SL_TEXT(StatusTargetFolder, "Target folder: %s")
SL_TEXT(StatusFreeOnDrive, " %s MB free on drive %s: ")

// File naming scheme: preset captions, values of the format variables, log lines and guard lines.
// %L gives NamingLengthPrefix and the length; %Z gives NamingSizeOpen, the size and NamingSizeClose.
SL_TEXT(FolderSchemeArtistAlbum, "Artist\\Album")
SL_TEXT(FolderSchemeAlbumArtist, "Album\\Artist")
SL_TEXT(FolderSchemeGenreArtistAlbum, "Genre\\Artist\\Album")
SL_TEXT(FolderSchemeGenreAlbumArtist, "Genre\\Album\\Artist")
SL_TEXT(FolderSchemeNone, "None (all files into target folder)")
SL_TEXT(NamingSchemeCustom, "Custom")
SL_TEXT(FilenameSchemeTracknumberSongname, "Tracknumber Songname")
SL_TEXT(FilenameSchemeTracknumberDashSongname, "Tracknumber - Songname")
SL_TEXT(FilenameSchemeDiscTrackSongname, "Discnumber - Tracknumber - Songname")
SL_TEXT(FilenameSchemeArtistSongname, "Artist - Songname")
SL_TEXT(FilenameSchemeArtistAlbumSongname, "Artist - Album - Songname")
SL_TEXT(FilenameSchemeGenreArtistAlbumSongname, "Genre - Artist - Album - Songname")
SL_TEXT(FilenameSchemeiTunesDefault, "iTunes default")
SL_TEXT(NamingUnknownArtist, "Unknown Artist")
SL_TEXT(NamingUnknownAlbum, "Unknown Album")
SL_TEXT(NamingUnknownSongname, "Unknown Songname")
SL_TEXT(NamingUnknownGenre, "Unknown Genre")
SL_TEXT(NamingLengthPrefix, "Length ")
SL_TEXT(NamingSizeOpen, "(")
SL_TEXT(NamingSizeClose, " MB)")
SL_TEXT(NamingOtherFolder, "Other\\")
SL_TEXT(NamingEmptyFilename, "Empty filename not allowed. Song is skipped.")
SL_TEXT(NamingPathTooLong, "--> Created path/filename from songinfos is to long.")
SL_TEXT(NamingChangePathTo, "--> Change path/filename to: %s%s")
SL_TEXT(NamingChangePathToOther, "--> Change path/filename to: %s%s%s")
SL_TEXT(NamingPathStillTooLong, "--> Created path/filename from songinfos is unvalid, song is skipped.")
SL_TEXT(NamingNoValidPath, "--> could not create a valid path/filename from songinfos.")
SL_TEXT(NamingExceptionLengthCheck, "Exception 6.")
SL_TEXT(NamingExceptionCleanDrive, "Exception 7.")
SL_TEXT(NamingExceptionCleanFolders, "Exception 8.")
SL_TEXT(NamingExceptionCleanBaseName, "Exception 9.")
SL_TEXT(NamingExceptionCleanJoin, "Exception 10.")
SL_TEXT(NamingExceptionFallback, "Exception 11.")
SL_TEXT(NamingExceptionUniqueName, "Exception: 12.")
SL_TEXT(NamingExceptionExpandFormat, "Exception 14.")
SL_TEXT(NamingExceptionDefaultFolderFix, "Exception 15.")
SL_TEXT(NamingExceptionDefaultNameFix, "Exception 16.")
SL_TEXT(NamingExceptionDefaultPath, "Exception 17.")

// "Folders && Filenames" settings page
SL_TEXT(RadioGroupFilenames, "Folders && filenames")
SL_TEXT(FilenamesUseDefaultSettings,
        "Use default settings, these are fine if you use iTunes with it's default settings. Folders && filenames will "
        "be generated as iTunes does.")
SL_TEXT(FilenamesUseCustomSettings,
        "Use custom settings, choose presets for generating folders && filenames or use your custom configuration.")
SL_TEXT(LabelFolderPresets, "Folder Presets")
SL_TEXT(LabelFilenamePresets, "Filename Presets")
SL_TEXT(LabelFormatEquals, "=")
SL_TEXT(LabelFormatString, "Format string")
SL_TEXT(FilenamesSyntaxInfo,
        "If you choose \"Custom\" as a preset you will be able to use the text fields to the right. You can use normal "
        "text and/or the following variables\nto build every combination that you need. Each variable is named by two "
        "characters, a leading percent sign (%) and an attached character.\nEvery of these variables will be replaced "
        "by the corresponding information of a song. Any other characters will preserved as they are.")
SL_TEXT(SyntaxArtistAlbum, "%A - Artist\n%U - Album")
SL_TEXT(SyntaxSongnameTrack, "%S - Songname\n%T - Tracknumber")
SL_TEXT(SyntaxGenreYear, "%G - Genre\n%Y - Year")
SL_TEXT(SyntaxDiscBitrate, "%D - Disc Number\n%B - Bitrate")
SL_TEXT(SyntaxCommentLength, "%C - Comment\n%L - Length")
SL_TEXT(SyntaxOriginalSize, "%O - Original filename\n%Z - Size (xx,xx MB)")
SL_TEXT(FilenamesExampleLabel,
        "Example result for Artist \"Glasswing\", Album \"Lanterns\", Songname \"Drift (feat. Tollan)\" with current "
        "settings:")
SL_TEXT(FilenamesExampleTargetFolder, "X:\\Target Folder\\")
SL_TEXT(EmptyFilenameFormatWarning,
        "Empty custom setting for file names is not allowed.\nPlease enter a format text or choose another preset.")
SL_TEXT(CheckBoxWritePlaylists, "Write playlists as M3U8 files")

// Target folder dialog ("Copy" is ButtonCopy; the window caption is ProgramName)
SL_TEXT(AskCopyWhere, "Where do you want to copy your selection ?")
SL_TEXT(AskCopyiTunesFolder, "My iTunes music folder: (Best if using iTunes with standart settings)")
SL_TEXT(AskCopySavedFolder, "Custom target folder: (Can be changed in settings)")
SL_TEXT(AskCopyChooseFolderNow, "Choose folder now:")
SL_TEXT(AskCopyBrowseTitle, "Choose folder")
SL_TEXT(ButtonCancel, "Cancel")

// Copy run. The import question is CopyAskImport directly followed by CopyAskImportWarning; a copy
// line on the synchronisation page is SyncCopyingFile, the row number, SyncCopyingFileFrom, the row count.
SL_TEXT(CopyNoSongsChecked,
        "There are no songs checked to copy or\nonly songs which have been already copied.\n\nClick on checkboxes in "
        "the \"Copy\" column\nor open context menu with right click on a\nsong to check/uncheck multiple songs.")
SL_TEXT(CopyTargetFolderUnvalid,
        "Choosen target folder: \n\"%s\"\ncontains unvalid chars, please select a valid folder.")
SL_TEXT(CopyNotEnoughSpace, "Not enough disk space available!\nContinue copying?")
SL_TEXT(CopyUserContinuedWithoutSpace,
        "Not enough free space available in target folder, User continued copy process")
SL_TEXT(LogStartedCopying, "%s  Started copying of %d Songs to folder:\n%s")
SL_TEXT(CopyAskImport,
        "Would you like to import the copied songs and playlists into iTunes ?\nYour Ratings, Play Counts and Date "
        "Last Played will also be preserved then.")
SL_TEXT(CopyAskImportWarning,
        "\n\nPlease make sure that iTunes is not busy or showing a dialog before you\ncontinue! Don't use or quit "
        "iTunes while importing!")
SL_TEXT(LogStartedImport, "%s  Started import in iTunes")
SL_TEXT(CopyImportSkipped, "Import in iTunes skipped.")
SL_TEXT(CopyReallyCancel, "Would you really cancel copying?")
SL_TEXT(CopyCancelledByUser, "Copy process cancelled by User.")
SL_TEXT(CopySongNotOniPod, "--> Song does not exist as file on iPod.")
SL_TEXT(CopyCouldNotCreateFolder, "Could not create folder %s")
SL_TEXT(CopyCancelledNoSpace, "Copy process cancelled by User, not enough free space available.")
SL_TEXT(CopyCouldNotCopySong, "Could not copy song to %s")
// A failure line above followed by the system's reason ("No space left on device", ...)
SL_TEXT(CopyFailureWithReason, "%s: %s")
SL_TEXT(CopyError, "Copy error.")
SL_TEXT(SyncCopyingFile, " Copying file : ")
SL_TEXT(SyncCopyingFileFrom, " from ")
SL_TEXT(CopyExceptionProgress, "Exception: 1")
SL_TEXT(CopyExceptionFolder, "Exception 2.")
SL_TEXT(CopyExceptionSpace, "Exception 3.")
SL_TEXT(CopyExceptionCopy, "Exception 4.")
SL_TEXT(CopyExceptionMarking, "Exception 5.")

// Playlist files written after a copy run (each line names the playlist and the file)
SL_TEXT(PlaylistFileWritten, "Playlist \"%s\" written to %s")
SL_TEXT(PlaylistFileInPlace, "Playlist \"%s\" is already in place as %s")
SL_TEXT(PlaylistFileNoSongs, "Playlist \"%s\" has no copied songs, no playlist file written.")
SL_TEXT(PlaylistFileFailed, "Could not write playlist \"%s\" to %s: %s")
SL_TEXT(PlaylistFileUnnamed, "Playlist")

// Results blocks of the copy and import runs (framed by LogResultsSeparator)
SL_TEXT(CopyResultsHeading, "\nCopying results:")
SL_TEXT(CopyResultsSongsCopied, "Songs copied:                        %d")
SL_TEXT(CopyResultsSongsWithErrors, "Songs with errors:                   %d")
SL_TEXT(ImportResultsHeading, "\niTunes import results:")
SL_TEXT(ImportResultsSongsImported, "Songs imported in iTunes:      %d")
SL_TEXT(ImportResultsSongsUpdated, "Songs updated in iTunes:       %d")
SL_TEXT(ImportResultsPlaylistsCreated, "Playlists created:                    %d")
SL_TEXT(ImportResultsPlaylistsUpdated, "Playlists updated:                   %d")
SL_TEXT(ImportResultsLibraryNotSaved, "Library file for other players NOT written: %s")
// The library's folder, as the block's last line; iTunes' block has no such line (an empty text).
SL_TEXT(ImportResultsLibraryFolder, "")

// iTunes connection and import (the main playlist's name is MainPlaylistStem and the start time)
SL_TEXT(iTunesTooOld, "Your version of iTunes is to old, you need version 5.0 or higher.")
SL_TEXT(iTunesBusy,
        "iTunes does not respond, please make sure that it is not busy or showing a dialog.\n\nPress Ok to retry.")
SL_TEXT(iTunesNotResponding, "iTunes does not response, please make sure it's properly installed and working.")
SL_TEXT(iTunesStarted, "iTunes %s started.")
SL_TEXT(MainPlaylistStem, "Songlift_")
SL_TEXT(iTunesNoPlaylistData, "iTunes error, no data for playlist ")
SL_TEXT(LogiTunesSongLine, "\nTitle: %s,  Artist: %s,  Album: %s, iFile: %s")
SL_TEXT(CannotCreateMainPlaylist, "Could not create main playlist %s.\nImport will be cancelled.")
SL_TEXT(ImportReallyCancel, "Would you really cancel importing ?")
SL_TEXT(ImportCancelledByUser, "Import process cancelled by User")
SL_TEXT(ImportSongNotFound, "Import failed. Song was copied, but not found.")
SL_TEXT(ImportTrackCollectionUnvalid, "Import of file failed. Unvalid track collection")
SL_TEXT(ImportRefused, "iTunes refuses importing the song.")
SL_TEXT(ImportNoLocation, "iTunes can't give the location for the song.")
SL_TEXT(ImportCannotSetUserData, "iTunes can't update the song information.")
SL_TEXT(ImportTagsNotWritten, "Rating and play count could not be written into the tags of the song's file.")
SL_TEXT(ImportCannotCreatePlaylist, "iTunes could not create the playlist \"%s\".\nPlaylist will be skipped.")
SL_TEXT(ImportPlaylistSongNotFound, "Import in playlist \"%s\" failed. Song was copied, but not found.")
SL_TEXT(ImportRefusedInPlaylist, "iTunes refuses importing the song in playlist %s.")
SL_TEXT(ImportFinished, "Finished song importing in iTunes.")
// The reason why the library cannot be used names the file and what the system or the store said.
SL_TEXT(LibraryUnusable, "%s. The library was left as it is.")
SL_TEXT(LibraryInUse,
        "The music library is being changed by another synchronization or import. Please try again when it has "
        "finished.")
SL_TEXT(LibraryNotSaved, "The library's file for other players could not be written: %s")

// Automatic synchronisation. Narrated lines with a count are SyncFound, the count and one of the
// Sync...Found endings; the drive lines end with the drive letter and SyncDriveColon.
SL_TEXT(SyncStarted, " Automatic synchronization started...")
SL_TEXT(SyncScanningForiPod, " Scanning for iPod...")
SL_TEXT(SynciPodFoundAsDrive, " iPod found as drive ")
SL_TEXT(SyncScanningForSongs, " Scanning for songs on iPod ")
SL_TEXT(SyncDriveColon, ":")
SL_TEXT(SyncFound, " Found ")
SL_TEXT(SyncSongsOniPodFound, " songs on the iPod.")
SL_TEXT(SyncScanningForObjects, " Scanning for objects in iTunes.")
SL_TEXT(SyncObjectsIniTunesFound, " objects in iTunes.")
SL_TEXT(SyncSongsToSyncFound, " songs which must be syncronized.")
SL_TEXT(SyncCopyingMissingSongs, " Copying the missing songs to your iTunes music folder.")
SL_TEXT(SyncImportingOnScreen, " Importing songs and checking playlists...")
SL_TEXT(SyncImportingInLog, "Importing songs and checking playlists...")
// The narration's last line when a run did not do the whole job
SL_TEXT(SyncStopped, " Synchronization stopped.")
SL_TEXT(SyncCancelledByUser, " Synchronization cancelled by User, not every song was copied and imported.")
// What "Check missing songs" found, in a box
SL_TEXT(CheckMissingFound, "%d songs are missing in iTunes, they are checked for copying now.")
SL_TEXT(CheckMissingNone, "No songs are missing in iTunes.")
SL_TEXT(SyncSongsUpdated, " Updated the play counts, ratings and last-played dates of %d songs in iTunes.")

// Error report
SL_TEXT(ReportMailSubject, "Songlift error report")
SL_TEXT(ReportMailMessage, "There was a problem after I have done the following actions with Songlift:")
SL_TEXT(ReportWillBeCreated,
        "A error report will be automatically created now.\nThis can take some time, please be patient!\nWhen it's "
        "done your e-mail client will open\nwith a ready made e-mail including the report.")
SL_TEXT(ReportFailed, "An error occurred while creating the error report. Action will be cancelled.")
SL_TEXT(ReportMailCreated, "E-Mail successfully created.")
SL_TEXT(ReportMailNotCreated, "E-Mail could not be created.")
// After ReportMailNotCreated: where the archive is, and the address it goes to
SL_TEXT(ReportSavedAs, "The error report was saved as %s. Please attach it to an e-mail to %s.")
SL_TEXT(ReportScanningForiPods, "Scanning for connected iPods.")
SL_TEXT(ReportiPodFoundAsDrive, "iPod found as drive %s:")
SL_TEXT(LogStartCreatingReport, "%s Start creating error report.")
SL_TEXT(ReportNoSystemData, "Not all necessaray system data determined.")
SL_TEXT(ReportNoFileData, "Not all necessaray file data determined.")
SL_TEXT(ReportFileNotFound, "The file %s was not found!")
SL_TEXT(ReportNotFound, "Not found: ")
SL_TEXT(ReportNoDeviceFolder, "iPod has no device folder.")
SL_TEXT(ReportNoiTunesFolder, "iPod has no iTunes folder.")
SL_TEXT(ReportListingFolder, "DIR: ")
SL_TEXT(ReportFileUnreadable, "The file %s could not be read!")
// What the report leaves out on purpose, and why; the lines go into the log packed with it.
SL_TEXT(ReportLeftOutLink, "Left out of the report: %s is a symbolic link, which may lead off the iPod.")
SL_TEXT(ReportLeftOutNotPlainFile, "Left out of the report: %s is not a plain file.")
SL_TEXT(ReportLeftOutTooLarge, "Left out of the report: %s is larger than %d MB.")
SL_TEXT(ReportCancelled, "The error report was cancelled.")
SL_TEXT(ButtonCancelErrorReport, "Cancel Error Report")
// The crash reporter: what happened, in the log and in its question whether to send the report
SL_TEXT(LogUnexpectedError, "%s Unexpected error: %s")
SL_TEXT(CrashQuestion,
        "Songlift has met an unexpected error:\n\n%s\n\nDo you want to send an error report to the maker? It is "
        "created now and handed to your e-mail program.")

// Online update
SL_TEXT(CaptionOnlineUpdate, "Songlift Online Update")
SL_TEXT(UpdateWizardWelcome, "Press start to start checking for available application updates ...")
SL_TEXT(UpdateNoInternet, "No Internet connection found.\nPlease connect to the Internet and try again.")
// "Online Update" of a build without the online update (a package): the box's text and the button's hint.
SL_TEXT(UpdateFromPackageManager, "This Songlift was installed by your system's package manager, which also brings its updates.\nPlease update Songlift there, as you update your other programs.")
// The wizard's own texts. Every refusal ends with UpdateNothingChanged after a blank.
SL_TEXT(UpdateStartButton, "Start")
SL_TEXT(UpdateInstallButton, "Install")
SL_TEXT(UpdateChecking, "Checking for available application updates ...")
SL_TEXT(UpdateUpToDate, "No update available. Your version %s is up to date.")
SL_TEXT(UpdateAvailable, "Version %s of %s is available: %d files, %s bytes.\nPress Install to download and install it.")
SL_TEXT(UpdateDownloading, "Downloading %s ...")
SL_TEXT(UpdateInstalling, "Installing the update ...")
SL_TEXT(UpdateInstalled, "Version %s was installed. Please restart Songlift to use it.")
SL_TEXT(UpdateNothingChanged, "Nothing was changed.")
SL_TEXT(UpdateServerUnreachable, "The update server could not be reached (%s).")
SL_TEXT(UpdateRedirectRefused, "The update server sent the request on to %s, which is not allowed.")
SL_TEXT(UpdateNotSigned, "The update information is not signed.")
SL_TEXT(UpdateBadSignature, "The update information is not signed by the maker of Songlift.")
SL_TEXT(UpdateControlFileDamaged, "The update information cannot be read.")
SL_TEXT(UpdateUnsafePath, "The update names a file outside the program folder: %s")
SL_TEXT(UpdateDownloadFailed, "The file %s could not be downloaded (%s).")
SL_TEXT(UpdateWrongSize, "The downloaded file %s does not have the size the update information gives.")
SL_TEXT(UpdateWrongChecksum, "The downloaded file %s does not match its checksums.")
SL_TEXT(UpdateNoTemporaryFolder, "No temporary folder for the download could be made.")
SL_TEXT(UpdateCheckTimedOut, "The update server did not answer in time.")
SL_TEXT(UpdateDownloadTimedOut, "The file %s could not be downloaded in time.")
SL_TEXT(UpdateCancelled, "The update was cancelled.")
SL_TEXT(UpdateReplacing, "Installing the update: %d of %d files ...")
SL_TEXT(UpdateReplaceFailed, "The file %s could not be replaced; every file was put back as it was.")
SL_TEXT(UpdateRestoreFailed,
        "The file %s could not be replaced, and the old %s could not be put back. Please install Songlift again.")

// iPod list: one entry per iPod found, its mount root and its volume label
SL_TEXT(iPodListEntryCaption, "%s: %s")

// "Open iPod folder…" in the Scan button's list: an iPod copied to a folder, or a disk image of one
SL_TEXT(MenuOpeniPodFolder, "Open iPod folder…")
SL_TEXT(OpeniPodFolderTitle, "Choose the folder that holds iPod_Control")
SL_TEXT(NoiPodInFolder,
        "The folder %s holds no iPod_Control folder.\n\nPlease choose the top folder of your iPod or of its copy: the "
        "folder in which iPod_Control lies.")
