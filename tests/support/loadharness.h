#pragma once
// Everything a load of an iPod library needs, wired up for a test: the English catalogue, a log in
// a temporary folder, a scripted prompter, a recording view and the program state.

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "core/catalogue.h"
#include "core/log.h"
#include "core/songliftstate.h"
#include "ipod/itunesdbloader.h"
#include "support/itunesdbbuilder.h"
#include "support/recordingrunview.h"
#include "support/scriptedprompter.h"

class LoadHarness {
 public:
  LoadHarness();

  // Writes bytes as the database of a fresh temporary iPod and loads it through the iPod root.
  LoadResult loadBytes(const QByteArray& database);
  // Loads the iPod whose root is given (as the scan would after selecting it).
  LoadResult loadiPod(const QString& root);

  // The log lines the load wrote after its start line.
  QStringList readerLines() const;
  // The texts of the message boxes shown, in order.
  QStringList messages() const;

  Catalogue catalogue;
  QTemporaryDir logDir;
  std::unique_ptr<Log> log;
  ScriptedPrompter prompter;
  RecordingRunView view;
  SongliftState state;
  std::unique_ptr<TemporaryiPod> iPod;  // the one loadBytes wrote

 private:
  qsizetype linesBefore_ = 0;
};
