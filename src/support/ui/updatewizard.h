#pragma once
// The online update's wizard: a welcome page with its Start button, a page that checks the maker's
// server and says what it found, and a page that installs a newer version and says how that went.
// The work itself is the OnlineUpdate's; the wizard shows its texts and progress. Every running step
// shows Cancel, which stops it.

#include <QWizard>

class Catalogue;
class OnlineUpdate;

class UpdateWizard : public QWizard {
  Q_OBJECT
 public:
  enum PageId { WelcomePage, CheckPage, InstallPage };

  UpdateWizard(const Catalogue& catalogue, OnlineUpdate& update, QWidget* parent = nullptr);

  void reject() override;

 private:
  OnlineUpdate& update_;
};
