#pragma once
// The choice the target folder dialog offers before a copy: the iTunes music folder, the custom
// target folder of the settings, or a folder picked now. Holds the three folders, the checked option
// and whether Copy may be pressed, so the rules can be followed without a window.

#include <QString>

class TargetFolderChoice {
 public:
  enum class Option { iTunesFolder, SavedFolder, ChooseFolder };

  // The dialog is shown: the two known folders are filled in, the picked one is cleared and the
  // iTunes option is checked.
  void show(const QString& iTunesMusicFolder, const QString& savedFolder);

  // The user moved to an option (clicked it or gave it the focus).
  void enterOption(Option option) { checked_ = option; }
  // A folder was picked in the browser or typed; a non-empty one checks the "choose now" option.
  void setChosenFolder(const QString& folder);

  Option checked() const { return checked_; }
  QString folder(Option option) const;
  // Copy is usable exactly when the checked option has a folder.
  bool copyEnabled() const { return !folder(checked_).isEmpty(); }
  // The folder the copy goes to: the checked option's folder; empty while Copy is not usable.
  QString targetFolder() const { return folder(checked_); }

 private:
  QString iTunesFolder_;
  QString savedFolder_;
  QString chosenFolder_;
  Option checked_ = Option::iTunesFolder;
};
