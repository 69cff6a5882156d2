/*
 * Asks Windows for its version through GetVersionExW on each call: the platform identifier decides
 * whether the program may run, and the version numbers name an older system in the refusal
 * message.
 */
#include "app/oscheck.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include "core/catalogue.h"

namespace {
bool readVersion(OSVERSIONINFOW& version) {
  // GetVersionExW needs the size field set before the call; everything else starts zeroed.
  version = {};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExW(&version) != 0;
}
}  // namespace

bool runsOnWindowsNtFamily() {
  OSVERSIONINFOW version;
  return readVersion(version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

QString operatingSystemName(const Catalogue& catalogue) {
  QString name = catalogue.text(Msg::OsUnknownWindows);
  OSVERSIONINFOW version;
  if (!readVersion(version)) return name;
  // Only the 9x platform with major version 4 is named, by minor 0, 10 or 90; any other system
  // keeps the unknown text.
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && version.dwMajorVersion == 4) {
    if (version.dwMinorVersion == 0) name = catalogue.text(Msg::OsWindows95);
    if (version.dwMinorVersion == 10) name = catalogue.text(Msg::OsWindows98);
    if (version.dwMinorVersion == 90) name = catalogue.text(Msg::OsWindowsMe);
  }
  const QString servicePack = QString::fromWCharArray(version.szCSDVersion);
  if (!servicePack.isEmpty()) name += QLatin1Char(' ') + servicePack;
  return name;
}
#endif
