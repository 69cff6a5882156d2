#include "support/ui/supportcommands.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include "core/appcontext.h"
#include "platform/linuxvolumelister.h"
#include "support/crashreporter.h"
#include "support/errorreport.h"

class SupportCommands::WindowView : public ErrorReportView {
 public:
  explicit WindowView(std::function<void()> showLogPage) : showLogPage_(std::move(showLogPage)) {}
  void showLogPage() override {
    if (showLogPage_) showLogPage_();
  }
  void setBusyCursor(bool busy) override {
    if (busy)
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QGuiApplication::restoreOverrideCursor();
  }
  void pumpMessages() override { QCoreApplication::processEvents(); }

 private:
  std::function<void()> showLogPage_;
};

SupportCommands::SupportCommands(AppContext& app, Prompter& prompter, const VolumeLister* volumes,
                                 const QString& supportAddress, std::function<void()> showLogPage, QObject* parent)
    : QObject(parent), view_(std::make_unique<WindowView>(std::move(showLogPage))) {
  if (!volumes) {
    systemVolumes_ = std::make_unique<LinuxVolumeLister>();
    volumes = systemVolumes_.get();
  }
  const Catalogue& c = app.catalogue;
  const MailDraft mail{supportAddress, c.text(Msg::ReportMailSubject), c.text(Msg::ReportMailMessage), {}};
  report_ = std::make_unique<ErrorReport>(app.info, app.state, c, app.log, prompter, *volumes,
                                          ErrorReportPlaces::forThisUser(), mail, *view_);
  crashReporter_ = std::make_unique<CrashReporter>(app.info, c, app.log, prompter, *report_, mail);
}

SupportCommands::~SupportCommands() = default;

void SupportCommands::ElPopupButton_SendErrorReportClick() { report_->ElPopupButton_SendErrorReportClick(); }
