#pragma once
// Loads an iPod's music library: reads iTunesDB as far as its header says it reaches, checks it, fills the song and
// playlist tables and resolves playlist members, then merges what the iPod recorded beside the database since its
// last sync (see sincelastsync.h). Failures are reported to the user, the log and the view.

#include <QString>

class Catalogue;
class Log;
class Prompter;
class RunView;
struct SongliftState;

struct LoadResult {
  bool ok = false;
  bool cancelled = false;  // the application was asked to quit while the file was read
  QString message;         // the failure text shown to the user; empty on success
};

class iPodLibraryLoader {
 public:
  iPodLibraryLoader(SongliftState& state, const Catalogue& catalogue, Log& log, Prompter& prompter, RunView& view);

  // The selected iPod's database below iPodDrive.
  LoadResult loadiPodLibrary();
  // A database file at any path; song locations are resolved below iPodRoot.
  LoadResult loadDatabaseFile(const QString& databasePath, const QString& iPodRoot);

  static QString databasePathOf(const QString& iPodRoot);

 private:
  LoadResult fail(const QString& text);

  SongliftState& state_;
  const Catalogue& catalogue_;
  Log& log_;
  Prompter& prompter_;
  RunView& view_;
};
