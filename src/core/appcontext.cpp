#include "core/appcontext.h"

#include <QDir>
#include <QFileInfo>

AppContext::AppContext(AppInfo appInfo, Prompter& prompter, OldLogLines oldLogLines)
    : info(std::move(appInfo)),
      log(catalogue, info.logFile),
      settings(catalogue, log, prompter, info.settingsFile, info.versionText) {
  // The settings and the log share this folder; it must exist before either is written.
  QDir().mkpath(info.settingsFolder);
  if (oldLogLines == OldLogLines::Load && QFileInfo::exists(info.logFile)) log.loadFromFile();
  state.ExampleSong = {makeExampleSong()};
  // The texts come before the settings, so that a damaged settings file is reported in words.
  catalogue.load(QString::fromLatin1(kLanguage), info.versionText, info.libraryBackend);
  settings.LoadSettings();
}
