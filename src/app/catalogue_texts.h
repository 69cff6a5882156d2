// The English message catalogue: one SL_TEXT(identifier, text) per slot. A "\n" in a text is a line
// break and becomes CR LF when the catalogue is loaded. Texts are reproduced exactly, spelling,
// leading blanks and runs of blanks included: they are what the user and the log see.
// No include guard: this file is expanded by catalogue.h and catalogue.cpp.

// Start-up, shutdown, main window
SL_TEXT(ProgramName, "Songlift")
SL_TEXT(LogSeparator, "-------------------------------------------------------------------------------")
SL_TEXT(LogProgramStarted, "%s  Songlift %s started.")
SL_TEXT(HelpFileMissing, "The Helpfile could not be found, Help is not available.\n\nPlease reinstall Songlift.")
SL_TEXT(WrongOsMessage, "Found Windows Version: %s. Windows 2000 or XP needed.")
SL_TEXT(CaptionWrongOs, "Wrong OS")
SL_TEXT(CaptionError, "Error")
SL_TEXT(CaptionWarning, "Warning")
SL_TEXT(StatusPressScaniPod, "  Press \"Scan iPod\"")
SL_TEXT(StatusTargetFolder, "Target folder: %s")
SL_TEXT(StatusFreeOnDrive, " %s MB free on drive %s: ")

// Settings file
SL_TEXT(SettingsReadError, "Error when reading settings from file:\n")
SL_TEXT(SettingsWriteError, "Error when saving settings to file:\n")
SL_TEXT(SettingsUpdated, "Your settings file were updated, please verify the settings in Songlift.")

// Log
SL_TEXT(LogNotSavedMessage, "The log file could not be saved to \n%s\n\nAll messages will be lost after quitting Songlift.")
SL_TEXT(LogSongLine, " \nTitle: %s,  Artist: %s,  Album: %s, File: %s")
SL_TEXT(LogResultsSeparator, "----------------------------------------")
SL_TEXT(CannotWriteLogFile, "Cannot write to Log File.")
SL_TEXT(ClearLogfile, "Clear Logfile")

// iTunesDB reader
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
SL_TEXT(Library, "Library")
