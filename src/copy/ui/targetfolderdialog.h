#pragma once
// The modal dialog that asks where a manual copy goes: the iTunes music folder, the custom target
// folder of the settings, or a folder picked now. Made once with the main window and shown again
// for every run; nothing of one showing is kept for the next.

#include <QDialog>
#include <optional>

#include "copy/targetfolderchoice.h"

class Catalogue;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TargetFolderDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TargetFolderDialog(const Catalogue& catalogue, QWidget* parent = nullptr);

  // Shows the dialog modally; the chosen folder, or nothing when it was cancelled or closed.
  std::optional<QString> ask(const QString& iTunesMusicFolder, const QString& savedFolder);
  // The folder chosen by the last showing; empty after a cancel.
  const QString& targetFolder() const { return targetFolder_; }

  // Fills the texts and folders and checks the iTunes option, as each showing does; ask() calls it.
  void prepare(const QString& iTunesMusicFolder, const QString& savedFolder);

 private slots:
  void ElFolderNameEdit_ShowChoosenFolderBrowse();
  void ElFolderNameEdit_ShowChoosenFolderChange(const QString& text);
  void ElPopupButton_CopyNowClick();

 private:
  void enterOption(TargetFolderChoice::Option option);
  // Puts the choice's checked option and Copy's state on the controls.
  void showChoice();

  const Catalogue& catalogue_;
  TargetFolderChoice choice_;
  QString targetFolder_;
  QLabel* ElPanel_Ask_Copy_Folder;
  QRadioButton* ElRadioButton_iTunesFolder;
  QLineEdit* ElEdit_ShowiTunesMusicFolder;
  QRadioButton* ElRadioButton_SavedFolder;
  QLineEdit* ElEdit_ShowSavedFolder;
  QRadioButton* ElRadioButton_ChooseFolder;
  QLineEdit* ElFolderNameEdit_ShowChoosenFolder;
  QAction* browseAction_;
  QPushButton* ElPopupButton_CopyNow;
  QPushButton* ElPopupButton_CopyCancel;
};
