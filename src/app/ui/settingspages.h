#pragma once
// The "Settings" page: a top panel with the "Reset all settings" button above the settings pages
// "iTunes Import", "Folders && Filenames" and "Custom target folder". Each control writes its key to
// the settings file the moment the user changes it.

#include <QWidget>

#include "core/songmodel.h"

class Catalogue;
class FilenamesSettingsPage;
class Log;
class Prompter;
class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class Settings;

// "iTunes Import": the default choice imports ratings, play counts and last-played dates and keeps
// the iPod's playlist names; the custom choice lets the user switch those off and name a prefix for
// the playlists.
class ImportSettingsPage : public QWidget {
  Q_OBJECT
 public:
  ImportSettingsPage(Settings& settings, const Catalogue& catalogue, QWidget* parent = nullptr);
  void SetWindowTexts();
  // Puts the current values on the controls without writing anything.
  void showValues();

 protected:
  void showEvent(QShowEvent* event) override;
  // Watches the prefix field for the focus leaving it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void ElRadioGroup_iTunesImportClick(int item);
  void ElGroupBox_PlaylistPrefixClick(bool ticked);
  void ElEdit_PlaylistPrefixChange(const QString& text);
  void ElEdit_PlaylistPrefixExit();

 private:
  void showChoice(bool useDefault);

  Settings& settings_;
  const Catalogue& catalogue_;
  QGroupBox* ElRadioGroup_iTunesImport;
  QRadioButton* ElRadioButton_ImportDefault;
  QRadioButton* ElRadioButton_ImportCustom;
  QButtonGroup* importChoice_;
  QGroupBox* ElGroupBox_ImportUserData;
  QLabel* Label_ImportUserDataInfo;
  QCheckBox* ElCheckBox_ImportRating;
  QCheckBox* ElCheckBox_ImportPlayCount;
  QCheckBox* ElCheckBox_ImportLastPlayed;
  QCheckBox* ElCheckBox_WriteUserDataToFiles;
  QGroupBox* ElGroupBox_PlaylistPrefix;
  QLabel* Label_PlaylistPrefixInfo;
  QLineEdit* ElEdit_PlaylistPrefix;
  // Set while a change of the field ticks or clears the box and the field's focus passes away and back.
  bool tickingWhileTyping_ = false;
};

// "Custom target folder": the folder the target folder dialog offers besides the iTunes music
// folder. It is only ever picked with the folder browser, never typed.
class TargetFolderSettingsPage : public QWidget {
  Q_OBJECT
 public:
  TargetFolderSettingsPage(Settings& settings, const Catalogue& catalogue, QWidget* parent = nullptr);
  void SetWindowTexts();
  // Shows the saved folder; a change of the field is a change of the folder.
  void showValues();

 signals:
  // A non-empty folder was chosen and written.
  void targetFolderChanged(const QString& folder);

 private slots:
  void ElFolderNameEdit_SettingsPTFolderBrowse();
  void ElFolderNameEdit_SettingsPTFolderChange(const QString& text);

 private:
  Settings& settings_;
  const Catalogue& catalogue_;
  QLabel* Label_PTFolderInfo;
  QLineEdit* ElFolderNameEdit_SettingsPTFolder;
  QAction* browseAction_;
};

class SettingsPage : public QWidget {
  Q_OBJECT
 public:
  // exampleSong is the song the naming page builds its example path for.
  SettingsPage(Settings& settings, const Catalogue& catalogue, Prompter& prompter, Log& log, SongTable& exampleSong,
               QWidget* parent = nullptr);
  void SetWindowTexts();

 signals:
  // The custom target folder changed to folder; the status bar names it and its free space.
  void targetFolderChanged(const QString& folder);
  // Every setting is back at its default and these pages show it; controls elsewhere that show a
  // setting follow.
  void settingsReset();

 private slots:
  void ElPopupButton_ResetSettingsClick();

 private:
  Settings& settings_;
  const Catalogue& catalogue_;
  Prompter& prompter_;
  QLabel* Label_SettingsHeading;
  QPushButton* ElPopupButton_ResetSettings;
  QTabWidget* ElPageControl_SettingsContainer;
  ImportSettingsPage* ElTabSheet_SettingsContaineriTunesImport;
  FilenamesSettingsPage* ElTabSheet_SettingsContainerFilenames;
  TargetFolderSettingsPage* ElTabSheet_SettingsContainerPTFolder;
};
