#include "support/ui/updatewizard.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWizardPage>

#include "core/catalogue.h"
#include "support/onlineupdate.h"

namespace {
constexpr QSize kWizardSize(520, 360);

QLabel* textLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

// A page that starts one step of the update when it is shown and is complete once that step ends.
class StepPage : public QWizardPage {
 public:
  StepPage(OnlineUpdate& update, const char* name, std::function<void()> start, std::function<int()> next)
      : update_(update), start_(std::move(start)), next_(std::move(next)) {
    setObjectName(QLatin1String(name));
    text_ = textLabel(this, "UpdateText");
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("UpdateProgress"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addStretch(1);
    QObject::connect(&update_, &OnlineUpdate::progress, this, [this](qint64 done, qint64 total, const QString& text) {
      if (!running_) return;
      text_->setText(text);
      // A step of unknown length shows a busy bar.
      bar_->setRange(0, total > 0 ? 1000 : 0);
      if (total > 0) bar_->setValue(static_cast<int>(done * 1000 / total));
    });
    QObject::connect(&update_, &OnlineUpdate::finished, this, [this] {
      if (!running_) return;
      running_ = false;
      text_->setText(update_.message());
      bar_->setRange(0, 1);
      bar_->setValue(1);
      // A full bar only tells of a finished install; after a check it would look like one.
      bar_->setVisible(update_.state() == OnlineUpdate::State::Installed);
      // The wizard weighs which buttons to show (Install or Finish) only when told the page's end
      // has changed, not on a change of completeness. At the very end nothing is left to cancel.
      setFinalPage(next_() == -1);
      if (wizard()) wizard()->setOption(QWizard::NoCancelButtonOnLastPage, next_() == -1);
      emit completeChanged();
    });
  }

  void initializePage() override {
    running_ = true;
    // A running step can always be cancelled, although it has no page after it yet.
    wizard()->setOption(QWizard::NoCancelButtonOnLastPage, false);
    bar_->setVisible(true);
    bar_->setRange(0, 0);
    start_();
  }
  bool isComplete() const override { return !running_; }
  int nextId() const override { return running_ ? -1 : next_(); }

 private:
  OnlineUpdate& update_;
  std::function<void()> start_;
  std::function<int()> next_;
  QLabel* text_;
  QProgressBar* bar_;
  bool running_ = false;
};
}  // namespace

UpdateWizard::UpdateWizard(const Catalogue& catalogue, OnlineUpdate& update, QWidget* parent)
    : QWizard(parent), update_(update) {
  setObjectName(QStringLiteral("UpdateWizard"));
  setWindowTitle(catalogue.text(Msg::CaptionOnlineUpdate));
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::NoBackButtonOnStartPage);
  setOption(QWizard::NoBackButtonOnLastPage);
  // At the end there is nothing left to cancel; while a step runs, there is (see StepPage).
  setOption(QWizard::NoCancelButtonOnLastPage);

  auto* welcome = new QWizardPage;
  welcome->setObjectName(QStringLiteral("UpdateWelcomePage"));
  welcome->setButtonText(QWizard::NextButton, catalogue.text(Msg::UpdateStartButton));
  QLabel* welcomeText = textLabel(welcome, "UpdateWelcomeText");
  welcomeText->setText(catalogue.text(Msg::UpdateWizardWelcome));
  auto* welcomeLayout = new QVBoxLayout(welcome);
  welcomeLayout->addWidget(welcomeText);
  welcomeLayout->addStretch(1);

  auto* check = new StepPage(
      update, "UpdateCheckPage", [&update] { update.check(); },
      [&update] { return update.state() == OnlineUpdate::State::Available ? int(InstallPage) : -1; });
  // Once a newer version is found, the way on installs it; there is no going back to check again.
  check->setCommitPage(true);
  check->setButtonText(QWizard::CommitButton, catalogue.text(Msg::UpdateInstallButton));
  auto* install = new StepPage(
      update, "UpdateInstallPage", [&update] { update.install(); }, [] { return -1; });

  setPage(WelcomePage, welcome);
  setPage(CheckPage, check);
  setPage(InstallPage, install);
  setStartId(WelcomePage);
  resize(kWizardSize);
}

void UpdateWizard::reject() {
  // Cancel, Escape or closing the window: the running step stops first, putting back what it changed.
  update_.cancel();
  QWizard::reject();
}
