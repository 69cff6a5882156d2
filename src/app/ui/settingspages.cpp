/*
 * Builds the three settings tabs and the page that holds them. Each tab creates its controls as
 * named children, lays them out, fills them from the current settings through showValues, and only
 * then connects clicks and edits to writes of single settings keys. showValues runs again each
 * time a tab is shown by the program and after a reset, so the controls always follow the
 * settings. SettingsPage owns the tab widget, passes SetWindowTexts down to each tab and re-emits
 * the target folder tab's change signal. Its reset button asks through the prompter, resets the
 * settings and refreshes every tab before it emits settingsReset.
 */
#include "app/ui/settingspages.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/ui/displaytext.h"
#include "copy/ui/filenamessettingspage.h"
#include "core/catalogue.h"
#include "core/settings.h"
#include "platform/prompter.h"

namespace {
// These are the ids of the two radio buttons in importChoice_. ElRadioGroup_iTunesImportClick
// receives them through idClicked and tells the two choices apart by them.
constexpr int kDefaultChoice = 0;
constexpr int kCustomChoice = 1;
// This is the point size of the bold font given to the inner tab bar in the SettingsPage
// constructor.
constexpr int kInnerTabFontPointSize = 8;

// The label takes plain text, so catalogue texts show exactly as written. It wraps its words and
// sits at the top left of its group, and it is given name as its object name.
QLabel* infoLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// Sets the object name and returns the same pointer, so a widget can be created and named inside a
// member initializer.
template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// A group box with a check box in its caption whose contents stay usable while it is unticked, which
// QGroupBox does not do on its own: typing a prefix is what ticks the prefix box.
class TickableGroupBox : public QGroupBox {
 public:
  explicit TickableGroupBox(QWidget* parent) : QGroupBox(parent) {
    setCheckable(true);
    // This runs on every tick and every untick, so the children are enabled again whichever way
    // the box went.
    connect(this, &QGroupBox::toggled, this, [this] { enableContents(); });
  }

 protected:
  void changeEvent(QEvent* event) override {
    // The base class handles the change first, so enableContents has the last word on the
    // children.
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) enableContents();
  }
  // QGroupBox disables the contents of an unticked box again when they are added and polished.
  void childEvent(QChildEvent* event) override {
    QGroupBox::childEvent(event);
    if ((event->added() || event->polished()) && event->child()->isWidgetType()) enableContents();
  }

 private:
  // Only direct widget children are touched. In this file that means the prefix label and the
  // prefix field.
  void enableContents() {
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setEnabled(true);
  }
};

// Where the folder browser opens: the current folder, or the nearest folder above it that exists
// (a saved folder may not have been made yet), or the home folder.
QString browserStartFolder(const QString& current) {
  // With no folder saved yet, the browser opens at the home folder.
  if (current.isEmpty()) return QDir::homePath();
  // cleanPath removes trailing separators and ".." parts, so each QFileInfo::path() call below
  // steps up exactly one real level.
  QString folder = QDir::cleanPath(QDir::fromNativeSeparators(current));
  // Example: for "/music/new/album" where only "/music" exists, the loop tries "/music/new/album",
  // then "/music/new", and returns "/music". At the root, path() returns the folder itself, which
  // ends the loop at the home folder.
  while (!QFileInfo(folder).isDir()) {
    const QString parent = QFileInfo(folder).path();
    if (parent == folder) return QDir::homePath();
    folder = parent;
  }
  return folder;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// "iTunes Import"

ImportSettingsPage::ImportSettingsPage(Settings& settings, const Catalogue& catalogue, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      catalogue_(catalogue),
      ElRadioGroup_iTunesImport(named(new QGroupBox(this), "ElRadioGroup_iTunesImport")),
      ElRadioButton_ImportDefault(named(new QRadioButton(ElRadioGroup_iTunesImport), "ElRadioButton_ImportDefault")),
      ElRadioButton_ImportCustom(named(new QRadioButton(ElRadioGroup_iTunesImport), "ElRadioButton_ImportCustom")),
      importChoice_(new QButtonGroup(this)),
      ElGroupBox_ImportUserData(named(new QGroupBox(this), "ElGroupBox_ImportUserData")),
      Label_ImportUserDataInfo(infoLabel(ElGroupBox_ImportUserData, "Label_ImportUserDataInfo")),
      ElCheckBox_ImportRating(named(new QCheckBox(ElGroupBox_ImportUserData), "ElCheckBox_ImportRating")),
      ElCheckBox_ImportPlayCount(named(new QCheckBox(ElGroupBox_ImportUserData), "ElCheckBox_ImportPlayCount")),
      ElCheckBox_ImportLastPlayed(named(new QCheckBox(ElGroupBox_ImportUserData), "ElCheckBox_ImportLastPlayed")),
      ElCheckBox_WriteUserDataToFiles(
          named(new QCheckBox(ElGroupBox_ImportUserData), "ElCheckBox_WriteUserDataToFiles")),
      ElGroupBox_PlaylistPrefix(named(new TickableGroupBox(this), "ElGroupBox_PlaylistPrefix")),
      Label_PlaylistPrefixInfo(infoLabel(ElGroupBox_PlaylistPrefix, "Label_PlaylistPrefixInfo")),
      ElEdit_PlaylistPrefix(named(new QLineEdit(ElGroupBox_PlaylistPrefix), "ElEdit_PlaylistPrefix")) {
  // ElRadioGroup_iTunesImportClick receives these ids through idClicked; the order of the buttons
  // plays no part.
  importChoice_->addButton(ElRadioButton_ImportDefault, kDefaultChoice);
  importChoice_->addButton(ElRadioButton_ImportCustom, kCustomChoice);
  auto* choiceLayout = new QVBoxLayout(ElRadioGroup_iTunesImport);
  choiceLayout->addWidget(ElRadioButton_ImportDefault);
  choiceLayout->addWidget(ElRadioButton_ImportCustom);

  auto* userDataLayout = new QVBoxLayout(ElGroupBox_ImportUserData);
  userDataLayout->addWidget(Label_ImportUserDataInfo);
  userDataLayout->addWidget(ElCheckBox_ImportRating);
  userDataLayout->addWidget(ElCheckBox_ImportPlayCount);
  userDataLayout->addWidget(ElCheckBox_ImportLastPlayed);
  userDataLayout->addWidget(ElCheckBox_WriteUserDataToFiles);
  // The stretch keeps the check boxes packed at the top when the group is taller than its
  // contents.
  userDataLayout->addStretch(1);

  auto* prefixLayout = new QVBoxLayout(ElGroupBox_PlaylistPrefix);
  prefixLayout->addWidget(Label_PlaylistPrefixInfo);
  prefixLayout->addWidget(ElEdit_PlaylistPrefix);
  prefixLayout->addStretch(1);

  auto* groups = new QHBoxLayout;
  // Both groups have stretch 1, so they share the row's width equally.
  groups->addWidget(ElGroupBox_ImportUserData, 1);
  groups->addWidget(ElGroupBox_PlaylistPrefix, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ElRadioGroup_iTunesImport);
  layout->addLayout(groups, 1);

  // This runs before the connections below exist, so the first fill does not pass through
  // ElEdit_PlaylistPrefixChange.
  showValues();

  // Only what the user does writes the settings: the radio and check box clicks, not the toggling
  // that showing the values causes.
  connect(importChoice_, &QButtonGroup::idClicked, this, &ImportSettingsPage::ElRadioGroup_iTunesImportClick);
  connect(ElCheckBox_ImportRating, &QCheckBox::clicked, this,
          [this](bool ticked) { settings_.writeBool(SettingsKey::ImportRating, ticked); });
  connect(ElCheckBox_ImportPlayCount, &QCheckBox::clicked, this,
          [this](bool ticked) { settings_.writeBool(SettingsKey::ImportPlayCount, ticked); });
  connect(ElCheckBox_ImportLastPlayed, &QCheckBox::clicked, this,
          [this](bool ticked) { settings_.writeBool(SettingsKey::ImportLastPlayed, ticked); });
  connect(ElCheckBox_WriteUserDataToFiles, &QCheckBox::clicked, this,
          [this](bool ticked) { settings_.writeBool(SettingsKey::WriteUserDataToFiles, ticked); });
  connect(ElGroupBox_PlaylistPrefix, &QGroupBox::clicked, this, &ImportSettingsPage::ElGroupBox_PlaylistPrefixClick);
  // setText in showValues also emits textChanged when the text differs. That is harmless, because
  // the handler only ticks or clears the box and writes nothing.
  connect(ElEdit_PlaylistPrefix, &QLineEdit::textChanged, this, &ImportSettingsPage::ElEdit_PlaylistPrefixChange);
  // eventFilter uses this to notice the focus leaving the field, which is when a typed prefix is
  // saved.
  ElEdit_PlaylistPrefix->installEventFilter(this);
}

// Takes every caption from the catalogue; the two info labels are passed through forDisplay first.
// It reads no settings and writes none.
void ImportSettingsPage::SetWindowTexts() {
  const Catalogue& c = catalogue_;
  ElRadioGroup_iTunesImport->setTitle(c.text(Msg::RadioGroupiTunesImport));
  ElRadioButton_ImportDefault->setText(c.text(Msg::ImportUseDefaultSettings));
  ElRadioButton_ImportCustom->setText(c.text(Msg::ImportUseCustomSettings));
  ElGroupBox_ImportUserData->setTitle(c.text(Msg::GroupImportingUserData));
  Label_ImportUserDataInfo->setText(forDisplay(c.text(Msg::ImportingUserDataInfo)));
  ElCheckBox_ImportRating->setText(c.text(Msg::CheckImportRatings));
  ElCheckBox_ImportPlayCount->setText(c.text(Msg::CheckImportPlayCount));
  ElCheckBox_ImportLastPlayed->setText(c.text(Msg::CheckImportLastPlayed));
  ElCheckBox_WriteUserDataToFiles->setText(c.text(Msg::CheckWriteUserDataToFiles));
  ElGroupBox_PlaylistPrefix->setTitle(c.text(Msg::GroupUsePlaylistPrefix));
  Label_PlaylistPrefixInfo->setText(forDisplay(c.text(Msg::PlaylistPrefixInfo)));
}

void ImportSettingsPage::showValues() {
  const SettingsValues& v = settings_.values();
  // The text is set first; its textChanged may already tick the box. The setChecked below then
  // sets the tick from the saved value either way, even when the text was unchanged and no
  // textChanged fired. Example: a saved prefix "iPod " gives a ticked box, and an empty one gives
  // an unticked box.
  ElEdit_PlaylistPrefix->setText(v.PlaylistPrefix);
  ElGroupBox_PlaylistPrefix->setChecked(!v.PlaylistPrefix.isEmpty());
  ElCheckBox_ImportRating->setChecked(v.ImportRating);
  ElCheckBox_ImportPlayCount->setChecked(v.ImportPlayCount);
  ElCheckBox_ImportLastPlayed->setChecked(v.ImportLastPlayed);
  ElCheckBox_WriteUserDataToFiles->setChecked(v.WriteUserDataToFiles);
  (v.UseiTunesImportDefault ? ElRadioButton_ImportDefault : ElRadioButton_ImportCustom)->setChecked(true);
  // The default choice hides and disables both groups; the custom choice shows them.
  showChoice(v.UseiTunesImportDefault);
}

void ImportSettingsPage::showEvent(QShowEvent* event) {
  // Rereading on every show made by the program means a tab that was hidden picks up settings
  // changed elsewhere, such as by the reset button.
  QWidget::showEvent(event);
  // A window coming back from the task bar is no new showing of the page.
  if (!event->spontaneous()) showValues();
}

// The default choice writes the default values explicitly: no prefix and all four user-data keys
// on. The custom choice writes only its flag, so the boxes keep whatever was last written. For
// example, choosing custom right after default starts with everything ticked. showValues then
// shows the written values and shows or hides the groups.
void ImportSettingsPage::ElRadioGroup_iTunesImportClick(int item) {
  if (item == kDefaultChoice) {
    settings_.writeBool(SettingsKey::UseiTunesImportDefault, true);
    settings_.writeText(SettingsKey::PlaylistPrefix, QString());
    settings_.writeBool(SettingsKey::ImportRating, true);
    settings_.writeBool(SettingsKey::ImportPlayCount, true);
    settings_.writeBool(SettingsKey::ImportLastPlayed, true);
    settings_.writeBool(SettingsKey::WriteUserDataToFiles, true);
  } else {
    settings_.writeBool(SettingsKey::UseiTunesImportDefault, false);
  }
  showValues();
}

void ImportSettingsPage::ElGroupBox_PlaylistPrefixClick(bool ticked) {
  // Ticking saves whatever the field holds, even an empty text. Unticking saves an empty prefix
  // but keeps the field's text, so ticking again brings the same prefix back.
  settings_.writeText(SettingsKey::PlaylistPrefix, ticked ? ElEdit_PlaylistPrefix->text() : QString());
}

void ImportSettingsPage::ElEdit_PlaylistPrefixChange(const QString& text) {
  // Ticking or clearing the box passes the field through a disabled state, which would move the
  // focus away from the field being typed in; the focus is given back, and the field does not
  // report being left on the way.
  const bool typing = ElEdit_PlaylistPrefix->hasFocus();
  // QScopedValueRollback sets tickingWhileTyping_ for the rest of this method and restores its
  // earlier value on return. This way eventFilter ignores only the focus loss that setChecked
  // causes.
  const QScopedValueRollback passing(tickingWhileTyping_, typing);
  // Example: typing the first letter into an empty field ticks the box, and deleting the last
  // letter clears it. Nothing is written here; the setting changes when the focus leaves the field
  // or when the user clicks the box.
  ElGroupBox_PlaylistPrefix->setChecked(!text.isEmpty());
  // The focus is handed back only if the field had it before, so a change made by showValues moves
  // no focus.
  if (typing) ElEdit_PlaylistPrefix->setFocus();
}

bool ImportSettingsPage::eventFilter(QObject* watched, QEvent* event) {
  // Leaving means the focus went to another control of the window; switching to another window or
  // opening a context menu is no leaving.
  if (watched == ElEdit_PlaylistPrefix && event->type() == QEvent::FocusOut && !tickingWhileTyping_) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) ElEdit_PlaylistPrefixExit();
  }
  // The event is passed on to the base class, so the field still receives its focus change.
  return QWidget::eventFilter(watched, event);
}

// Emptying the field always writes an empty prefix. Example: the user unticks the box while it
// holds "iPod ", so ElGroupBox_PlaylistPrefixClick writes an empty prefix. When the field is then
// left, its text is non-empty but the box is unticked, so nothing is written here.
void ImportSettingsPage::ElEdit_PlaylistPrefixExit() {
  const QString text = ElEdit_PlaylistPrefix->text();
  if (text.isEmpty()) {
    settings_.writeText(SettingsKey::PlaylistPrefix, QString());
  } else if (ElGroupBox_PlaylistPrefix->isChecked()) {
    // An unticked box means no prefix, in the file and for this session's imports alike.
    settings_.writeText(SettingsKey::PlaylistPrefix, text);
  }
}

void ImportSettingsPage::showChoice(bool useDefault) {
  // Visibility and the enabled state change together. When the prefix box is enabled again,
  // TickableGroupBox::changeEvent makes its contents usable again as well.
  for (QGroupBox* group : {ElGroupBox_ImportUserData, ElGroupBox_PlaylistPrefix}) {
    group->setVisible(!useDefault);
    group->setEnabled(!useDefault);
  }
}

// ---------------------------------------------------------------------------------------------------
// "Custom target folder"

TargetFolderSettingsPage::TargetFolderSettingsPage(Settings& settings, const Catalogue& catalogue, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      catalogue_(catalogue),
      Label_PTFolderInfo(infoLabel(this, "Label_PTFolderInfo")),
      ElFolderNameEdit_SettingsPTFolder(named(new QLineEdit(this), "ElFolderNameEdit_SettingsPTFolder")),
      browseAction_(named(new QAction(this), "ElFolderNameEdit_SettingsPTFolderBrowse")) {
  // The field is read-only, so its text changes only through the browse action or showValues.
  // Every change to a non-empty text is saved by ElFolderNameEdit_SettingsPTFolderChange.
  ElFolderNameEdit_SettingsPTFolder->setReadOnly(true);
  browseAction_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  // The action appears as a folder icon at the trailing end of the field; triggering it opens the
  // folder browser.
  ElFolderNameEdit_SettingsPTFolder->addAction(browseAction_, QLineEdit::TrailingPosition);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label_PTFolderInfo);
  layout->addWidget(ElFolderNameEdit_SettingsPTFolder);
  layout->addStretch(1);

  // This runs before the textChanged connection, so showing the saved folder at construction
  // writes nothing back. Later calls pass through the change handler whenever the shown text
  // changes to a non-empty one.
  showValues();
  connect(browseAction_, &QAction::triggered, this, &TargetFolderSettingsPage::ElFolderNameEdit_SettingsPTFolderBrowse);
  connect(ElFolderNameEdit_SettingsPTFolder, &QLineEdit::textChanged, this,
          &TargetFolderSettingsPage::ElFolderNameEdit_SettingsPTFolderChange);
}

void TargetFolderSettingsPage::SetWindowTexts() {
  const Catalogue& c = catalogue_;
  // The three catalogue texts are joined with nothing between them, so any spacing has to be
  // inside the texts. forDisplay is applied to the joined whole.
  Label_PTFolderInfo->setText(forDisplay(c.text(Msg::TargetFolderInfoDefault) + c.text(Msg::TargetFolderInfoManual) +
                                         c.text(Msg::TargetFolderInfoClick)));
}

void TargetFolderSettingsPage::showValues() { ElFolderNameEdit_SettingsPTFolder->setText(settings_.values().DestDir); }

void TargetFolderSettingsPage::ElFolderNameEdit_SettingsPTFolderBrowse() {
  // browserStartFolder keeps the dialog from starting at a folder that does not exist. The
  // dialog's caption is left empty.
  const QString folder =
      QFileDialog::getExistingDirectory(this, QString(), browserStartFolder(ElFolderNameEdit_SettingsPTFolder->text()));
  // Cancelling the browser leaves the folder as it was.
  if (!folder.isEmpty()) ElFolderNameEdit_SettingsPTFolder->setText(QDir::toNativeSeparators(folder));
}

void TargetFolderSettingsPage::ElFolderNameEdit_SettingsPTFolderChange(const QString& text) {
  // An empty text is neither saved nor announced, so this field never clears the stored folder.
  // Any other text is written as DestDir and emitted, and SettingsPage passes it on.
  if (text.isEmpty()) return;
  settings_.writeText(SettingsKey::DestDir, text);
  emit targetFolderChanged(text);
}

// ---------------------------------------------------------------------------------------------------
// The settings page around them

SettingsPage::SettingsPage(Settings& settings, const Catalogue& catalogue, Prompter& prompter, Log& log,
                           SongTable& exampleSong, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      catalogue_(catalogue),
      prompter_(prompter),
      Label_SettingsHeading(infoLabel(this, "Label_SettingsHeading")),
      ElPopupButton_ResetSettings(named(new QPushButton(this), "ElPopupButton_ResetSettings")),
      ElPageControl_SettingsContainer(named(new QTabWidget(this), "ElPageControl_SettingsContainer")),
      ElTabSheet_SettingsContaineriTunesImport(
          named(new ImportSettingsPage(settings, catalogue), "ElTabSheet_SettingsContaineriTunesImport")),
      ElTabSheet_SettingsContainerFilenames(
          named(new FilenamesSettingsPage(settings, catalogue, log, prompter, exampleSong),
                "ElTabSheet_SettingsContainerFilenames")),
      ElTabSheet_SettingsContainerPTFolder(
          named(new TargetFolderSettingsPage(settings, catalogue), "ElTabSheet_SettingsContainerPTFolder")) {
  // The heading is centred vertically beside the reset button, instead of infoLabel's top
  // alignment.
  Label_SettingsHeading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The font is copied from the tab bar's current font, so only the weight and size change.
  QFont tabFont = ElPageControl_SettingsContainer->tabBar()->font();
  tabFont.setBold(true);
  tabFont.setPointSize(kInnerTabFontPointSize);
  ElPageControl_SettingsContainer->tabBar()->setFont(tabFont);
  // The tabs start without captions; SetWindowTexts fills them in later.
  ElPageControl_SettingsContainer->addTab(ElTabSheet_SettingsContaineriTunesImport, QString());
  ElPageControl_SettingsContainer->addTab(ElTabSheet_SettingsContainerFilenames, QString());
  ElPageControl_SettingsContainer->addTab(ElTabSheet_SettingsContainerPTFolder, QString());
  // The custom target folder tab is the one shown first.
  ElPageControl_SettingsContainer->setCurrentWidget(ElTabSheet_SettingsContainerPTFolder);

  auto* topPanel = new QHBoxLayout;
  topPanel->addWidget(Label_SettingsHeading, 1);
  topPanel->addWidget(ElPopupButton_ResetSettings);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(topPanel);
  layout->addWidget(ElPageControl_SettingsContainer, 1);

  connect(ElPopupButton_ResetSettings, &QPushButton::clicked, this, &SettingsPage::ElPopupButton_ResetSettingsClick);
  // This connects a signal to a signal: the page re-emits the tab's targetFolderChanged with the
  // same folder.
  connect(ElTabSheet_SettingsContainerPTFolder, &TargetFolderSettingsPage::targetFolderChanged, this,
          &SettingsPage::targetFolderChanged);
}

void SettingsPage::SetWindowTexts() {
  const Catalogue& c = catalogue_;
  Label_SettingsHeading->setText(forDisplay(c.text(Msg::SettingsPageHeading)));
  ElPopupButton_ResetSettings->setText(c.text(Msg::ButtonResetAllSettings));
  // indexOf finds each tab by its page, so every caption lands on the right tab whatever order the
  // tabs are in.
  ElPageControl_SettingsContainer->setTabText(
      ElPageControl_SettingsContainer->indexOf(ElTabSheet_SettingsContaineriTunesImport), c.text(Msg::TabiTunesImport));
  ElPageControl_SettingsContainer->setTabText(
      ElPageControl_SettingsContainer->indexOf(ElTabSheet_SettingsContainerFilenames),
      c.text(Msg::TabFoldersFilenames));
  ElPageControl_SettingsContainer->setTabText(
      ElPageControl_SettingsContainer->indexOf(ElTabSheet_SettingsContainerPTFolder),
      c.text(Msg::TabCustomTargetFolder));
  // Each tab then sets its own texts.
  ElTabSheet_SettingsContaineriTunesImport->SetWindowTexts();
  ElTabSheet_SettingsContainerFilenames->SetWindowTexts();
  ElTabSheet_SettingsContainerPTFolder->SetWindowTexts();
}

void SettingsPage::ElPopupButton_ResetSettingsClick() {
  const Catalogue& c = catalogue_;
  // A No answer leaves every setting untouched.
  if (!prompter_.askYesNo(c.text(Msg::ResetAllSettingsQuestion), c.text(Msg::ProgramName), MessageIcon::Question))
    return;
  settings_.resetToDefaults();
  // The tabs reread the settings before settingsReset is emitted, so listeners find this page
  // already showing the defaults. The folder tab's refresh also emits targetFolderChanged when the
  // default folder is non-empty and differs from the one shown.
  ElTabSheet_SettingsContaineriTunesImport->showValues();
  ElTabSheet_SettingsContainerFilenames->showValues();
  ElTabSheet_SettingsContainerPTFolder->showValues();
  emit settingsReset();
}
