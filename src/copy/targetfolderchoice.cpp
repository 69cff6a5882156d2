/*
 * Keeps the dialog's three folders and its checked option: show resets them, a non-empty pick
 * checks ChooseFolder, and folder gives an option's folder.
 */
#include "copy/targetfolderchoice.h"

void TargetFolderChoice::show(const QString& iTunesMusicFolder, const QString& savedFolder) {
  iTunesFolder_ = iTunesMusicFolder;
  savedFolder_ = savedFolder;
  chosenFolder_.clear();
  checked_ = Option::iTunesFolder;
}

void TargetFolderChoice::setChosenFolder(const QString& folder) {
  chosenFolder_ = folder;
  // An empty pick leaves the checked option as it was.
  if (!folder.isEmpty()) checked_ = Option::ChooseFolder;
}

QString TargetFolderChoice::folder(Option option) const {
  switch (option) {
    case Option::iTunesFolder:
      return iTunesFolder_;
    case Option::SavedFolder:
      return savedFolder_;
    case Option::ChooseFolder:
      return chosenFolder_;
  }
  return {};
}
