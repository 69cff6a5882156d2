#pragma once
// The names and paths fixed at start-up and kept for the whole run: where the program lives, which
// version it is, where its settings and log go, and the playlist name of this run's imports.

#include <QDateTime>
#include <QString>

#include "core/librarybackend.h"

struct AppInfo {
  QString programName;       // "Songlift": the window title's first word and the instance key
  QString programFolder;     // folder of the executable, with a trailing "/"
  QString versionText;       // shortened, e.g. "4.2"; "?" when the build carries no usable version
  QString applicationTitle;  // program name, one blank, version text
  QString settingsFolder;    // <user config folder>/Songlift4
  QString settingsFile;      // settings folder + /songlift4.ini
  QString logFile;           // settings folder + /songlift4.log
  QString shippedFolder;     // folder of the help file and texts, with a trailing "/": see findShippedFolder
  QString readMeFile;        // shipped folder + ReadMe.rtf
  QString licenceFile;       // shipped folder + License.rtf
  QString helpFile;          // shipped folder + the executable's name with its extension changed to ".html"
  QString playlistNameStem;  // "Songlift_" + start time as MM_dd_yyyy_hh_mm_ss
  QString iPodFolderSuffix;  // appended to an iPod's mount root to reach its iTunes folder
  // The library the copies go to; its texts and steps follow it. make() leaves iTunes, whose texts
  // and steps are the documented ones; forThisRun() takes the build's library.
  LibraryBackend libraryBackend = LibraryBackend::iTunes;

  // The values for an executable at executablePath, a user configuration folder (may be empty when
  // the system cannot name one: the paths then start with an empty folder part), the build's
  // four-part version and the start time. The shipped folder is looked up on disk.
  static AppInfo make(const QString& executablePath, const QString& userConfigFolder, const QString& fullVersion,
                      const QDateTime& startTime);
  // The values of this process: its executable, the user's configuration folder, this build.
  static AppInfo forThisRun(const QDateTime& startTime);
};

// The build's version as four numbers, "4.2.0.0".
QString buildVersionText();

// Drops trailing ".0" parts of a four-part version, keeping at least "major.minor": 4.2.0.0 -> 4.2,
// 4.0.0.0 -> 4.0, 4.2.1.0 -> 4.2.1, 4.0.0.1 unchanged. A text without exactly three dots gives "?".
QString shortenVersion(const QString& text);

// "Songlift_" and the time as month_day_year_hour_minute_second, two digits each but the year.
QString playlistNameStem(const QDateTime& startTime);
