#pragma once
// The "Welcome" page: what the program does, how to start, and the warning about iTunes' automatic
// update of the iPod, beside a picture of an iPod.

#include <QWidget>

class Catalogue;
class QLabel;

class WelcomePage : public QWidget {
  Q_OBJECT
 public:
  // libraryMusicFolder is where the synchronisation copies to; the how-to names it where the
  // catalogue's text has a place for it.
  WelcomePage(const Catalogue& catalogue, QString libraryMusicFolder, QWidget* parent = nullptr);
  void SetWindowTexts();

 private:
  const Catalogue& catalogue_;
  const QString libraryMusicFolder_;
  QLabel* Label_WelcomeHeading;
  QLabel* Label_WelcomeText;
  QLabel* Label_HintHeading;
  QLabel* Label_HintText;
  QLabel* Label_NewInVersion;
  QLabel* Image_iPod;
};
