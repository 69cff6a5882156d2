/*
 * Widget tests for the filenames settings page, run in a real window next to an "elsewhere" button
 * that takes focus away from the page's fields. Each test builds a fresh installation, a scripted
 * prompter and an application context in init, then places the page in the window. The tests drive
 * the page with mouse and keyboard events. They then check three places: the visible widgets, the
 * in-memory settings values, and the [Config] lines that configLines reads straight from the
 * settings file. Reading the file this way shows whether a change is written at once, is written
 * only when a field loses focus, or is refused.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "copy/ui/filenamessettingspage.h"
#include "core/appcontext.h"
#include "support/scriptedprompter.h"
#include "support/testinstallation.h"

namespace {
// The [Config] lines of the settings file, read without the code under test.
QMap<QString, QString> configLines(const QString& path) {
  QFile file(path);
  // An unreadable file gives a single sentinel entry, so every lookup of a real key returns an
  // empty string and the comparison fails instead of passing by accident.
  if (!file.open(QIODevice::ReadOnly)) return {{QStringLiteral("<unreadable>"), path}};
  QMap<QString, QString> lines;
  bool inConfig = false;
  for (QByteArray line : file.readAll().split('\n')) {
    line = line.trimmed();
    if (line.startsWith('['))
      inConfig = line == "[Config]";
    else if (inConfig && line.contains('='))
      lines.insert(QString::fromUtf8(line.left(line.indexOf('='))), QString::fromUtf8(line.mid(line.indexOf('=') + 1)));
  }
  return lines;
}

// Builds the form in which the page stores format strings in the file: the decimal UTF-16 code of
// each character, each followed by a comma. For example "%A" becomes "37,65," and an empty text
// becomes an empty string.
QString encoded(const QString& text) {
  QString out;
  for (const QChar c : text) out += QString::number(c.unicode()) + QLatin1Char(',');
  return out;
}

const QString kDefaultExample = QStringLiteral("X:\\Target Folder\\Glasswing\\Lanterns\\05 Drift (feat. Tollan).mp3");
// Combo positions used by the tests: kFolderNone gives an empty, read-only folder format. Both
// custom indices are the last entries of combos that hold 6 and 8 items.
constexpr int kFolderNone = 4;
constexpr int kFolderCustom = 5;
constexpr int kFilenameCustom = 7;
}  // namespace

class TestFilenamesSettingsPage : public QObject {
  Q_OBJECT

 private slots:
  // The prompter is cleared after the context is built, so only messages raised by the page itself
  // are counted.
  void init() {
    install_ = std::make_unique<TestInstallation>();
    QVERIFY(install_->dir.isValid());
    QDir().mkpath(install_->dir.filePath(QStringLiteral("program")));
    prompter_ = std::make_unique<ScriptedPrompter>();
    app_ = std::make_unique<AppContext>(install_->info(), *prompter_);
    prompter_->clear();
    window_ = std::make_unique<QWidget>();
    // A second focusable widget, used to take focus away from a line edit and trigger the page's
    // write-on-leave behaviour.
    auto* other = new QPushButton(QStringLiteral("elsewhere"), window_.get());
    other->setObjectName(QStringLiteral("elsewhere"));
    // The page is parented to window_, which owns it and deletes it.
    page_ = new FilenamesSettingsPage(app_->settings, app_->catalogue, app_->log, *prompter_, app_->state.ExampleSong,
                                      window_.get());
    // Moves the page below the button at the window's origin so clicks aimed at the page do not
    // land on the button.
    page_->move(0, 40);
    page_->SetWindowTexts();
  }
  // window_ is reset first, so the page is destroyed while the context and prompter it was built
  // from still exist.
  void cleanup() {
    window_.reset();
    app_.reset();
    prompter_.reset();
    install_.reset();
  }

  void defaultSchemeHidesThePanel() {
    showPage();
    QVERIFY(child<QRadioButton>("ElRadioGroup_Filenames_Default")->isChecked());
    QVERIFY(!child<QWidget>("ElPanel_FilenamesSettingsAdvanced")->isVisible());
    // Only the first 21 characters are compared, which is the length of the quoted prefix.
    QCOMPARE(child<QLabel>("ElRadioGroup_Filenames_DefaultText")->text().left(21),
             QStringLiteral("Use default settings,"));
    QVERIFY(
        child<QLabel>("ElRadioGroup_Filenames_CustomText")->text().contains(QStringLiteral(" folders & filenames ")));
    QCOMPARE(child<QComboBox>("ElComboBox_FilenamesSettings_Folders")->count(), 6);
    QCOMPARE(child<QComboBox>("ElComboBox_FilenamesSettings_Filenames")->count(), 8);
    QCOMPARE(app_->settings.values().FilenameSchemeFoldersFormat, QStringLiteral("%A\\%U"));
    QCOMPARE(app_->settings.values().FilenameSchemeFilenamesFormat, QStringLiteral("%D %T %S"));
  }

  void customSchemeIsWrittenAndShowsTheExample() {
    showPage();
    QTest::mouseClick(child<QRadioButton>("ElRadioGroup_Filenames_Custom"), Qt::LeftButton, Qt::NoModifier,
                      QPoint(5, 5));
    QVERIFY(child<QWidget>("ElPanel_FilenamesSettingsAdvanced")->isVisible());
    // The click alone writes the flag to the file; there is no separate save step.
    QCOMPARE(configLines(app_->info.settingsFile).value("UseFilenameSchemeDefault"), QStringLiteral("0"));
    QVERIFY(!app_->settings.values().UseFilenameSchemeDefault);
    QCOMPARE(example(), kDefaultExample);

    // The option's caption takes the click as the radio button does.
    QTest::mouseClick(child<QLabel>("ElRadioGroup_Filenames_DefaultText"), Qt::LeftButton, Qt::NoModifier,
                      QPoint(5, 5));
    QVERIFY(child<QRadioButton>("ElRadioGroup_Filenames_Default")->isChecked());
    QVERIFY(!child<QWidget>("ElPanel_FilenamesSettingsAdvanced")->isVisible());
    QCOMPARE(configLines(app_->info.settingsFile).value("UseFilenameSchemeDefault"), QStringLiteral("1"));
  }

  // The playlist option stands beside either scheme, shows the stored choice, and a click is
  // written at once.
  void playlistFilesOption() {
    // The stored value is set before showing, so the checked state can only come from the page
    // reading the settings.
    app_->settings.values().WritePlaylistsAsM3U8 = true;
    showPage();
    auto* option = child<QCheckBox>("ElCheckBox_WritePlaylists");
    QCOMPARE(option->text(), QStringLiteral("Write playlists as M3U8 files"));
    QVERIFY(option->isVisible());
    QVERIFY(option->isChecked());
    // Starting from true, the first click must store false and the second must store true again.
    // Each value is checked both in memory and in the file.
    for (const bool expected : {false, true}) {
      // The click is placed near the left edge at half the widget's height so it lands on the
      // check box indicator row.
      QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(5, option->height() / 2));
      QCOMPARE(app_->settings.values().WritePlaylistsAsM3U8, expected);
      QCOMPARE(configLines(app_->info.settingsFile).value("WritePlaylistsAsM3U8"),
               expected ? QStringLiteral("1") : QStringLiteral("0"));
    }
  }

  // Choosing a preset writes its index and format at once and shows its example.
  void presets_data() {
    QTest::addColumn<bool>("folders");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no folders") << true << kFolderNone << "" << false
                                << "X:\\Target Folder\\05 Drift (feat. Tollan).mp3";
    QTest::newRow("genre artist album") << true << 2 << "%G\\%A\\%U" << false
                                        << "X:\\Target Folder\\Rock\\Glasswing\\Lanterns\\05 Drift (feat. Tollan).mp3";
    // A custom preset keeps whatever format is current, here the default folder format, and
    // unlocks the field for editing.
    QTest::newRow("custom folders") << true << kFolderCustom << "%A\\%U" << true << kDefaultExample;
    QTest::newRow("artist name") << false << 3 << "%A - %S" << false
                                 << "X:\\Target Folder\\Glasswing\\Lanterns\\Glasswing - Drift (feat. Tollan).mp3";
    QTest::newRow("custom name") << false << kFilenameCustom << "%D %T %S" << true
                                 << "X:\\Target Folder\\Glasswing\\Lanterns\\01 05 Drift (feat. Tollan).mp3";
  }
  void presets() {
    QFETCH(bool, folders);
    QFETCH(int, index);
    QFETCH(QString, format);
    QFETCH(bool, editable);
    QFETCH(QString, expected);
    // Each row picks one preset, then checks the text and enabled state of the matching field,
    // whether it has focus, and the example. It also checks the Type and the encoded Format
    // written to the file.
    showCustom();
    auto* combo =
        child<QComboBox>(folders ? "ElComboBox_FilenamesSettings_Folders" : "ElComboBox_FilenamesSettings_Filenames");
    QLineEdit* field = folders ? foldersField() : filenamesField();
    choose(combo, index);
    QCOMPARE(field->text(), format);
    QCOMPARE(field->isEnabled(), editable);
    // Focus moves to the field only when the preset makes it editable.
    QCOMPARE(field->hasFocus(), editable);
    QCOMPARE(example(), expected);
    const QMap<QString, QString> file = configLines(app_->info.settingsFile);
    const QString key = folders ? QStringLiteral("FilenameSchemeFolders") : QStringLiteral("FilenameSchemeFilenames");
    QCOMPARE(file.value(key + "Type"), QString::number(index));
    QCOMPARE(file.value(key + "Format"), encoded(format));
  }

  void typedFormatIsUsedAtOnce_data() {
    QTest::addColumn<bool>("folders");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("expected");
    QTest::newRow("genre year") << true << "%G\\%Y"
                                << "%G\\%Y"
                                << "X:\\Target Folder\\Rock\\1999\\05 Drift (feat. Tollan).mp3";
    // The typed leading backslash is dropped, so the field, the settings value and the example all
    // use "%A".
    QTest::newRow("leading backslash") << true << "\\%A"
                                       << "%A"
                                       << "X:\\Target Folder\\Glasswing\\05 Drift (feat. Tollan).mp3";
    QTest::newRow("length and size") << false << "%S %L %Z"
                                     << "%S %L %Z"
                                     << "X:\\Target Folder\\Glasswing\\Lanterns\\Drift (feat. Tollan) Length 4,58 "
                                        "(8,10 MB).mp3";
  }
  void typedFormatIsUsedAtOnce() {
    QFETCH(bool, folders);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, expected);
    showCustom();
    choose(
        child<QComboBox>(folders ? "ElComboBox_FilenamesSettings_Folders" : "ElComboBox_FilenamesSettings_Filenames"),
        folders ? kFolderCustom : kFilenameCustom);
    QLineEdit* field = folders ? foldersField() : filenamesField();
    // selectAll makes the typed text replace the preset's format instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), kept);
    QCOMPARE(example(), expected);
    const SettingsValues& v = app_->settings.values();
    // The settings value follows each keystroke, while the file is only updated once focus leaves
    // the field, as the next step checks.
    QCOMPARE(folders ? v.FilenameSchemeFoldersFormat : v.FilenameSchemeFilenamesFormat, kept);

    // Leaving the field writes it.
    child<QPushButton>("elsewhere")->setFocus(Qt::TabFocusReason);
    const QString key =
        folders ? QStringLiteral("FilenameSchemeFoldersFormat") : QStringLiteral("FilenameSchemeFilenamesFormat");
    QCOMPARE(configLines(app_->info.settingsFile).value(key), encoded(kept));
  }

  void emptyFileNameIsRefusedOnEveryLeaving() {
    showCustom();
    choose(child<QComboBox>("ElComboBox_FilenamesSettings_Filenames"), kFilenameCustom);
    // Records what the custom preset wrote, to prove later that the refused empty text never
    // replaces it.
    const QString written = configLines(app_->info.settingsFile).value("FilenameSchemeFilenamesFormat");
    filenamesField()->selectAll();
    QTest::keyClick(filenamesField(), Qt::Key_Delete);
    // Until it is left the preview fills the empty format from the preset.
    QCOMPARE(example(), QStringLiteral("X:\\Target Folder\\Glasswing\\Lanterns\\01 05 Drift (feat. Tollan).mp3"));
    // Each pass enters the field and leaves it again; every leaving raises one more warning, so
    // after two passes the prompter holds exactly two.
    for (int leaving = 1; leaving <= 2; ++leaving) {
      filenamesField()->setFocus(Qt::TabFocusReason);
      child<QPushButton>("elsewhere")->setFocus(Qt::TabFocusReason);
      QCOMPARE(prompter_->shown().size(), leaving);
    }
    QCOMPARE(prompter_->shown().first().caption, QStringLiteral("Warning"));
    QCOMPARE(prompter_->shown().first().text,
             QStringLiteral("Empty custom setting for file names is not allowed.\r\nPlease enter a format text or "
                            "choose another preset."));
    QCOMPARE(configLines(app_->info.settingsFile).value("FilenameSchemeFilenamesFormat"), written);
  }

  // Unlike the file-name format, an empty folder format is accepted without a warning, is written
  // as an empty value, and leaves the example unchanged.
  void emptyFolderFormatIsWritten() {
    showCustom();
    choose(child<QComboBox>("ElComboBox_FilenamesSettings_Folders"), kFolderCustom);
    foldersField()->selectAll();
    QTest::keyClick(foldersField(), Qt::Key_Delete);
    child<QPushButton>("elsewhere")->setFocus(Qt::TabFocusReason);
    QVERIFY(prompter_->shown().isEmpty());
    QCOMPARE(configLines(app_->info.settingsFile).value("FilenameSchemeFoldersFormat"), QString());
    QCOMPARE(example(), kDefaultExample);
  }

  // A custom format survives the showing of the page; only the user's choice of a preset resets it.
  void showingKeepsTheCustomFormat() {
    showCustom();
    choose(child<QComboBox>("ElComboBox_FilenamesSettings_Folders"), kFolderCustom);
    foldersField()->selectAll();
    QTest::keyClicks(foldersField(), QStringLiteral("%Y"));
    child<QPushButton>("elsewhere")->setFocus(Qt::TabFocusReason);
    page_->hide();
    page_->show();
    QCOMPARE(foldersField()->text(), QStringLiteral("%Y"));
    QVERIFY(foldersField()->isEnabled());
    QCOMPARE(child<QComboBox>("ElComboBox_FilenamesSettings_Folders")->currentIndex(), kFolderCustom);
    QCOMPARE(example(), QStringLiteral("X:\\Target Folder\\1999\\05 Drift (feat. Tollan).mp3"));
  }

 private:
  // Fixed size so the page's panels are laid out and visible before widgets are queried; the
  // exposure wait makes isVisible and clicks reliable.
  void showPage() {
    window_->resize(900, 700);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void showCustom() {
    // Set before showing, so the page opens with the advanced panel already visible.
    app_->settings.values().UseFilenameSchemeDefault = false;
    showPage();
    QVERIFY(child<QWidget>("ElPanel_FilenamesSettingsAdvanced")->isVisible());
  }
  // Chooses a preset with the keyboard, as the user does.
  void choose(QComboBox* combo, int index) {
    combo->setFocus(Qt::TabFocusReason);
    while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index) QTest::keyClick(combo, Qt::Key_Up);
  }
  QString example() const { return child<QPlainTextEdit>("ElEdit_FilenamesSettings_Example")->toPlainText(); }
  QLineEdit* foldersField() const { return child<QLineEdit>("ElEdit_FilenamesSettings_Folders"); }
  QLineEdit* filenamesField() const { return child<QLineEdit>("ElEdit_FilenamesSettings_Filenames"); }
  // Looks widgets up by object name across the whole window, which includes the "elsewhere" button
  // as well as the page.
  template <typename T>
  T* child(const char* name) const {
    return findNamedChild<T>(window_.get(), name);
  }

  std::unique_ptr<TestInstallation> install_;
  std::unique_ptr<ScriptedPrompter> prompter_;
  std::unique_ptr<AppContext> app_;
  std::unique_ptr<QWidget> window_;
  FilenamesSettingsPage* page_ = nullptr;
};

QTEST_MAIN(TestFilenamesSettingsPage)
#include "tst_filenamessettingspage.moc"
