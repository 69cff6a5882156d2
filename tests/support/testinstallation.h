#pragma once
// A program folder and a user configuration folder of their own for one window test, so tests never
// touch the real settings, log or help files.

#include <QObject>
#include <QTemporaryDir>

#include "core/appinfo.h"

struct TestInstallation {
  QTemporaryDir dir;
  // The names and paths of a program installed in dir/program with its configuration in dir/config.
  AppInfo info() const;
  // Puts an (empty) help file beside the program, so start-up shows no missing-help warning.
  void installHelpFile() const;
};

// The child object with this object name; a test cannot go on without it.
template <typename T>
T* findNamedChild(const QObject* parent, const char* name) {
  T* found = parent->findChild<T*>(QLatin1String(name));
  if (!found) qFatal("no child %s", name);
  return found;
}
