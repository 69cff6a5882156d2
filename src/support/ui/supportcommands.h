#pragma once
// The window's support commands: "Send Error Report" and the crash reporter, which live as long as
// the window. They share one error report, whose view is the window: the log page, the cursor and
// the window messages.

#include <QObject>
#include <functional>
#include <memory>

class AppContext;
class QAbstractButton;
class CrashReporter;
class ErrorReport;
class Prompter;
class VolumeLister;

class SupportCommands : public QObject {
  Q_OBJECT
 public:
  // volumes lists the mounted volumes for the iPod scan; null means the system's own.
  // supportAddress receives the reports; showLogPage brings the log page to the front.
  SupportCommands(AppContext& app, Prompter& prompter, const VolumeLister* volumes, const QString& supportAddress,
                  std::function<void()> showLogPage, QObject* parent = nullptr);
  ~SupportCommands() override;

  ErrorReport& errorReport() { return *report_; }
  // The "Send Error Report" button, whose caption says that a press cancels the report being built.
  void setSendButton(QAbstractButton* button);

 public slots:
  void ElPopupButton_SendErrorReportClick();

 private:
  class WindowView;
  std::unique_ptr<VolumeLister> systemVolumes_;
  std::unique_ptr<WindowView> view_;
  std::unique_ptr<ErrorReport> report_;
  std::unique_ptr<CrashReporter> crashReporter_;
};
