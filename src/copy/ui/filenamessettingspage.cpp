/*
 * Builds the settings page that chooses between the default naming scheme and a custom one, in
 * which a folder preset and a file-name preset each fill a format field. The constructor creates
 * and lays out the widgets and connects them. SetWindowTexts fills the captions and the preset
 * lists from the catalogue, and showValues, run on each showing, moves the settings onto the
 * controls. The handlers put each change into the in-memory SettingsValues and, through Settings,
 * into the stored settings, and refreshExample then asks the NamingScheme preview for the example
 * song's path. The format fields update memory on every keystroke and write the stored setting
 * when the event filter sees the focus leave them.
 */
#include "copy/ui/filenamessettingspage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "core/catalogue.h"
#include "core/filenameschemes.h"
#include "core/settings.h"
#include "platform/prompter.h"

namespace {
// The ids the button group gives the two options. ElRadioGroup_FilenamesClick compares its
// argument with kDefaultOption only, so any other id counts as the custom scheme.
constexpr int kDefaultOption = 0;
constexpr int kCustomOption = 1;
// Must match the number of entries in the syntax array of SetWindowTexts, which is indexed up to
// this count. All these labels share one grid row.
constexpr int kSyntaxLabelCount = 6;

// The default scheme's formats, which the custom scheme's memory takes while the default is on.
const QString kDefaultFoldersFormat = QStringLiteral("%A\\%U");
// showValues and ElRadioGroup_FilenamesClick write these into SettingsValues while the default
// option is on. They are never put into the format fields.
const QString kDefaultFilenamesFormat = QStringLiteral("%D %T %S");

// Sets the object name and hands the widget back, so creating and naming a widget fit in one
// member initializer.
template <typename T>
T* named(T* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

// Plain-text labels show characters such as '<' as they are, instead of reading them as rich text.
QLabel* plainLabel(QWidget* parent, const QString& name) {
  auto* label = named(new QLabel(parent), name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Turns each CR-LF pair from the catalogue into a single line feed. For example, "a\r\nb" becomes
// "a\nb", so the label shows one break per pair.
QString lineFeeds(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

// The catalogue writes "&&" where a caption shows one ampersand; a plain label shows what it is given.
QString oneAmpersand(QString text) { return text.replace(QLatin1String("&&"), QLatin1String("&")); }

// The preview builds Windows paths, so the example folder "X:\Target Folder\" reads as written.
constexpr PathFlavour kExampleFlavour = PathFlavour::Windows;
}  // namespace

// Widgets created here without a parent get one once the layouts holding them are installed on
// this page or on its panels.
FilenamesSettingsPage::FilenamesSettingsPage(Settings& settings, const Catalogue& catalogue, Log& log,
                                             Prompter& prompter, SongTable& exampleSong, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      catalogue_(catalogue),
      prompter_(prompter),
      preview_(catalogue, log, settings.values(), exampleSong, kExampleFlavour),
      ElRadioGroup_Filenames(named(new QGroupBox(this), QStringLiteral("ElRadioGroup_Filenames"))),
      defaultOption_(named(new QRadioButton, QStringLiteral("ElRadioGroup_Filenames_Default"))),
      customOption_(named(new QRadioButton, QStringLiteral("ElRadioGroup_Filenames_Custom"))),
      defaultOptionText_(plainLabel(nullptr, QStringLiteral("ElRadioGroup_Filenames_DefaultText"))),
      customOptionText_(plainLabel(nullptr, QStringLiteral("ElRadioGroup_Filenames_CustomText"))),
      options_(new QButtonGroup(this)),
      ElPanel_FilenamesSettingsAdvanced(named(new QWidget, QStringLiteral("ElPanel_FilenamesSettingsAdvanced"))),
      ElLabel_FilenamesSettings_FolderPresets(
          plainLabel(nullptr, QStringLiteral("ElLabel_FilenamesSettings_FolderPresets"))),
      ElLabel_FilenamesSettings_FilenamePresets(
          plainLabel(nullptr, QStringLiteral("ElLabel_FilenamesSettings_FilenamePresets"))),
      ElComboBox_FilenamesSettings_Folders(
          named(new QComboBox, QStringLiteral("ElComboBox_FilenamesSettings_Folders"))),
      ElEdit_FilenamesSettings_Folders(named(new QLineEdit, QStringLiteral("ElEdit_FilenamesSettings_Folders"))),
      ElComboBox_FilenamesSettings_Filenames(
          named(new QComboBox, QStringLiteral("ElComboBox_FilenamesSettings_Filenames"))),
      ElEdit_FilenamesSettings_Filenames(named(new QLineEdit, QStringLiteral("ElEdit_FilenamesSettings_Filenames"))),
      ElLabel_FilenamesSettings_SyntaxInfo(plainLabel(nullptr, QStringLiteral("ElLabel_FilenamesSettings_SyntaxInfo"))),
      ElLabel_FilenamesSettings_Example(plainLabel(nullptr, QStringLiteral("ElLabel_FilenamesSettings_Example"))),
      ElEdit_FilenamesSettings_Example(named(new QPlainTextEdit, QStringLiteral("ElEdit_FilenamesSettings_Example"))),
      ElCheckBox_WritePlaylists(named(new QCheckBox, QStringLiteral("ElCheckBox_WritePlaylists"))) {
  // The ids tie each radio button to kDefaultOption or kCustomOption. idToggled passes the id on
  // to ElRadioGroup_FilenamesClick.
  options_->addButton(defaultOption_, kDefaultOption);
  options_->addButton(customOption_, kCustomOption);
  ElLabel_FilenamesSettings_SyntaxInfo->setWordWrap(true);
  ElLabel_FilenamesSettings_Example->setWordWrap(true);
  ElEdit_FilenamesSettings_Example->setReadOnly(true);
  // The example is output only. Disabling it also takes it out of the tab order.
  ElEdit_FilenamesSettings_Example->setEnabled(false);
  ElEdit_FilenamesSettings_Example->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Caps the example at three lines of its font. A longer path wraps at the widget width and
  // scrolls inside the box.
  ElEdit_FilenamesSettings_Example->setMaximumHeight(ElEdit_FilenamesSettings_Example->fontMetrics().lineSpacing() * 3);
  for (QLineEdit* field : {ElEdit_FilenamesSettings_Folders, ElEdit_FilenamesSettings_Filenames}) {
    // Formats are typed, not composed: no input method.
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The filter turns the focus leaving these fields into FoldersExit and FilenamesExit, which
    // write the stored formats.
    field->installEventFilter(this);
  }

  // Each preset takes two grid rows. The caption row has the preset label in column 0 and the
  // format label in column 2, and the control row has the combo box, the equals label and the line
  // edit. For example, the file-name preset (row 1 of the list) fills grid rows 2 and 3.
  auto* presets = new QGridLayout;
  const QList<std::pair<QComboBox*, QLineEdit*>> rows = {
      {ElComboBox_FilenamesSettings_Folders, ElEdit_FilenamesSettings_Folders},
      {ElComboBox_FilenamesSettings_Filenames, ElEdit_FilenamesSettings_Filenames}};
  const QList<QLabel*> presetLabels = {ElLabel_FilenamesSettings_FolderPresets,
                                       ElLabel_FilenamesSettings_FilenamePresets};
  for (int row = 0; row < rows.size(); ++row) {
    // The labels are numbered from 1, so the names end in Equals1 and Equals2.
    equalsLabels_.append(plainLabel(nullptr, QStringLiteral("ElLabel_FilenamesSettings_Equals%1").arg(row + 1)));
    formatLabels_.append(plainLabel(nullptr, QStringLiteral("ElLabel_FilenamesSettings_Format%1").arg(row + 1)));
    presets->addWidget(presetLabels[row], row * 2, 0);
    presets->addWidget(formatLabels_[row], row * 2, 2);
    presets->addWidget(rows[row].first, row * 2 + 1, 0);
    presets->addWidget(equalsLabels_[row], row * 2 + 1, 1);
    presets->addWidget(rows[row].second, row * 2 + 1, 2);
  }
  // The combo boxes and the format fields share any extra width, and the equals column keeps its
  // natural width.
  presets->setColumnStretch(0, 1);
  presets->setColumnStretch(2, 1);
  auto* syntax = new QGridLayout;
  for (int i = 0; i < kSyntaxLabelCount; ++i) {
    syntaxLabels_.append(plainLabel(nullptr, QStringLiteral("ElLabel_FilenamesSettings_Syntax%1").arg(i + 1)));
    // Every syntax label goes into grid row 0, one column each, in the order SetWindowTexts fills
    // them.
    syntax->addWidget(syntaxLabels_.back(), 0, i);
  }
  auto* advanced = new QVBoxLayout(ElPanel_FilenamesSettingsAdvanced);
  advanced->setContentsMargins(0, 0, 0, 0);
  advanced->addLayout(presets);
  advanced->addWidget(ElLabel_FilenamesSettings_SyntaxInfo);
  advanced->addLayout(syntax);
  advanced->addWidget(ElLabel_FilenamesSettings_Example);
  advanced->addWidget(ElEdit_FilenamesSettings_Example);

  // Each option is a radio button beside a separate word-wrapping label. The event filter on the
  // label makes a click on the label act as a click on the button.
  auto* group = new QVBoxLayout(ElRadioGroup_Filenames);
  for (const auto& [radio, text] :
       {std::pair{defaultOption_, defaultOptionText_}, std::pair{customOption_, customOptionText_}}) {
    text->setWordWrap(true);
    text->installEventFilter(this);
    auto* row = new QHBoxLayout;
    // AlignTop keeps the button level with the first line of a caption that wraps.
    row->addWidget(radio, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    group->addLayout(row);
  }
  // The advanced panel holds the presets, the syntax help and the example.
  // ElRadioGroup_FilenamesClick hides it while the default scheme is chosen.
  group->addWidget(ElPanel_FilenamesSettingsAdvanced);
  group->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ElRadioGroup_Filenames);
  // Beside either scheme: the playlist files take the names of the copies as they are.
  layout->addWidget(ElCheckBox_WritePlaylists);

  // Presets chosen by the program do not run the preset handlers; only the user's choice does.
  connect(ElComboBox_FilenamesSettings_Folders, &QComboBox::activated, this,
          &FilenamesSettingsPage::ElComboBox_FilenamesSettings_FoldersChange);
  connect(ElComboBox_FilenamesSettings_Filenames, &QComboBox::activated, this,
          &FilenamesSettingsPage::ElComboBox_FilenamesSettings_FilenamesChange);
  // idToggled also fires for the option being turned off. That call is ignored, so each switch
  // runs the handler once.
  connect(options_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) ElRadioGroup_FilenamesClick(id);
  });
  // A click, not a change made by showing the settings, is what is written.
  connect(ElCheckBox_WritePlaylists, &QCheckBox::clicked, this, &FilenamesSettingsPage::ElCheckBox_WritePlaylistsClick);
  // Every keystroke, and every setText from showValues or the preset handlers, goes through
  // ElEdit_ShowExampleFilename.
  connect(ElEdit_FilenamesSettings_Folders, &QLineEdit::textChanged, this,
          [this] { ElEdit_ShowExampleFilename(ElEdit_FilenamesSettings_Folders); });
  connect(ElEdit_FilenamesSettings_Filenames, &QLineEdit::textChanged, this,
          [this] { ElEdit_ShowExampleFilename(ElEdit_FilenamesSettings_Filenames); });
}

// Fills every caption from the catalogue and refills both preset lists. It can run again to
// refresh the texts without losing the selected presets.
void FilenamesSettingsPage::SetWindowTexts() {
  const Catalogue& c = catalogue_;
  ElRadioGroup_Filenames->setTitle(c.text(Msg::RadioGroupFilenames));
  defaultOptionText_->setText(oneAmpersand(c.text(Msg::FilenamesUseDefaultSettings)));
  customOptionText_->setText(oneAmpersand(c.text(Msg::FilenamesUseCustomSettings)));
  ElLabel_FilenamesSettings_FolderPresets->setText(c.text(Msg::LabelFolderPresets));
  ElLabel_FilenamesSettings_FilenamePresets->setText(c.text(Msg::LabelFilenamePresets));
  for (QLabel* label : equalsLabels_) label->setText(c.text(Msg::LabelFormatEquals));
  for (QLabel* label : formatLabels_) label->setText(c.text(Msg::LabelFormatString));
  // The text's line breaks were placed for one width of the page; wrapped by the label instead,
  // it leaves no orphan words at another width.
  ElLabel_FilenamesSettings_SyntaxInfo->setText(
      QString(c.text(Msg::FilenamesSyntaxInfo)).replace(QLatin1String("\r\n"), QLatin1String(" ")));
  // The order matches the six syntax labels from left to right.
  const Msg syntax[kSyntaxLabelCount] = {Msg::SyntaxArtistAlbum, Msg::SyntaxSongnameTrack, Msg::SyntaxGenreYear,
                                         Msg::SyntaxDiscBitrate, Msg::SyntaxCommentLength, Msg::SyntaxOriginalSize};
  for (int i = 0; i < kSyntaxLabelCount; ++i) syntaxLabels_[i]->setText(lineFeeds(c.text(syntax[i])));
  ElLabel_FilenamesSettings_Example->setText(oneAmpersand(c.text(Msg::FilenamesExampleLabel)));
  ElCheckBox_WritePlaylists->setText(c.text(Msg::CheckBoxWritePlaylists));

  // Blocks the lists' signals while they are cleared and refilled, so nothing connected to them
  // sees the lists pass through empty.
  const QSignalBlocker quietFolders(ElComboBox_FilenamesSettings_Folders);
  const QSignalBlocker quietFilenames(ElComboBox_FilenamesSettings_Filenames);
  // Refilling the lists keeps the presets they show.
  const int folderIndex = ElComboBox_FilenamesSettings_Folders->currentIndex();
  const int filenameIndex = ElComboBox_FilenamesSettings_Filenames->currentIndex();
  ElComboBox_FilenamesSettings_Folders->clear();
  for (const TFilenameSchemes& scheme : FolderSchemes(c)) ElComboBox_FilenamesSettings_Folders->addItem(scheme.Caption);
  ElComboBox_FilenamesSettings_Filenames->clear();
  for (const TFilenameSchemes& scheme : FilenameSchemes(c))
    ElComboBox_FilenamesSettings_Filenames->addItem(scheme.Caption);
  // An index of -1 means the list was empty before this fill. The list then keeps the first item,
  // which addItem selects in an empty combo box.
  if (folderIndex >= 0) ElComboBox_FilenamesSettings_Folders->setCurrentIndex(folderIndex);
  if (filenameIndex >= 0) ElComboBox_FilenamesSettings_Filenames->setCurrentIndex(filenameIndex);
}

void FilenamesSettingsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Reloads the settings on every showing, so the page always starts from the current values.
  showValues();
}

void FilenamesSettingsPage::showValues() {
  // An empty folder list means SetWindowTexts has not run yet. The lists must be filled before
  // setCurrentIndex can select a preset.
  if (ElComboBox_FilenamesSettings_Folders->count() == 0) SetWindowTexts();
  SettingsValues& v = settings_.values();
  // Clamps the stored types into the preset range. For example, a stored folder type of 9 with a
  // FolderSchemeCount of 5 selects preset 4.
  const int folderType = qBound(0, v.FilenameSchemeFoldersType, FolderSchemeCount - 1);
  const int filenameType = qBound(0, v.FilenameSchemeFilenamesType, FilenameSchemeCount - 1);
  // Setting the index in code emits no activated signal, so the preset handlers do not run here
  // and nothing is written.
  ElComboBox_FilenamesSettings_Folders->setCurrentIndex(folderType);
  ElComboBox_FilenamesSettings_Filenames->setCurrentIndex(filenameType);

  // A preset's own format wins over what the settings hold; a custom one shows the saved format.
  // The fields' change handler keeps the format settings in step with what is shown.
  if (FolderSchemeEditable(folderType)) {
    // setText triggers ElEdit_ShowExampleFilename, which stores the text back into the same value
    // and strips any leading backslash.
    ElEdit_FilenamesSettings_Folders->setText(v.FilenameSchemeFoldersFormat);
  } else {
    // A fixed preset's format replaces the one held in memory only. The stored setting changes
    // when the user picks a preset.
    v.FilenameSchemeFoldersFormat = FolderSchemeFormat(folderType);
    ElEdit_FilenamesSettings_Folders->setText(v.FilenameSchemeFoldersFormat);
  }
  if (FilenameSchemeEditable(filenameType)) {
    ElEdit_FilenamesSettings_Filenames->setText(v.FilenameSchemeFilenamesFormat);
  } else {
    v.FilenameSchemeFilenamesFormat = FilenameSchemeFormat(filenameType);
    ElEdit_FilenamesSettings_Filenames->setText(v.FilenameSchemeFilenamesFormat);
  }
  ElEdit_FilenamesSettings_Folders->setEnabled(FolderSchemeEditable(folderType));
  ElEdit_FilenamesSettings_Filenames->setEnabled(FilenameSchemeEditable(filenameType));
  ElCheckBox_WritePlaylists->setChecked(v.WritePlaylistsAsM3U8);

  // The option is checked with the group's signals blocked, so the handler runs once, called
  // directly here, even when the default was already checked.
  if (v.UseFilenameSchemeDefault) {
    {
      const QSignalBlocker quiet(options_);
      defaultOption_->setChecked(true);
    }
    ElRadioGroup_FilenamesClick(kDefaultOption);
    v.FilenameSchemeFoldersFormat = kDefaultFoldersFormat;
    v.FilenameSchemeFilenamesFormat = kDefaultFilenamesFormat;
  } else if (!customOption_->isChecked()) {
    customOption_->setChecked(true);  // runs the option handler, as a click does
  }
  // Needed even in the default case, because the option handler returns there before refreshing
  // the example.
  refreshExample();
}

// Writes the chosen scheme to the stored settings at once, then sets the formats in memory: the
// default formats for the default option, or the fields' contents for the custom one.
void FilenamesSettingsPage::ElRadioGroup_FilenamesClick(int item) {
  SettingsValues& v = settings_.values();
  const bool useDefault = item == kDefaultOption;
  ElPanel_FilenamesSettingsAdvanced->setVisible(!useDefault);
  ElPanel_FilenamesSettingsAdvanced->setEnabled(!useDefault);
  settings_.writeBool(SettingsKey::UseFilenameSchemeDefault, useDefault);
  if (useDefault) {
    // In memory only: the fields keep the custom formats for a later return to the custom scheme.
    v.FilenameSchemeFoldersFormat = kDefaultFoldersFormat;
    v.FilenameSchemeFilenamesFormat = kDefaultFilenamesFormat;
    // The early return skips refreshExample; the example sits in the panel that was just hidden.
    return;
  }
  // Brings back the custom formats that the fields kept while the default was on.
  v.FilenameSchemeFoldersFormat = ElEdit_FilenamesSettings_Folders->text();
  v.FilenameSchemeFilenamesFormat = ElEdit_FilenamesSettings_Filenames->text();
  refreshExample();
}

// Runs only for a user's choice. Shows the preset's format in the field and writes both the type
// and the format to the stored settings. The field is enabled, and focused for typing, only when
// the preset is editable.
void FilenamesSettingsPage::ElComboBox_FilenamesSettings_FoldersChange(int index) {
  if (index < 0 || index >= FolderSchemeCount) return;
  SettingsValues& v = settings_.values();
  v.FilenameSchemeFoldersType = index;
  ElEdit_FilenamesSettings_Folders->setText(FolderSchemeFormat(index));
  v.FilenameSchemeFoldersFormat = FolderSchemeFormat(index);
  settings_.writeInt(SettingsKey::FilenameSchemeFoldersType, index);
  // Stores the field's text, which is the preset format after any leading backslash has been
  // removed.
  settings_.writeText(SettingsKey::FilenameSchemeFoldersFormat, ElEdit_FilenamesSettings_Folders->text());
  ElEdit_FilenamesSettings_Folders->setEnabled(FolderSchemeEditable(index));
  if (FolderSchemeEditable(index)) ElEdit_FilenamesSettings_Folders->setFocus();
  refreshExample();
}

// Mirrors the folder handler for the file-name preset, with its own count, settings keys and
// field.
void FilenamesSettingsPage::ElComboBox_FilenamesSettings_FilenamesChange(int index) {
  if (index < 0 || index >= FilenameSchemeCount) return;
  SettingsValues& v = settings_.values();
  v.FilenameSchemeFilenamesType = index;
  ElEdit_FilenamesSettings_Filenames->setText(FilenameSchemeFormat(index));
  v.FilenameSchemeFilenamesFormat = FilenameSchemeFormat(index);
  settings_.writeInt(SettingsKey::FilenameSchemeFilenamesType, index);
  settings_.writeText(SettingsKey::FilenameSchemeFilenamesFormat, ElEdit_FilenamesSettings_Filenames->text());
  ElEdit_FilenamesSettings_Filenames->setEnabled(FilenameSchemeEditable(index));
  if (FilenameSchemeEditable(index)) ElEdit_FilenamesSettings_Filenames->setFocus();
  refreshExample();
}

// For example, a text with two leading backslashes sets the field to one backslash. That change
// calls this method again and leaves no backslash, and the third call stores the format and
// refreshes the example.
void FilenamesSettingsPage::ElEdit_ShowExampleFilename(QLineEdit* field) {
  const QString text = field->text();
  // A format is relative to the target folder; the change this makes comes back here until no
  // leading backslash is left.
  if (text.startsWith(u'\\')) {
    field->setText(text.mid(1));
    return;
  }
  // A format being typed is used at once, also by a copy started before the field is left.
  SettingsValues& v = settings_.values();
  // The field that sent the signal decides which of the two formats in memory is set.
  if (field == ElEdit_FilenamesSettings_Folders)
    v.FilenameSchemeFoldersFormat = text;
  else
    v.FilenameSchemeFilenamesFormat = text;
  refreshExample();
}

// Always passes the event on after acting on it, so the labels and fields still handle their own
// clicks and focus.
bool FilenamesSettingsPage::eventFilter(QObject* watched, QEvent* event) {
  // A click on an option's caption chooses the option, as on the radio button itself.
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // click() checks the button and emits its signals as a real click does, so idToggled runs the
    // option handler. A click on the option already chosen changes nothing.
    if (watched == defaultOptionText_) defaultOption_->click();
    if (watched == customOptionText_) customOption_->click();
  }
  // Leaving means the focus went to another control of the window; switching to another window or
  // opening a context menu is no leaving.
  if (event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (watched == ElEdit_FilenamesSettings_Folders) ElEdit_FilenamesSettings_FoldersExit();
      if (watched == ElEdit_FilenamesSettings_Filenames) ElEdit_FilenamesSettings_FilenamesExit();
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Writes whatever the field holds, empty text included. Only the file-name field is checked for
// emptiness.
void FilenamesSettingsPage::ElEdit_FilenamesSettings_FoldersExit() {
  const QString text = ElEdit_FilenamesSettings_Folders->text();
  settings_.writeText(SettingsKey::FilenameSchemeFoldersFormat, text);
  settings_.values().FilenameSchemeFoldersFormat = text;
}

void FilenamesSettingsPage::ElEdit_FilenamesSettings_FilenamesExit() {
  const QString text = ElEdit_FilenamesSettings_Filenames->text();
  // An empty file-name format gets a warning and the stored setting keeps its previous value. The
  // value in memory already holds the empty text, set by ElEdit_ShowExampleFilename.
  if (text.isEmpty()) {
    prompter_.showMessage(catalogue_.text(Msg::EmptyFilenameFormatWarning), catalogue_.text(Msg::CaptionWarning),
                          MessageIcon::Warning);
    return;
  }
  settings_.writeText(SettingsKey::FilenameSchemeFilenamesFormat, text);
  settings_.values().FilenameSchemeFilenamesFormat = text;
}

void FilenamesSettingsPage::ElCheckBox_WritePlaylistsClick(bool checked) {
  // Only clicks reach this handler, so setChecked in showValues writes nothing.
  settings_.writeBool(SettingsKey::WritePlaylistsAsM3U8, checked);
}

// Builds the path for the first song (index 0) of the example table, under the catalogue's example
// target folder, in the Windows flavour set by kExampleFlavour.
void FilenamesSettingsPage::refreshExample() {
  ElEdit_FilenamesSettings_Example->setPlainText(
      preview_.BuildTargetPath(0, catalogue_.text(Msg::FilenamesExampleTargetFolder), true));
}
