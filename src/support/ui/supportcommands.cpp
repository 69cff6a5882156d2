/*
 * Ties the window to one error report and to the crash reporter. WindowView adapts the window to
 * ErrorReportView: it forwards requests for the log page, the busy cursor, message pumping and the
 * send button's caption. The constructor creates the view, then the ErrorReport that refers to it,
 * then the CrashReporter that refers to that report. The button's click is passed straight to the
 * report.
 */
#include "support/ui/supportcommands.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>

#include "core/appcontext.h"
#include "core/catalogue.h"
#include "platform/linuxvolumelister.h"
#include "support/crashreporter.h"
#include "support/errorreport.h"

class SupportCommands::WindowView : public ErrorReportView {
 public:
  WindowView(const Catalogue& catalogue, std::function<void()> showLogPage)
      : catalogue_(catalogue), showLogPage_(std::move(showLogPage)) {}
  void setSendButton(QAbstractButton* button) { sendButton_ = button; }
  void showLogPage() override {
    if (showLogPage_) showLogPage_();
  }
  void setBusyCursor(bool busy) override {
    // Qt stacks override cursors, so every call with busy true needs a matching false, or the wait
    // cursor stays.
    if (busy)
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QGuiApplication::restoreOverrideCursor();
  }
  void pumpMessages() override { QCoreApplication::processEvents(); }
  // The button acts on its caption: while a report is built, it cancels it.
  void setReportRunning(bool running) override {
    // The QPointer becomes null once the button is deleted, so a report that outlives it changes
    // no caption. Before setSendButton is called, nothing happens.
    if (sendButton_)
      sendButton_->setText(catalogue_.text(running ? Msg::ButtonCancelErrorReport : Msg::ButtonSendErrorReport));
  }

 private:
  const Catalogue& catalogue_;
  std::function<void()> showLogPage_;
  QPointer<QAbstractButton> sendButton_;
};

SupportCommands::SupportCommands(AppContext& app, Prompter& prompter, const VolumeLister* volumes,
                                 const QString& supportAddress, std::function<void()> showLogPage, QObject* parent)
    : QObject(parent), view_(std::make_unique<WindowView>(app.catalogue, std::move(showLogPage))) {
  // Without a lister from the caller, this object owns a LinuxVolumeLister, and the report keeps a
  // reference to it.
  if (!volumes) {
    systemVolumes_ = std::make_unique<LinuxVolumeLister>();
    volumes = systemVolumes_.get();
  }
  const Catalogue& c = app.catalogue;
  const MailDraft mail{supportAddress, c.text(Msg::ReportMailSubject), c.text(Msg::ReportMailMessage), {}};
  report_ = std::make_unique<ErrorReport>(app.info, app.state, c, app.log, prompter, *volumes,
                                          ErrorReportPlaces::forThisUser(app.info.libraryBackend), mail, *view_);
  crashReporter_ = std::make_unique<CrashReporter>(app.info, c, app.log, prompter, *report_, mail);
}

// Defined here, where WindowView is complete, as unique_ptr requires. Members are destroyed in
// reverse order of declaration: the crash reporter first, then the report, then the view and the
// volume lister they refer to.
SupportCommands::~SupportCommands() = default;

void SupportCommands::ElPopupButton_SendErrorReportClick() { report_->ElPopupButton_SendErrorReportClick(); }

void SupportCommands::setSendButton(QAbstractButton* button) { view_->setSendButton(button); }
