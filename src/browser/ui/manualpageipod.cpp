// The manual page's iPod commands: the scan, the list of iPods and folders to open, and the
// install of the program on the iPod.

#include "browser/ui/manualpage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "browser/browser.h"
#include "browser/checkmarks.h"
#include "browser/songgridmodel.h"
#include "browser/statustotals.h"
#include "browser/ui/browselistview.h"
#include "browser/ui/songgridview.h"
#include "browser/ui/windowrunview.h"
#include "core/appcontext.h"
#include "core/inifile.h"
#include "core/settings.h"
#include "ipod/installonipod.h"
#include "ipod/itunesdbloader.h"
#include "platform/linuxvolumelister.h"

#include "browser/ui/menutext.h"

// Scan -----------------------------------------------------------------------------------------------

void ManualPage::ElPopupButton_ScanipodClick() {
  scan_->ScanCommand();
  refreshiPodListMenus();
}

void ManualPage::ElPopupMenu_OpeniPodFolderClick() {
  // The browser starts beside the folder opened last, where its neighbours (other copies) are.
  const QString opened = scan_->openedFolder();
  const QString start = opened.isEmpty() ? QDir::homePath() : QFileInfo(opened).path();
  const QString folder = QFileDialog::getExistingDirectory(this, app_.catalogue.text(Msg::OpeniPodFolderTitle), start);
  if (folder.isEmpty()) return;
  scan_->openFolder(folder);
  refreshiPodListMenus();
}

void ManualPage::setScanEnabled(bool enabled) { ElPopupButton_Scanipod->setEnabled(enabled); }

void ManualPage::pumpMessages() { QCoreApplication::processEvents(); }

void ManualPage::setOpensiPodList(iPodListOpener button, bool opens) {
  iPodLists_[size_t(button)].opens = opens;
  refreshiPodListMenus();
}

void ManualPage::dropDowniPodList(iPodListOpener button) {
  refreshiPodListMenus();
  const iPodListButton& list = iPodLists_[size_t(button)];
  if (!list.button || !list.menu || scan_->iPodList().isEmpty()) return;
  list.menu->popup(list.button->mapToGlobal(QPoint(0, list.button->height())));
}

void ManualPage::refreshiPodListMenus() {
  const QList<iPodListEntry>& found = scan_->iPodList();
  for (iPodListButton& list : iPodLists_) {
    if (!list.menu) continue;
    // An entry may be the one whose choice is running; it goes once that has returned.
    for (QAction* old : list.menu->actions()) {
      list.menu->removeAction(old);
      if (old != Action_OpeniPodFolder) old->deleteLater();
    }
    const bool offered = list.opens && !found.isEmpty();
    const bool scanList = &list == &iPodLists_[size_t(iPodListOpener::Scan)];
    // The Scan button lists the iPods only while it offers the choice among several; opening a
    // folder is offered with or without an iPod.
    if (offered || !scanList) {
      for (qsizetype i = 0; i < found.size(); ++i) {
        QAction* entry = list.menu->addAction(menuText(found.at(i).caption));
        connect(entry, &QAction::triggered, this, [this, i] { scan_->iPodListEntryChosen(i); });
      }
    }
    if (scanList) {
      if (offered) list.menu->addSeparator();
      list.menu->addAction(Action_OpeniPodFolder);
    }
    // The install button offers no list without iPods: it shows no arrow at all then.
    if (list.button) {
      const bool hasMenu = offered || scanList;
      list.button->setMenu(hasMenu ? list.menu : nullptr);
      list.button->setPopupMode(hasMenu ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    }
  }
}

void ManualPage::loadSelectediPod() {
  display_.SetDisplayState(DisplayState::Busy);
  loader_->loadiPodLibrary();
  display_.SetDisplayState(DisplayState::Ready);
  // Another iPod's songs start at their first row, not where the last one's list was left.
  GridView_songlist->clearSelection();
  GridView_songlist->scrollToTop();
}

void ManualPage::ShowCheckHint() {
  // A window closed during the load wants no more questions.
  if (runView().quitRequested()) return;
  checkMarks_->ShowCheckHint();
}

// Install on iPod -----------------------------------------------------------------------------------

// The hourglass and the please-wait picture while the program's files go to the iPod.
class ManualPage::PageInstallView : public InstallView {
 public:
  explicit PageInstallView(ManualPage& page) : page_(page) {}
  void showInstalling(bool installing) override {
    QLabel* picture = page_.Frame_Big_iPod_BMP_PleaseWait;
    if (installing) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      wasShowingPicture_ = picture->isVisible();
      picture->show();
      page_.centrePleaseWaitPicture();
      picture->repaint();
    } else {
      picture->setVisible(wasShowingPicture_);
      QGuiApplication::restoreOverrideCursor();
    }
  }
  void showNormalCursor(bool normal) override {
    if (normal)
      QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    else
      QGuiApplication::restoreOverrideCursor();
  }
  void pumpMessages() override { QCoreApplication::processEvents(); }
  void Wait(int milliseconds) override {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
  }

 private:
  ManualPage& page_;
  bool wasShowingPicture_ = false;
};

void ManualPage::setInstallButton(QToolButton* button) {
  iPodLists_[size_t(iPodListOpener::Install)].button = button;
  refreshiPodListMenus();
}

void ManualPage::ElPopupButton_InstallOniPodClick() {
  scan_->InstallCommand();
  refreshiPodListMenus();
}

void ManualPage::Install() {
  PageInstallView view(*this);
  iPodInstaller(app_.state, app_.catalogue, prompter_, app_.info, QCoreApplication::applicationFilePath(), view)
      .Install();
}
