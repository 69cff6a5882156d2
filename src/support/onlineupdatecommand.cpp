/*
 * Runs the online update wizard only when a usable network interface is found, else shows an error
 * box, and removes the update log afterwards.
 */
#include "support/onlineupdatecommand.h"

#include <QDir>
#include <QFile>
#include <QNetworkInterface>

#include "core/catalogue.h"
#include "platform/prompter.h"

namespace {
const QLatin1String kUpdateLogName("WUPDATE.LOG");
}  // namespace

bool hasInternetConnection() {
  const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    // An interface that lacks either flag, or is loopback, is skipped. The first remaining
    // interface with any address gives true.
    if ((interface.flags() & wanted) != wanted || interface.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
    if (!interface.addressEntries().isEmpty()) return true;
  }
  return false;
}

void runOnlineUpdate(const Catalogue& catalogue, Prompter& prompter, const std::function<bool()>& connectionAvailable,
                     const std::function<void()>& runWizard) {
  if (connectionAvailable()) {
    runWizard();
    return;
  }
  prompter.showMessage(catalogue.text(Msg::UpdateNoInternet), catalogue.text(Msg::CaptionOnlineUpdate),
                       MessageIcon::Error);
}

void WebUpdate1ThreadUpdateDone(const QString& programFolder) {
  const QString path = QDir(programFolder).filePath(kUpdateLogName);
  // Removal is attempted only when the file exists, and its result is ignored.
  if (QFile::exists(path)) QFile::remove(path);
}
