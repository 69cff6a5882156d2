/*
 * Builds the help page: a heading, a row of buttons and three tabs holding the read-me, the
 * licence and an about card. The read-me and licence tabs reread their RTF file each time the
 * program shows them, turning it into runs that keep bold and relative heading size in the box's
 * own font. Help opens a dialog, created on first use and then reused, that browses the help file.
 * Feedback and the about links open through openForUser. Online update either explains the
 * package-manager route or, in builds with it, runs the update wizard. The constructor leaves
 * texts blank; SetWindowTexts puts the catalogue's words on the controls.
 */
#include "app/ui/helppage.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "app/makercontact.h"
#include "app/rtftext.h"
#include "app/ui/displaytext.h"
#include "app/ui/openforuser.h"
#include "core/appinfo.h"
#include "core/catalogue.h"
#include "core/settings.h"
#include "platform/prompter.h"
#if SONGLIFT_ONLINE_UPDATE
#include "support/onlineupdate.h"
#include "support/onlineupdatecommand.h"
#include "support/ui/updatewizard.h"
#include "support/updatekey.h"
#endif

namespace {
// Point size of the three tab captions, which are bold as well.
constexpr int kInnerTabFontPointSize = 8;
// Point size of the read-me and licence body text; showRuns scales headings up from the box's
// font, which starts at this size.
constexpr int kShippedTextPointSize = 8;
// Points added to the label's inherited font size for the program name and version on the about
// tab.
constexpr int kAboutHeadingPointSizeDelta = 6;
// Starting size of the help window in pixels; it is applied only when the dialog is first built,
// so a size the user gives it later stays.
constexpr QSize kHelpWindowSize(720, 520);
// The help file's table of contents carries this anchor.
const QLatin1String kContentsAnchor("contents");

// A page that runs its handler each time the program shows it, as when its tab is chosen.
class ShownPage : public QWidget {
 public:
  explicit ShownPage(const char* name) { setObjectName(QLatin1String(name)); }
  // An empty handler is allowed: showEvent checks for one before calling it.
  void setShowHandler(std::function<void()> handler) { onShow_ = std::move(handler); }

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    // A window coming back from the task bar is no new showing of the page.
    if (!event->spontaneous() && onShow_) onShow_();
  }

 private:
  std::function<void()> onShow_;
};

// A push button with an object name and no text; SetWindowTexts gives the page's buttons their
// words.
QPushButton* button(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

QToolButton* dropDownButton(QWidget* parent, const char* name) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // As tall as its neighbours, which are push buttons.
  b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  return b;
}

// The runs in the box's font: bold stays bold, and a run set larger than the body text (a heading)
// is as much larger in the box. The body's size is the one most of the text has.
void showRuns(QTextEdit* box, const QList<RtfRun>& runs) {
  // Counts characters per size to find the body size, the one most text has. For example, 900
  // characters at 20 half points and 40 at 28 give a body of 20. Empty runs leave the hash empty
  // and the body at 0.
  QHash<int, qsizetype> charactersOfSize;
  for (const RtfRun& run : runs) charactersOfSize[run.halfPoints] += run.text.size();
  int bodyHalfPoints = 0;
  qsizetype most = -1;
  for (auto it = charactersOfSize.cbegin(); it != charactersOfSize.cend(); ++it) {
    // Ties go to the smaller size, so the result does not depend on hash order. A tie between 0
    // (no size named) and a named size picks 0, which turns scaling off below.
    if (it.value() > most || (it.value() == most && it.key() < bodyHalfPoints)) {
      most = it.value();
      bodyHalfPoints = it.key();
    }
  }
  box->clear();
  QTextCursor cursor(box->document());
  // The box's font is taken as the body size, so headings scale from it and not from the file's
  // own point sizes.
  const qreal bodyPoints = box->font().pointSizeF();
  for (const RtfRun& run : runs) {
    QTextCharFormat format;
    format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    // Only runs larger than the body are enlarged, by the same ratio. With a body of 16 half
    // points and the box at 8 points, a run of 24 half points becomes 8 × 24 / 16 = 12 points.
    // Smaller runs and runs with no size keep the box's font.
    if (bodyHalfPoints > 0 && run.halfPoints > bodyHalfPoints)
      format.setFontPointSize(bodyPoints * run.halfPoints / bodyHalfPoints);
    cursor.insertText(run.text, format);
  }
  // Puts the caret back at the top so the text opens at its beginning and not after the last
  // insert.
  box->moveCursor(QTextCursor::Start);
}

// Creates the read-only box and gives the page a layout that holds just this box.
QTextEdit* shippedTextBox(QWidget* page, const char* name) {
  auto* box = new QTextEdit(page);
  box->setObjectName(QLatin1String(name));
  box->setReadOnly(true);
  box->setAcceptRichText(false);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont font = box->font();
  // Prefers the named family and falls back to the box's default family where that one is not
  // installed.
  font.setFamilies({QStringLiteral("Tahoma"), font.family()});
  font.setPointSize(kShippedTextPointSize);
  box->setFont(font);
  // Tabs in these texts set list numbers and bullets apart from their text, a few characters wide.
  box->setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QStringLiteral("0000")));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(box);
  return box;
}

// Both the link target and the shown text are HTML-escaped because the label renders rich text.
// The label does not open links itself; a click emits linkActivated, which the caller connects.
QLabel* linkLabel(QWidget* parent, const char* name, const QUrl& url, const QString& shownText) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setTextFormat(Qt::RichText);
  label->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                     .arg(QString::fromUtf8(url.toEncoded()).toHtmlEscaped(), shownText.toHtmlEscaped()));
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  return label;
}
}  // namespace

HelpPage::HelpPage(const AppInfo& info, const Catalogue& catalogue, Prompter& prompter, const Settings& settings,
                   QWidget* parent)
    : QWidget(parent),
      info_(info),
      catalogue_(catalogue),
      prompter_(prompter),
      settings_(settings),
      Label_HelpHeading(new QLabel(this)),
      ElPopupButton_Help(button(this, "ElPopupButton_Help")),
      ElPopupButton_OnlineUpdate(button(this, "ElPopupButton_OnlineUpdate")),
      ElPopupButton_InstallOniPod(dropDownButton(this, "ElPopupButton_InstallOniPod")),
      ElPopupButton_SendErrorReport(button(this, "ElPopupButton_SendErrorReport")),
      ElPopupButton_Feedback(button(this, "ElPopupButton_Feedback")),
      ElPageControl_HelpContainer(new QTabWidget(this)) {
  Label_HelpHeading->setObjectName(QStringLiteral("Label_HelpHeading"));
  Label_HelpHeading->setTextFormat(Qt::PlainText);
  Label_HelpHeading->setWordWrap(true);
  ElPageControl_HelpContainer->setObjectName(QStringLiteral("ElPageControl_HelpContainer"));
  QFont tabFont = ElPageControl_HelpContainer->tabBar()->font();
  tabFont.setBold(true);
  tabFont.setPointSize(kInnerTabFontPointSize);
  ElPageControl_HelpContainer->tabBar()->setFont(tabFont);

  // Each file tab is a ShownPage whose handler reloads its file on every showing, so the box shows
  // the file as it is on disk at that moment.
  auto* readme = new ShownPage("ElTabSheet_HelpContainerReadme");
  ElTabSheet_HelpContainerReadme = readme;
  ElRichEdit_Readme = shippedTextBox(readme, "ElRichEdit_Readme");
  readme->setShowHandler([this] { ElTabSheet_HelpContainerReadmeShow(); });

  auto* licence = new ShownPage("ElTabSheet_HelpContainerLicense");
  ElTabSheet_HelpContainerLicense = licence;
  ElRichEdit_License = shippedTextBox(licence, "ElRichEdit_License");
  licence->setShowHandler([this] { ElTabSheet_HelpContainerLicenseShow(); });

  auto* about = new ShownPage("ElTabSheet_HelpContainerAbout");
  ElTabSheet_HelpContainerAbout = about;
  Label_AboutProgram = new QLabel(about);
  Label_AboutProgram->setObjectName(QStringLiteral("Label_AboutProgram"));
  Label_AboutProgram->setTextFormat(Qt::PlainText);
  QFont headingFont = Label_AboutProgram->font();
  headingFont.setBold(true);
  headingFont.setPointSize(headingFont.pointSize() + kAboutHeadingPointSizeDelta);
  Label_AboutProgram->setFont(headingFont);
  // The website link shows just its host name; the mail link shows the address while its target is
  // the mailto URL.
  const QUrl webSite = makerWebSite();
  Label_AboutWebSite = linkLabel(about, "Label_AboutWebSite", webSite, webSite.host());
  Label_AboutSupportMail = linkLabel(about, "Label_AboutSupportMail", supportMailUrl(), supportMailAddress());
  ElPopupButton_AboutFeedback = button(about, "ElPopupButton_AboutFeedback");
  // Both links go through openLink instead of opening on their own.
  connect(Label_AboutWebSite, &QLabel::linkActivated, this, &HelpPage::openLink);
  connect(Label_AboutSupportMail, &QLabel::linkActivated, this, &HelpPage::openLink);
  auto* aboutLayout = new QVBoxLayout(about);
  aboutLayout->setContentsMargins(24, 16, 24, 16);
  aboutLayout->setSpacing(12);
  aboutLayout->addWidget(Label_AboutProgram);
  aboutLayout->addWidget(Label_AboutWebSite);
  aboutLayout->addWidget(Label_AboutSupportMail);
  aboutLayout->addWidget(ElPopupButton_AboutFeedback, 0, Qt::AlignLeft);
  aboutLayout->addStretch(1);
  about->setShowHandler([this] { ElTabSheet_HelpContainerAboutShow(); });

  // Tabs are added without titles, which SetWindowTexts gives them. The about tab is made current,
  // so the page opens on it and neither file is read until its tab is chosen.
  ElPageControl_HelpContainer->addTab(ElTabSheet_HelpContainerReadme, QString());
  ElPageControl_HelpContainer->addTab(ElTabSheet_HelpContainerLicense, QString());
  ElPageControl_HelpContainer->addTab(ElTabSheet_HelpContainerAbout, QString());
  ElPageControl_HelpContainer->setCurrentWidget(ElTabSheet_HelpContainerAbout);

  auto* buttons = new QHBoxLayout;
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
           ElPopupButton_Help, ElPopupButton_OnlineUpdate, ElPopupButton_InstallOniPod, ElPopupButton_SendErrorReport,
           ElPopupButton_Feedback}) {
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label_HelpHeading);
  layout->addLayout(buttons);
  layout->addWidget(ElPageControl_HelpContainer, 1);

  connect(ElPopupButton_Help, &QPushButton::clicked, this, &HelpPage::ElPopupButton_HelpClick);
  connect(ElPopupButton_Feedback, &QPushButton::clicked, this, &HelpPage::ElPopupButton_FeedbackClick);
  connect(ElPopupButton_OnlineUpdate, &QPushButton::clicked, this, &HelpPage::ElPopupButton_HelpOnlineUpdateClick);
  // The about tab's feedback button shares the Feedback handler.
  connect(ElPopupButton_AboutFeedback, &QPushButton::clicked, this, &HelpPage::ElPopupButton_FeedbackClick);
}

void HelpPage::SetWindowTexts() {
  const Catalogue& c = catalogue_;
  Label_HelpHeading->setText(forDisplay(c.text(Msg::HelpPageHeading)));
  ElPopupButton_Help->setText(c.text(Msg::ButtonHelp));
  ElPopupButton_OnlineUpdate->setText(c.text(Msg::ButtonOnlineUpdate));
  // Reapplies the stored route so the update button's tooltip takes the catalogue's current
  // wording.
  setUpdateRoute(updateRoute_);
  ElPopupButton_InstallOniPod->setText(c.text(Msg::ButtonInstallOniPod));
  ElPopupButton_SendErrorReport->setText(c.text(Msg::ButtonSendErrorReport));
  ElPopupButton_Feedback->setText(c.text(Msg::ButtonFeedback));
  // Tabs are found by page and not by position, so reordering the addTab calls needs no change
  // here.
  ElPageControl_HelpContainer->setTabText(ElPageControl_HelpContainer->indexOf(ElTabSheet_HelpContainerReadme),
                                          c.text(Msg::PageReadme));
  ElPageControl_HelpContainer->setTabText(ElPageControl_HelpContainer->indexOf(ElTabSheet_HelpContainerLicense),
                                          c.text(Msg::PageLicense));
  ElPageControl_HelpContainer->setTabText(ElPageControl_HelpContainer->indexOf(ElTabSheet_HelpContainerAbout),
                                          c.text(Msg::PageAbout));
  // Refreshes the about tab's label and button too; otherwise they change only when that tab is
  // shown.
  ElTabSheet_HelpContainerAboutShow();
}

void HelpPage::ElPopupButton_HelpClick() {
  const Catalogue& c = catalogue_;
  // Start-up has warned of a missing help file already; a press of Help says it again rather than
  // doing nothing.
  if (!QFile::exists(info_.helpFile)) {
    prompter_.showMessage(c.text(Msg::HelpFileMissing), c.text(Msg::ProgramName), MessageIcon::Warning);
    return;
  }
  // The dialog is built on first use as a child of this page; later presses reuse it, keeping
  // whatever size the user gave it.
  if (!helpWindow_) {
    helpWindow_ = new QDialog(this);
    helpWindow_->setObjectName(QStringLiteral("HelpWindow"));
    helpWindow_->setWindowFlag(Qt::WindowMinMaxButtonsHint);
    helpBrowser_ = new QTextBrowser(helpWindow_);
    helpBrowser_->setObjectName(QStringLiteral("HelpBrowser"));
    helpBrowser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(helpWindow_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(helpBrowser_);
    helpWindow_->resize(kHelpWindowSize);
  }
  // The source is set on every press, which reloads the file and jumps to its table of contents
  // even when the window is already open.
  helpBrowser_->setSource(QUrl::fromLocalFile(info_.helpFile));
  helpBrowser_->scrollToAnchor(kContentsAnchor);
  const QString title = helpBrowser_->documentTitle();
  // The window takes the help document's title, or the program name when the document has none.
  helpWindow_->setWindowTitle(title.isEmpty() ? c.text(Msg::ProgramName) : title);
  helpWindow_->show();
  helpWindow_->raise();
  helpWindow_->activateWindow();
}

void HelpPage::ElPopupButton_FeedbackClick() {
  openForUser(supportMailUrl(catalogue_.text(Msg::ProgramName)), supportMailAddress(), catalogue_, prompter_, this,
              opener_);
}

void HelpPage::openLink(const QString& link) {
  const QUrl url(link);
  // For a mailto link the shown text is the bare address, the URL's path; for any other link it is
  // the whole URL.
  openForUser(url, url.scheme() == QLatin1String("mailto") ? url.path() : url.toString(), catalogue_, prompter_, this,
              opener_);
}

void HelpPage::setUpdateRoute(UpdateRoute route) {
  // A build fixed to the package manager ignores the route passed in; other builds store it. Only
  // the package-manager route gets a tooltip, and setting an empty one for other routes removes
  // any earlier tooltip.
  updateRoute_ = kBuiltUpdateRoute == UpdateRoute::PackageManager ? UpdateRoute::PackageManager : route;
  ElPopupButton_OnlineUpdate->setToolTip(updateRoute_ == UpdateRoute::PackageManager
                                             ? forDisplay(catalogue_.text(Msg::UpdateFromPackageManager))
                                             : QString());
}

void HelpPage::ElPopupButton_HelpOnlineUpdateClick() {
  // With the package-manager route the button only explains where updates come from and stops
  // there.
  if (updateRoute_ == UpdateRoute::PackageManager) {
    prompter_.showMessage(catalogue_.text(Msg::UpdateFromPackageManager), catalogue_.text(Msg::CaptionOnlineUpdate),
                          MessageIcon::Information);
    return;
  }
#if SONGLIFT_ONLINE_UPDATE
  // The closure builds the update from the settings' address, the maker's key, this build's
  // version and the program folder. It runs the wizard modally, then calls
  // WebUpdate1ThreadUpdateDone after the wizard closes, whatever exec returned.
  runOnlineUpdate(catalogue_, prompter_, hasInternetConnection, [this] {
    OnlineUpdate update(catalogue_, updateControlFileUrl(settings_.values().OnlineUpdateAddress),
                        makerUpdatePublicKey(), QVersionNumber::fromString(buildVersionText()), info_.programFolder);
    UpdateWizard wizard(catalogue_, update, this);
    wizard.exec();
    WebUpdate1ThreadUpdateDone(info_.programFolder);
  });
#endif
}

void HelpPage::ElTabSheet_HelpContainerReadmeShow() { showShippedFile(info_.readMeFile, ElRichEdit_Readme); }

void HelpPage::ElTabSheet_HelpContainerLicenseShow() { showShippedFile(info_.licenceFile, ElRichEdit_License); }

// Runs each time the about tab is shown, and from SetWindowTexts, so these two texts follow the
// catalogue.
void HelpPage::ElTabSheet_HelpContainerAboutShow() {
  Label_AboutProgram->setText(catalogue_.text(Msg::ProgramNameAndVersion));
  ElPopupButton_AboutFeedback->setText(catalogue_.text(Msg::ButtonFeedback));
}

void HelpPage::showShippedFile(const QString& path, QTextEdit* box) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    // The box keeps what it showed before.
    prompter_.showMessage(catalogue_.format(Msg::ShippedFileMissing, {QDir::toNativeSeparators(path)}),
                          catalogue_.text(Msg::CaptionMissingFile), MessageIcon::Error);
    return;
  }
  // showRuns clears the box first, so rereading the file on every showing replaces the text
  // instead of adding to it.
  showRuns(box, rtfToRuns(file.readAll()));
}
