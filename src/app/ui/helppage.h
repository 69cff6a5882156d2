#pragma once
// The "Help" page: a top panel with the buttons "Help", "Online Update", "Install on iPod",
// "Send Error Report" and "Feedback", above the pages "Readme", "License" and "About". Readme and
// License show the RTF files shipped beside the program, read again each time their page is shown.

#include <QWidget>

struct AppInfo;
class Catalogue;
class Prompter;
class Settings;
class QDialog;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTextEdit;
class QToolButton;

// Where the program's updates come from: its own online update, or, in a build without it (a
// package), the package manager that installed it.
enum class UpdateRoute { OnlineUpdate, PackageManager };
inline constexpr UpdateRoute kBuiltUpdateRoute =
    SONGLIFT_ONLINE_UPDATE ? UpdateRoute::OnlineUpdate : UpdateRoute::PackageManager;

class HelpPage : public QWidget {
  Q_OBJECT
 public:
  HelpPage(const AppInfo& info, const Catalogue& catalogue, Prompter& prompter, const Settings& settings,
           QWidget* parent = nullptr);
  void SetWindowTexts();

  // The commands of other parts of the program, which connect their own handlers.
  QPushButton* onlineUpdateButton() const { return ElPopupButton_OnlineUpdate; }
  // A drop-down button: with several iPods connected it offers the iPod list to install on.
  QToolButton* installOniPodButton() const { return ElPopupButton_InstallOniPod; }
  QPushButton* sendErrorReportButton() const { return ElPopupButton_SendErrorReport; }
  // The program that opens addresses for the user ("xdg-open"); tests put another in its place.
  void setOpener(const QString& opener) { opener_ = opener; }

  UpdateRoute updateRoute() const { return updateRoute_; }
  // Lets a build with the online update show the page of one without it; a build without it keeps
  // pointing to the package manager.
  void setUpdateRoute(UpdateRoute route);

 public slots:
  // "Help" and F1: the help file in the help window, at its contents.
  void ElPopupButton_HelpClick();
  // A new e-mail to the support address with the program's name as subject.
  void ElPopupButton_FeedbackClick();
  // "Online Update": the update wizard, when there is a connection; in a build without the online
  // update, a box saying that the package manager brings the updates.
  void ElPopupButton_HelpOnlineUpdateClick();

 private:
  void ElTabSheet_HelpContainerReadmeShow();
  void ElTabSheet_HelpContainerLicenseShow();
  void ElTabSheet_HelpContainerAboutShow();
  void showShippedFile(const QString& path, QTextEdit* box);
  // A link of the About page: opened by the user's program, or shown when there is none.
  void openLink(const QString& link);

  const AppInfo& info_;
  const Catalogue& catalogue_;
  Prompter& prompter_;
  const Settings& settings_;
  UpdateRoute updateRoute_ = kBuiltUpdateRoute;
  QLabel* Label_HelpHeading;
  QPushButton* ElPopupButton_Help;
  QPushButton* ElPopupButton_OnlineUpdate;
  QToolButton* ElPopupButton_InstallOniPod;
  QPushButton* ElPopupButton_SendErrorReport;
  QPushButton* ElPopupButton_Feedback;
  QTabWidget* ElPageControl_HelpContainer;
  QWidget* ElTabSheet_HelpContainerReadme;
  QTextEdit* ElRichEdit_Readme;
  QWidget* ElTabSheet_HelpContainerLicense;
  QTextEdit* ElRichEdit_License;
  QWidget* ElTabSheet_HelpContainerAbout;
  QLabel* Label_AboutProgram;
  QLabel* Label_AboutWebSite;
  QLabel* Label_AboutSupportMail;
  QPushButton* ElPopupButton_AboutFeedback;
  QDialog* helpWindow_ = nullptr;
  QTextBrowser* helpBrowser_ = nullptr;
  QString opener_ = QStringLiteral("xdg-open");
};
