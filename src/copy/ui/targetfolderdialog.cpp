/*
 * A modal dialog that asks where a copy goes: the library's music folder, a saved folder, or a
 * folder typed in or picked in a browser. The TargetFolderChoice member choice_ holds the option
 * state and decides the target folder and whether copying is allowed. Each user action is passed
 * to choice_, and showChoice then copies its state onto the radio buttons and the Copy button. ask
 * runs prepare and then exec, and returns a folder only when the Copy button accepted the dialog.
 */
#include "copy/ui/targetfolderdialog.h"

#include <QAction>
#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

#include "core/catalogue.h"

namespace {
// Sets the object name so the widget can be found by name, and returns it so it fits in a member
// initializer.
template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// A field that shows a known folder: read-only and disabled, as only the options choose.
QLineEdit* folderDisplay(QWidget* parent, const char* name) {
  auto* field = named(new QLineEdit(parent), name);
  field->setReadOnly(true);
  field->setEnabled(false);
  return field;
}

QString lineFeeds(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }
}  // namespace

// The widgets are created with the dialog as parent, and the layout built below places them.
TargetFolderDialog::TargetFolderDialog(const Catalogue& catalogue, QWidget* parent)
    : QDialog(parent),
      catalogue_(catalogue),
      ElPanel_Ask_Copy_Folder(named(new QLabel(this), "ElPanel_Ask_Copy_Folder")),
      ElRadioButton_iTunesFolder(named(new QRadioButton(this), "ElRadioButton_iTunesFolder")),
      ElEdit_ShowiTunesMusicFolder(folderDisplay(this, "ElEdit_ShowiTunesMusicFolder")),
      ElRadioButton_SavedFolder(named(new QRadioButton(this), "ElRadioButton_SavedFolder")),
      ElEdit_ShowSavedFolder(folderDisplay(this, "ElEdit_ShowSavedFolder")),
      ElRadioButton_ChooseFolder(named(new QRadioButton(this), "ElRadioButton_ChooseFolder")),
      ElFolderNameEdit_ShowChoosenFolder(named(new QLineEdit(this), "ElFolderNameEdit_ShowChoosenFolder")),
      browseAction_(named(new QAction(this), "ElFolderNameEdit_ShowChoosenFolderBrowse")),
      ElPopupButton_CopyNow(named(new QPushButton(this), "ElPopupButton_CopyNow")),
      ElPopupButton_CopyCancel(named(new QPushButton(this), "ElPopupButton_CopyCancel")) {
  setObjectName(QStringLiteral("Form_Ask_Before_Copy"));
  setModal(true);
  ElPanel_Ask_Copy_Folder->setFrameShape(QFrame::StyledPanel);
  ElPanel_Ask_Copy_Folder->setTextFormat(Qt::PlainText);
  QFont heading = ElPanel_Ask_Copy_Folder->font();
  heading.setBold(true);
  ElPanel_Ask_Copy_Folder->setFont(heading);

  // The options are reached with the mouse or the arrow keys, not with Tab.
  auto* options = new QButtonGroup(this);
  for (QRadioButton* radio : {ElRadioButton_iTunesFolder, ElRadioButton_SavedFolder, ElRadioButton_ChooseFolder}) {
    radio->setFocusPolicy(Qt::ClickFocus);
    options->addButton(radio);
  }
  // Both the folder icon at the trailing edge of the field and Alt+Down open the folder browser.
  browseAction_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  ElFolderNameEdit_ShowChoosenFolder->addAction(browseAction_, QLineEdit::TrailingPosition);
  auto* altDown = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Down), ElFolderNameEdit_ShowChoosenFolder);
  // With this context, the shortcut fires only while the chosen-folder field has focus.
  altDown->setContext(Qt::WidgetShortcut);
  // Copy is the default button, so Enter presses it while it is enabled. Cancel never takes Enter.
  ElPopupButton_CopyNow->setDefault(true);
  ElPopupButton_CopyNow->setAutoDefault(true);
  ElPopupButton_CopyCancel->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ElPopupButton_CopyNow);
  buttons->addWidget(ElPopupButton_CopyCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ElPanel_Ask_Copy_Folder);
  layout->addWidget(ElRadioButton_iTunesFolder);
  layout->addWidget(ElEdit_ShowiTunesMusicFolder);
  layout->addWidget(ElRadioButton_SavedFolder);
  layout->addWidget(ElEdit_ShowSavedFolder);
  layout->addWidget(ElRadioButton_ChooseFolder);
  layout->addWidget(ElFolderNameEdit_ShowChoosenFolder);
  layout->addLayout(buttons);
  // The dialog is sized to its contents and cannot be resized. Its width follows the folder
  // field's minimum width of 60 average characters.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  ElEdit_ShowiTunesMusicFolder->setMinimumWidth(fontMetrics().averageCharWidth() * 60);

  using Option = TargetFolderChoice::Option;
  // These are connected to clicked, not toggled, so the setChecked calls in showChoice do not
  // re-enter enterOption.
  connect(ElRadioButton_iTunesFolder, &QRadioButton::clicked, this, [this] { enterOption(Option::iTunesFolder); });
  connect(ElRadioButton_SavedFolder, &QRadioButton::clicked, this, [this] { enterOption(Option::SavedFolder); });
  connect(ElRadioButton_ChooseFolder, &QRadioButton::clicked, this, [this] { enterOption(Option::ChooseFolder); });
  connect(browseAction_, &QAction::triggered, this, &TargetFolderDialog::ElFolderNameEdit_ShowChoosenFolderBrowse);
  connect(altDown, &QShortcut::activated, this, &TargetFolderDialog::ElFolderNameEdit_ShowChoosenFolderBrowse);
  // textChanged fires both on typing and on setText from the browser, so both routes reach
  // choice_.
  connect(ElFolderNameEdit_ShowChoosenFolder, &QLineEdit::textChanged, this,
          &TargetFolderDialog::ElFolderNameEdit_ShowChoosenFolderChange);
  connect(ElPopupButton_CopyNow, &QPushButton::clicked, this, &TargetFolderDialog::ElPopupButton_CopyNowClick);
  connect(ElPopupButton_CopyCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<QString> TargetFolderDialog::ask(const QString& iTunesMusicFolder, const QString& savedFolder) {
  prepare(iTunesMusicFolder, savedFolder);
  // Cancel, Escape and closing the window all reject the dialog, so only an accepted dialog
  // returns a folder.
  if (exec() != QDialog::Accepted) return std::nullopt;
  return targetFolder_;
}

// Sets the texts again on each ask and resets everything left from an earlier ask: the target, the
// choice and the chosen-folder field.
void TargetFolderDialog::prepare(const QString& iTunesMusicFolder, const QString& savedFolder) {
  const Catalogue& c = catalogue_;
  setWindowTitle(c.text(Msg::ProgramName));
  ElPanel_Ask_Copy_Folder->setText(lineFeeds(c.text(Msg::AskCopyWhere)));
  ElRadioButton_iTunesFolder->setText(c.text(Msg::AskCopyiTunesFolder));
  ElRadioButton_SavedFolder->setText(c.text(Msg::AskCopySavedFolder));
  ElRadioButton_ChooseFolder->setText(c.text(Msg::AskCopyChooseFolderNow));
  ElPopupButton_CopyNow->setText(c.text(Msg::ButtonCopy));
  ElPopupButton_CopyCancel->setText(c.text(Msg::ButtonCancel));

  targetFolder_.clear();
  // choice_ gets both folders and sets the starting option, which showChoice below puts on the
  // buttons.
  choice_.show(iTunesMusicFolder, savedFolder);
  ElEdit_ShowiTunesMusicFolder->setText(iTunesMusicFolder);
  ElEdit_ShowSavedFolder->setText(savedFolder);
  {
    // Blocked so that clearing the field does not reach setChosenFolder and change the option
    // choice_.show just set.
    const QSignalBlocker quiet(ElFolderNameEdit_ShowChoosenFolder);
    ElFolderNameEdit_ShowChoosenFolder->clear();
  }
  showChoice();
  // Focus goes to Copy only when it can be used.
  if (ElPopupButton_CopyNow->isEnabled()) ElPopupButton_CopyNow->setFocus();
}

void TargetFolderDialog::enterOption(TargetFolderChoice::Option option) {
  choice_.enterOption(option);
  showChoice();
}

void TargetFolderDialog::showChoice() {
  using Option = TargetFolderChoice::Option;
  // Checking one button unchecks the others through the button group.
  switch (choice_.checked()) {
    case Option::iTunesFolder:
      ElRadioButton_iTunesFolder->setChecked(true);
      break;
    case Option::SavedFolder:
      ElRadioButton_SavedFolder->setChecked(true);
      break;
    case Option::ChooseFolder:
      ElRadioButton_ChooseFolder->setChecked(true);
      break;
  }
  ElPopupButton_CopyNow->setEnabled(choice_.copyEnabled());
}

void TargetFolderDialog::ElFolderNameEdit_ShowChoosenFolderBrowse() {
  // The browser opens at the desktop, or at the home folder where there is no desktop folder.
  QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (start.isEmpty() || !QFileInfo(start).isDir()) start = QDir::homePath();
  const QString folder = QFileDialog::getExistingDirectory(this, catalogue_.text(Msg::AskCopyBrowseTitle), start);
  // Cancelling the browser keeps what the field held.
  if (!folder.isEmpty()) ElFolderNameEdit_ShowChoosenFolder->setText(QDir::toNativeSeparators(folder));
}

// choice_ takes the new text, and showChoice then redraws the options and the Copy button from its
// state.
void TargetFolderDialog::ElFolderNameEdit_ShowChoosenFolderChange(const QString& text) {
  choice_.setChosenFolder(text);
  showChoice();
}

void TargetFolderDialog::ElPopupButton_CopyNowClick() {
  // Only an option with a folder may close the dialog with OK; an empty target must never reach a copy.
  if (!choice_.copyEnabled()) return;
  // ask reads targetFolder_ once exec has returned Accepted.
  targetFolder_ = choice_.targetFolder();
  accept();
}
