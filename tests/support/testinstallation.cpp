/*
 * Describes a program and its configuration inside the test's temporary folder, and can place an
 * empty help file beside that program.
 */
#include "support/testinstallation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

AppInfo TestInstallation::info() const {
  return AppInfo::make(dir.filePath(QStringLiteral("program/songlift")), dir.filePath(QStringLiteral("config")),
                       QStringLiteral("4.2.0.0"), QDateTime::currentDateTime());
}

void TestInstallation::installHelpFile() const {
  QDir().mkpath(dir.filePath(QStringLiteral("program")));
  QFile help(info().helpFile);
  help.open(QIODevice::WriteOnly);
}
