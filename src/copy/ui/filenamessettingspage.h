#pragma once
// The settings page "Folders && Filenames": the choice between the default naming scheme and the
// custom one, the folder and file-name presets with their formats, the path the current settings
// give for the example song, and whether copy runs write the playlists as M3U8 files. Every change
// is written to the settings file at once.

#include <QWidget>

#include "copy/namingscheme.h"

class Catalogue;
class Log;
class Prompter;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class Settings;

class FilenamesSettingsPage : public QWidget {
  Q_OBJECT
 public:
  // exampleSong holds the one song the example path is built for.
  FilenamesSettingsPage(Settings& settings, const Catalogue& catalogue, Log& log, Prompter& prompter,
                        SongTable& exampleSong, QWidget* parent = nullptr);
  void SetWindowTexts();
  // Puts the settings on the controls, as each showing of the page does.
  void showValues();

 protected:
  void showEvent(QShowEvent* event) override;
  // Watches the two format fields for the focus leaving them.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void ElRadioGroup_FilenamesClick(int item);
  void ElComboBox_FilenamesSettings_FoldersChange(int index);
  void ElComboBox_FilenamesSettings_FilenamesChange(int index);
  void ElEdit_ShowExampleFilename(QLineEdit* field);
  void ElEdit_FilenamesSettings_FoldersExit();
  void ElEdit_FilenamesSettings_FilenamesExit();
  void ElCheckBox_WritePlaylistsClick(bool checked);

 private:
  void refreshExample();

  Settings& settings_;
  const Catalogue& catalogue_;
  Prompter& prompter_;
  NamingScheme preview_;
  QGroupBox* ElRadioGroup_Filenames;
  QRadioButton* defaultOption_;
  QRadioButton* customOption_;
  // The options' captions, which wrap where a radio button's own caption would not.
  QLabel* defaultOptionText_;
  QLabel* customOptionText_;
  QButtonGroup* options_;
  QWidget* ElPanel_FilenamesSettingsAdvanced;
  QLabel* ElLabel_FilenamesSettings_FolderPresets;
  QLabel* ElLabel_FilenamesSettings_FilenamePresets;
  QList<QLabel*> equalsLabels_;
  QList<QLabel*> formatLabels_;
  QComboBox* ElComboBox_FilenamesSettings_Folders;
  QLineEdit* ElEdit_FilenamesSettings_Folders;
  QComboBox* ElComboBox_FilenamesSettings_Filenames;
  QLineEdit* ElEdit_FilenamesSettings_Filenames;
  QLabel* ElLabel_FilenamesSettings_SyntaxInfo;
  QList<QLabel*> syntaxLabels_;
  QLabel* ElLabel_FilenamesSettings_Example;
  QPlainTextEdit* ElEdit_FilenamesSettings_Example;
  QCheckBox* ElCheckBox_WritePlaylists;
};
