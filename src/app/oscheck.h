#pragma once
// The program was written for the Windows NT family and refuses older Windows. Other systems have
// no such check.

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QString>

class Catalogue;

// True on the NT family (platform identifier 2).
bool runsOnWindowsNtFamily();
// The system's name for the refusal message: "Windows 95", "Windows 98", "Windows Me" or the
// catalogue's unknown-version text, followed by a blank and the service-pack text when there is one.
QString operatingSystemName(const Catalogue& catalogue);
#endif
