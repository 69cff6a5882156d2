#pragma once
// The window program's application object. An exception that escapes an event handler would
// otherwise unwind through Qt's event loop, which Qt does not allow; here it is caught where Qt
// hands the event over, given to the crash reporter, and the program goes on with the next event.

#include <QApplication>
#include <functional>

class GuardedApplication : public QApplication {
  Q_OBJECT
 public:
  // Called with a description of each escaped exception; the default gives it to the crash
  // reporter in charge, and ends the program through std::terminate when there is none.
  using ExceptionHandler = std::function<void(const QString& what)>;

  GuardedApplication(int& argc, char** argv);
  void setExceptionHandler(ExceptionHandler handler) { handler_ = std::move(handler); }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  ExceptionHandler handler_;
};
