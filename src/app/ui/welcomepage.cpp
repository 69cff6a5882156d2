/*
 * Builds the welcome page as a column of word-wrapped plain-text labels beside a picture, then
 * fills the labels from the catalogue in a separate step. The constructor only creates and lays
 * out the widgets and leaves every label empty, so SetWindowTexts must be called afterwards.
 * SetWindowTexts sets every label's text again, so repeated calls are harmless. Each text passes
 * through forDisplay before it reaches a label.
 */
#include "app/ui/welcomepage.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "app/ui/displaytext.h"
#include "core/catalogue.h"

namespace {
const QLatin1String kLineBreak("\r\n");
constexpr const char* kWelcomePicture = ":/images/welcome-ipod.png";

// Creates a child label of parent. pointSizeDelta is added to the font's default point size, and 0
// leaves the size unchanged; for example, the welcome heading is the default size plus 6, in bold.
// The plain-text format keeps catalogue texts from being read as rich-text markup.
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

WelcomePage::WelcomePage(const Catalogue& catalogue, QString libraryMusicFolder, QWidget* parent)
    : QWidget(parent),
      catalogue_(catalogue),
      libraryMusicFolder_(std::move(libraryMusicFolder)),
      Label_WelcomeHeading(textLabel(this, "Label_WelcomeHeading", 6, true)),
      Label_WelcomeText(textLabel(this, "Label_WelcomeText", 0, false)),
      Label_HintHeading(textLabel(this, "Label_HintHeading", 2, true)),
      Label_HintText(textLabel(this, "Label_HintText", 0, false)),
      Label_NewInVersion(textLabel(this, "Label_NewInVersion", 0, true)) {
  Image_iPod = new QLabel(this);
  Image_iPod->setObjectName(QStringLiteral("Image_iPod"));
  Image_iPod->setPixmap(QPixmap(QString::fromLatin1(kWelcomePicture)));
  Image_iPod->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(12);
  texts->addWidget(Label_WelcomeHeading);
  texts->addWidget(Label_WelcomeText);
  texts->addWidget(Label_HintHeading);
  texts->addWidget(Label_HintText);
  // The stretch pushes the version note to the bottom of the column while the other labels stay at
  // the top.
  texts->addStretch(1);
  texts->addWidget(Label_NewInVersion);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  layout->setSpacing(24);
  // Stretch factor 1 gives the text column all the spare width; the picture keeps its own size and
  // stays at the top.
  layout->addLayout(texts, 1);
  layout->addWidget(Image_iPod, 0, Qt::AlignTop);
}

void WelcomePage::SetWindowTexts() {
  const Catalogue& c = catalogue_;
  const QString programName = c.text(Msg::ProgramName);
  Label_WelcomeHeading->setText(forDisplay(c.format(Msg::WelcomeHeading, {programName})));
  // The intro and the how-to are joined by two line breaks, which leaves one empty line between
  // them. The how-to gets the music folder with the platform's native separators.
  Label_WelcomeText->setText(forDisplay(c.format(Msg::WelcomeIntro, {programName}) + kLineBreak + kLineBreak +
                                        c.format(Msg::WelcomeHowTo, {QDir::toNativeSeparators(libraryMusicFolder_)})));
  Label_HintHeading->setText(forDisplay(c.text(Msg::WelcomeHintHeading)));
  // The auto-update hint and the how-to-disable text are joined with no separator, so any space
  // between them has to come from the texts themselves.
  Label_HintText->setText(forDisplay(c.text(Msg::WelcomeHintAutoUpdate) + c.text(Msg::WelcomeHintHowToDisable) +
                                     kLineBreak + kLineBreak + c.text(Msg::WelcomeHintDetails)));
  Label_NewInVersion->setText(forDisplay(c.text(Msg::WelcomeNewInVersion4)));
}
