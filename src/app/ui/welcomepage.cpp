#include "app/ui/welcomepage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/displaytext.h"
#include "core/catalogue.h"

namespace {
const QLatin1String kLineBreak("\r\n");

QLabel* textLabel(QWidget* parent, const char* name, int pointSizeDelta, bool bold) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setBold(bold);
  if (pointSizeDelta) font.setPointSize(font.pointSize() + pointSizeDelta);
  label->setFont(font);
  return label;
}
}  // namespace

WelcomePage::WelcomePage(const Catalogue& catalogue, QWidget* parent)
    : QWidget(parent),
      catalogue_(catalogue),
      Label_WelcomeHeading(textLabel(this, "Label_WelcomeHeading", 6, true)),
      Label_WelcomeText(textLabel(this, "Label_WelcomeText", 0, false)),
      Label_HintHeading(textLabel(this, "Label_HintHeading", 2, true)),
      Label_HintText(textLabel(this, "Label_HintText", 0, false)),
      Label_NewInVersion(textLabel(this, "Label_NewInVersion", 0, true)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  layout->setSpacing(12);
  layout->addWidget(Label_WelcomeHeading);
  layout->addWidget(Label_WelcomeText);
  layout->addWidget(Label_HintHeading);
  layout->addWidget(Label_HintText);
  layout->addStretch(1);
  layout->addWidget(Label_NewInVersion);
}

void WelcomePage::SetWindowTexts() {
  const Catalogue& c = catalogue_;
  const QString programName = c.text(Msg::ProgramName);
  Label_WelcomeHeading->setText(forDisplay(c.format(Msg::WelcomeHeading, {programName})));
  Label_WelcomeText->setText(
      forDisplay(c.format(Msg::WelcomeIntro, {programName}) + kLineBreak + kLineBreak + c.text(Msg::WelcomeHowTo)));
  Label_HintHeading->setText(forDisplay(c.text(Msg::WelcomeHintHeading)));
  Label_HintText->setText(forDisplay(c.text(Msg::WelcomeHintAutoUpdate) + c.text(Msg::WelcomeHintHowToDisable) +
                                     kLineBreak + kLineBreak + c.text(Msg::WelcomeHintDetails)));
  Label_NewInVersion->setText(forDisplay(c.text(Msg::WelcomeNewInVersion4)));
}
