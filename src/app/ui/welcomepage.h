#pragma once
// The "Welcome" page: what the program does, how to start, and the warning about iTunes' automatic
// update of the iPod, beside a picture of an iPod.

#include <QWidget>

class Catalogue;
class QLabel;

class WelcomePage : public QWidget {
  Q_OBJECT
 public:
  explicit WelcomePage(const Catalogue& catalogue, QWidget* parent = nullptr);
  void SetWindowTexts();

 private:
  const Catalogue& catalogue_;
  QLabel* Label_WelcomeHeading;
  QLabel* Label_WelcomeText;
  QLabel* Label_HintHeading;
  QLabel* Label_HintText;
  QLabel* Label_NewInVersion;
  QLabel* Image_iPod;
};
