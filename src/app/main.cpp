#include <QDateTime>

#include "app/singleinstance.h"
#include "app/ui/mainwindow.h"
#include "app/ui/qmessageboxprompter.h"
#include "core/appcontext.h"
#include "core/appinfo.h"
#include "platform/largebuffer.h"
#include "platform/openfiles.h"
#include "support/ui/guardedapplication.h"

#ifdef Q_OS_WIN
#include "app/oscheck.h"
#endif

int main(int argc, char** argv) {
  // Whole songs are held in memory while they are copied and tagged.
  keepMemoryForLargeBuffers();
  reserveHeapOnHugePages();
  // Copies of small songs share a flush in larger groups when more files may be open at once.
  raiseOpenFileLimit();
  // Errors that escape an event handler reach the crash reporter that the window sets up.
  GuardedApplication application(argc, argv);
  AppInfo info = AppInfo::forThisRun(QDateTime::currentDateTime());
  application.setApplicationName(info.programName);
  application.setApplicationVersion(info.versionText);

  // A second start only brings the running window to the front; it touches neither the log nor
  // the settings that the first instance is using.
  SingleInstance instance(singleInstanceKey(info.applicationTitle));
  if (instance.anotherInstanceRunning()) return 0;

  QMessageBoxPrompter prompter;
  AppContext app(std::move(info), prompter);
#ifdef Q_OS_WIN
  if (!runsOnWindowsNtFamily()) {
    prompter.showMessage(app.catalogue.format(Msg::WrongOsMessage, {operatingSystemName(app.catalogue)}),
                         app.catalogue.text(Msg::CaptionWrongOs), MessageIcon::Error);
    return 1;
  }
#endif
  MainWindow window(app, prompter);
  prompter.setParent(&window);
  QObject::connect(&instance, &SingleInstance::showRequested, &window, &MainWindow::bringToFront);
  window.start();
  return application.exec();
}
