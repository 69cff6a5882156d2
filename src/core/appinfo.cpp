/*
 * Builds the run's names and paths. make() derives each of them from the arguments it is given, so
 * any executable path, configuration folder, version text and start time can be fed to it.
 * forThisRun() passes this process's values and then sets the build's library backend. The
 * settings folder is joined with "/" here, while the program and shipped folders end with one.
 */
#include "core/appinfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include "buildversion.h"
#include "core/shippedfiles.h"

namespace {
// The program's identity in file and instance names; the texts the user reads come from the
// catalogue, whose program-name slot spells the same word.
const QLatin1String kProgramName("Songlift");
// Fixed texts: these names do not change with the build's version numbers.
const QLatin1String kSettingsFolderName("Songlift4");
const QLatin1String kSettingsFileName("songlift4.ini");
const QLatin1String kLogFileName("songlift4.log");
const QLatin1String kReadMeFileName("ReadMe.rtf");
const QLatin1String kLicenceFileName("License.rtf");
const QLatin1String kPlaylistStemPrefix("Songlift_");
const QLatin1String kPlaylistStemTimeFormat("MM_dd_yyyy_hh_mm_ss");
const QLatin1String kiPodFolderSuffix("/iPod_Control/iTunes/");
}  // namespace

QString buildVersionText() {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(SONGLIFT_VERSION_MAJOR)
      .arg(SONGLIFT_VERSION_MINOR)
      .arg(SONGLIFT_VERSION_PATCH)
      .arg(SONGLIFT_VERSION_TWEAK);
}

QString shortenVersion(const QString& text) {
  // "4.2" has one dot and gives "?" before any stripping.
  if (text.count(QLatin1Char('.')) != 3) return QStringLiteral("?");
  QString result = text;
  for (qsizetype dot = result.lastIndexOf(QLatin1Char('.'));
       dot >= 0 && QStringView(result).mid(dot + 1) == QLatin1String("0"); dot = result.lastIndexOf(QLatin1Char('.'))) {
    result.truncate(dot);
  }
  // This restores "major.minor" only when every part after the major was stripped.
  if (!result.contains(QLatin1Char('.'))) result += QLatin1String(".0");
  return result;
}

QString playlistNameStem(const QDateTime& startTime) {
  return kPlaylistStemPrefix + startTime.toString(kPlaylistStemTimeFormat);
}

AppInfo AppInfo::make(const QString& executablePath, const QString& userConfigFolder, const QString& fullVersion,
                      const QDateTime& startTime) {
  const QFileInfo executable(executablePath);
  AppInfo info;
  info.programName = kProgramName;
  // absolutePath() has no trailing separator, so one is added. The file names in the fields are
  // then appended without one.
  info.programFolder = executable.absolutePath() + QLatin1Char('/');
  info.versionText = shortenVersion(fullVersion);
  info.applicationTitle = info.programName + QLatin1Char(' ') + info.versionText;
  info.settingsFolder = userConfigFolder + QLatin1Char('/') + kSettingsFolderName;
  info.settingsFile = info.settingsFolder + QLatin1Char('/') + kSettingsFileName;
  info.logFile = info.settingsFolder + QLatin1Char('/') + kLogFileName;
  info.shippedFolder = findShippedFolder(executable.absoluteFilePath());
  info.readMeFile = info.shippedFolder + kReadMeFileName;
  info.licenceFile = info.shippedFolder + kLicenceFileName;
  info.helpFile = info.shippedFolder + helpFileName(executablePath);
  // Qualified with :: because the field of the same name would otherwise hide the free function.
  info.playlistNameStem = ::playlistNameStem(startTime);
  info.iPodFolderSuffix = kiPodFolderSuffix;
  return info;
}

AppInfo AppInfo::forThisRun(const QDateTime& startTime) {
  AppInfo info =
      make(QCoreApplication::applicationFilePath(),
           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), buildVersionText(), startTime);
  info.libraryBackend = kBuildLibraryBackend;
  return info;
}
