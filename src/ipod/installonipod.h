#pragma once
// "Install on iPod": copies the program, its help, its two RTF texts and an ini named after the
// executable into the folder Songlift at the root of the selected iPod, so it can be started from
// there. Each copy replaces a file of the same name on the iPod only once the new bytes are whole.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Catalogue;
class Prompter;
struct AppInfo;
struct SongliftState;

// What the installation asks of the window.
class InstallView {
 public:
  virtual ~InstallView() = default;
  // Shows the hourglass cursor and the please-wait picture, painted at once; false hides the picture
  // and restores the cursor that was in effect before.
  virtual void showInstalling(bool installing) = 0;
  // Shows the normal cursor for a message and takes the hourglass back afterwards.
  virtual void showNormalCursor(bool normal) = 0;
  // Processes pending window messages.
  virtual void pumpMessages() = 0;
  // Waits milliseconds while processing window messages.
  virtual void Wait(int milliseconds) = 0;
};

// Free bytes on the volume holding a folder; nothing when it cannot be examined.
using FreeSpaceQuery = std::function<std::optional<qint64>(const QString& folder)>;

class iPodInstaller {
 public:
  // Room the installation keeps free on the iPod beyond the files it copies.
  static constexpr qint64 kSpareBytes = 327675;

  // executablePath is this program's file; its folder is the program folder. freeSpace defaults to
  // the system's own figure.
  iPodInstaller(const SongliftState& state, const Catalogue& catalogue, Prompter& prompter, const AppInfo& info,
                QString executablePath, InstallView& view, FreeSpaceQuery freeSpace = {});

  // The five files in the order they are copied: the executable, its help file, the read-me and
  // licence texts, the ini named after the executable. Some may not exist.
  QStringList installFiles() const;
  // The folder on the iPod the files go to, with a trailing "/".
  QString targetFolder() const;

  // Install: checks the selection and the room, asks, copies. Returns true when the program was
  // installed with every file that exists.
  bool Install();

 private:
  const SongliftState& state_;
  const Catalogue& catalogue_;
  Prompter& prompter_;
  const AppInfo& info_;
  const QString executablePath_;
  InstallView& view_;
  FreeSpaceQuery freeSpace_;
};

// Copies source over target: the bytes go to a temporary file beside target, which replaces target
// only when it is complete. Returns false, leaving target as it was, when any step fails.
bool copyReplacing(const QString& source, const QString& target);
