#pragma once
// Everything the program keeps for its whole run, owned in one place and passed by reference: the
// names and paths of this run, the process-wide records, the message catalogue, the log and the
// settings. Constructing it runs the start-up steps that need no window.

#include "core/appinfo.h"
#include "core/catalogue.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/songliftstate.h"

class Prompter;

class AppContext {
 public:
  // The language the program loads its texts in; English is the only one shipped.
  static constexpr const char* kLanguage = "ENG";

  // Whether the earlier lines of the log are read at start: the window shows them on its log page;
  // the command line only adds lines to the file and never needs the old ones.
  enum class OldLogLines { Load, Skip };

  // Creates the settings folder, loads an existing log file (unless told to skip it), fills the
  // example song, loads the catalogue and reads the settings, in this order. Problems with the
  // settings file are shown through prompter.
  AppContext(AppInfo appInfo, Prompter& prompter, OldLogLines oldLogLines = OldLogLines::Load);
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  const AppInfo info;
  SongliftState state;
  Catalogue catalogue;
  Log log;
  Settings settings;
};
