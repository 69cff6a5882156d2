#include "support/ui/guardedapplication.h"

#include <exception>

#include "support/crashreporter.h"

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    const QString what = CrashReporter::describeCurrentException();
    if (handler_) {
      handler_(what);
    } else if (!CrashReporter::reportToActive(what)) {
      // No one to tell: end as an unhandled exception ends, with the exception still in flight.
      std::terminate();
    }
  }
  // The event counts as not handled.
  return false;
}
