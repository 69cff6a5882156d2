/*
 * Checks the main window's settings page against the settings file on disk. init gives each test a
 * fresh temporary installation, a scripted prompter and an AppContext. A test writes starting
 * values through Settings, opens the window on the settings tabs and drives widgets with simulated
 * clicks, keys and focus changes. After each action it reads the [Config] section back with a
 * parser of its own and compares it with the expected keys, the in-memory values and the widgets'
 * state. The reset question is answered through the prompter's queued answers, and the folder
 * browser through answerFolderBrowser.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStorageInfo>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/ui/mainwindow.h"
#include "app/ui/settingspages.h"
#include "core/appcontext.h"
#include "support/folderbrowser.h"
#include "support/scriptedprompter.h"
#include "support/testinstallation.h"

namespace {
// The [Config] lines of the settings file, read without the code under test.
QMap<QString, QString> configLines(const QString& path) {
  // An unreadable file yields a single entry that holds the path, so a comparison with the
  // expected keys fails and shows which file it was.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {{QStringLiteral("<unreadable>"), path}};
  QMap<QString, QString> lines;
  bool inConfig = false;
  // Splitting on '\n' and then trimming also drops a trailing '\r', so files with CRLF line
  // endings parse the same.
  for (QByteArray line : file.readAll().split('\n')) {
    line = line.trimmed();
    // Any section header switches the state, so only lines between "[Config]" and the next header
    // are collected.
    if (line.startsWith('[')) {
      inConfig = line == "[Config]";
    } else if (inConfig && line.contains('=')) {
      // The split is at the first '='. "a=b=c" gives the key "a" and the value "b=c", and a
      // repeated key keeps its last value.
      const qsizetype eq = line.indexOf('=');
      lines.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
  }
  return lines;
}

// The file's form of a text: each UTF-16 code unit in decimal, followed by a comma.
QString encoded(const QString& text) {
  QString out;
  // "Ab" becomes "65,98,", and an empty text gives an empty string, which is how an empty prefix
  // is expected in the file.
  for (const QChar c : text) out += QString::number(c.unicode()) + QLatin1Char(',');
  return out;
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  // Used to compare the settings file byte for byte before and after an action that must not
  // write.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Clicks the check box in a checkable group box's caption where the mouse would.
void clickGroupBoxCheck(QGroupBox* box) {
  // The option is filled the way a group box fills it for painting, so the style returns the same
  // check rectangle that the box tests mouse presses against.
  QStyleOptionGroupBox option;
  option.initFrom(box);
  option.text = box->title();
  option.lineWidth = 1;
  option.midLineWidth = 0;
  option.textAlignment = Qt::Alignment(box->alignment());
  option.activeSubControls = QStyle::SC_None;
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxCheckBox;
  // The label sub-control is only present when there is a title, and its presence moves the check
  // box.
  if (!box->title().isEmpty()) option.subControls |= QStyle::SC_GroupBoxLabel;
  // The rectangle is in the group box's coordinates, which is what mouseClick on the box expects.
  const QRect check = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box);
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, check.center());
}

// Clicks a check box on its box, which is what takes a click (the widget may be wider than that).
void clickCheckBox(QCheckBox* check) {
  QStyleOptionButton option;
  option.initFrom(check);
  // The style's indicator rectangle is where a click toggles the box, even when the widget is much
  // wider than its text.
  const QRect indicator = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
  QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

}  // namespace

class TestSettingsPages : public QObject {
  Q_OBJECT

 private slots:
  // Runs before every test function. It makes a program folder and an empty help file in the
  // installation before the context is built from its info.
  void init() {
    install_.reset(new TestInstallation);
    QVERIFY(install_->dir.isValid());
    QDir().mkpath(install_->dir.filePath(QStringLiteral("program")));
    QFile help(install_->info().helpFile);
    QVERIFY(help.open(QIODevice::WriteOnly));
    prompter_.reset(new ScriptedPrompter);
    app_.reset(new AppContext(install_->info(), *prompter_));
  }
  // Teardown runs in reverse order of creation: the window goes first, since it was built from the
  // context and the prompter.
  void cleanup() {
    window_.reset();
    app_.reset();
    prompter_.reset();
    install_.reset();
  }

  void pageTexts() {
    openSettings();
    auto* tabs = child<QTabWidget>("ElPageControl_SettingsContainer");
    // The settings container has exactly three tabs, in the order checked below.
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("iTunes Import"));
    // "&&" is how a literal ampersand is written in a tab text, since a single '&' marks a
    // shortcut letter.
    QCOMPARE(tabs->tabText(1), QStringLiteral("Folders && Filenames"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Custom target folder"));
    QCOMPARE(child<QPushButton>("ElPopupButton_ResetSettings")->text(), QStringLiteral("Reset all settings"));
    QCOMPARE(child<QLabel>("Label_SettingsHeading")->text(),
             QStringLiteral("If you need to use special settings you can configure them here."));
    QCOMPARE(child<QGroupBox>("ElGroupBox_PlaylistPrefix")->title(), QStringLiteral("Use playlist prefix"));
    QVERIFY(child<QLabel>("Label_PTFolderInfo")
                ->text()
                .startsWith(QStringLiteral("By default the iTunes music folder is used as target folder when copying, "
                                           "this is fine if you use iTunes "
                                           "with it's default settings.\n\nBut if you don't use")));
  }

  // The settings container opens on the third tab, which is why openImportPage switches to index
  // 0.
  void startsOnTheCustomTargetFolder() {
    openSettings();
    QCOMPARE(child<QTabWidget>("ElPageControl_SettingsContainer")->currentWidget()->objectName(),
             QStringLiteral("ElTabSheet_SettingsContainerPTFolder"));
  }

  void importPageShowsTheValues_data() {
    QTest::addColumn<bool>("useDefault");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("rating");
    QTest::addColumn<bool>("playCount");
    QTest::addColumn<bool>("lastPlayed");
    // The default row has every import option on and no prefix; the custom rows mix values, so
    // each box is checked against a value that differs from its neighbours.
    QTest::newRow("default choice") << true << QString() << true << true << true;
    QTest::newRow("custom without prefix") << false << QString() << false << true << false;
    QTest::newRow("custom with prefix") << false << QStringLiteral("My iPod") << true << false << true;
  }

  void importPageShowsTheValues() {
    QFETCH(bool, useDefault);
    QFETCH(QString, prefix);
    QFETCH(bool, rating);
    QFETCH(bool, playCount);
    QFETCH(bool, lastPlayed);
    // The values are set in memory only, not written, so the byte compare at the end proves that
    // showing the page writes nothing.
    SettingsValues& v = app_->settings.values();
    v.UseiTunesImportDefault = useDefault;
    v.PlaylistPrefix = prefix;
    v.ImportRating = rating;
    v.ImportPlayCount = playCount;
    v.ImportLastPlayed = lastPlayed;
    const QByteArray before = fileBytes(app_->info.settingsFile);
    openImportPage();

    QCOMPARE(child<QRadioButton>("ElRadioButton_ImportDefault")->isChecked(), useDefault);
    QCOMPARE(child<QRadioButton>("ElRadioButton_ImportCustom")->isChecked(), !useDefault);
    for (const char* group : {"ElGroupBox_ImportUserData", "ElGroupBox_PlaylistPrefix"}) {
      // Both groups are hidden and disabled exactly when the default choice is on.
      QCOMPARE(child<QGroupBox>(group)->isVisible(), !useDefault);
      QCOMPARE(child<QGroupBox>(group)->isEnabled(), !useDefault);
    }
    QCOMPARE(child<QLineEdit>("ElEdit_PlaylistPrefix")->text(), prefix);
    // The prefix group is ticked exactly when the saved prefix is not empty.
    QCOMPARE(child<QGroupBox>("ElGroupBox_PlaylistPrefix")->isChecked(), !prefix.isEmpty());
    QCOMPARE(child<QCheckBox>("ElCheckBox_ImportRating")->isChecked(), rating);
    QCOMPARE(child<QCheckBox>("ElCheckBox_ImportPlayCount")->isChecked(), playCount);
    QCOMPARE(child<QCheckBox>("ElCheckBox_ImportLastPlayed")->isChecked(), lastPlayed);
    // Showing is not changing: nothing is written.
    QCOMPARE(fileBytes(app_->info.settingsFile), before);
  }

  void defaultChoiceWritesItsSixKeys() {
    Settings& s = app_->settings;
    // All six keys start away from their defaults, so the one click must write each of them.
    s.writeBool(SettingsKey::UseiTunesImportDefault, false);
    s.writeText(SettingsKey::PlaylistPrefix, QStringLiteral("Old"));
    s.writeBool(SettingsKey::ImportRating, false);
    s.writeBool(SettingsKey::ImportPlayCount, false);
    s.writeBool(SettingsKey::ImportLastPlayed, false);
    s.writeBool(SettingsKey::WriteUserDataToFiles, false);
    openImportPage();
    QVERIFY(child<QGroupBox>("ElGroupBox_ImportUserData")->isVisible());

    QTest::mouseClick(child<QRadioButton>("ElRadioButton_ImportDefault"), Qt::LeftButton);

    const QMap<QString, QString> file = configLines(app_->info.settingsFile);
    QCOMPARE(file.value("UseiTunesImportDefault"), QStringLiteral("1"));
    // The "<missing>" fallback tells an absent key apart from a present empty one: the prefix key
    // must be written, with an empty value.
    QCOMPARE(file.value("PlaylistPrefix", "<missing>"), QString());
    QCOMPARE(file.value("ImportRating"), QStringLiteral("1"));
    QCOMPARE(file.value("ImportPlayCount"), QStringLiteral("1"));
    QCOMPARE(file.value("ImportLastPlayed"), QStringLiteral("1"));
    QCOMPARE(file.value("WriteUserDataToFiles"), QStringLiteral("1"));
    const SettingsValues& v = s.values();
    QVERIFY(v.UseiTunesImportDefault && v.ImportRating && v.ImportPlayCount && v.ImportLastPlayed);
    QVERIFY(v.WriteUserDataToFiles);
    QVERIFY(v.PlaylistPrefix.isEmpty());

    QVERIFY(child<QLineEdit>("ElEdit_PlaylistPrefix")->text().isEmpty());
    QVERIFY(!child<QGroupBox>("ElGroupBox_PlaylistPrefix")->isChecked());
    // The widgets follow at once: all four boxes are ticked, including the one that writes into
    // the files.
    for (const char* box : {"ElCheckBox_ImportRating", "ElCheckBox_ImportPlayCount", "ElCheckBox_ImportLastPlayed",
                            "ElCheckBox_WriteUserDataToFiles"})
      QVERIFY(child<QCheckBox>(box)->isChecked());
    for (const char* group : {"ElGroupBox_ImportUserData", "ElGroupBox_PlaylistPrefix"}) {
      QVERIFY(!child<QGroupBox>(group)->isVisible());
      QVERIFY(!child<QGroupBox>(group)->isEnabled());
    }
  }

  void customChoiceWritesOnlyItsKey() {
    Settings& s = app_->settings;
    s.writeText(SettingsKey::PlaylistPrefix, QStringLiteral("Kept"));
    s.writeBool(SettingsKey::ImportPlayCount, false);
    openImportPage();
    const QMap<QString, QString> before = configLines(app_->info.settingsFile);

    QTest::mouseClick(child<QRadioButton>("ElRadioButton_ImportCustom"), Qt::LeftButton);

    // The whole section is compared, so any key written beyond the default-choice flag would make
    // the test fail.
    QMap<QString, QString> expected = before;
    expected.insert(QStringLiteral("UseiTunesImportDefault"), QStringLiteral("0"));
    QCOMPARE(configLines(app_->info.settingsFile), expected);
    QVERIFY(!s.values().UseiTunesImportDefault);
    for (const char* group : {"ElGroupBox_ImportUserData", "ElGroupBox_PlaylistPrefix"}) {
      QVERIFY(child<QGroupBox>(group)->isVisible());
      QVERIFY(child<QGroupBox>(group)->isEnabled());
    }
    QCOMPARE(child<QLineEdit>("ElEdit_PlaylistPrefix")->text(), QStringLiteral("Kept"));
    QVERIFY(child<QGroupBox>("ElGroupBox_PlaylistPrefix")->isChecked());
    QVERIFY(!child<QCheckBox>("ElCheckBox_ImportPlayCount")->isChecked());
    QVERIFY(child<QCheckBox>("ElCheckBox_ImportRating")->isChecked());
  }

  void importCheckBoxWritesItsKey_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::newRow("ratings") << "ElCheckBox_ImportRating"
                             << "ImportRating";
    QTest::newRow("play count") << "ElCheckBox_ImportPlayCount"
                                << "ImportPlayCount";
    QTest::newRow("last played") << "ElCheckBox_ImportLastPlayed"
                                 << "ImportLastPlayed";
    QTest::newRow("into the files' tags") << "ElCheckBox_WriteUserDataToFiles"
                                          << "WriteUserDataToFiles";
  }

  void importCheckBoxWritesItsKey() {
    QFETCH(QString, box);
    QFETCH(QString, key);
    // The custom choice makes the check boxes visible and enabled, so they can take a click.
    app_->settings.writeBool(SettingsKey::UseiTunesImportDefault, false);
    openImportPage();
    auto* check = child<QCheckBox>(qPrintable(box));
    const QMap<QString, QString> before = configLines(app_->info.settingsFile);

    // The first click turns a ticked box off, which writes "0" for its key and nothing else.
    clickCheckBox(check);
    QMap<QString, QString> expected = before;
    expected.insert(key, QStringLiteral("0"));
    QCOMPARE(configLines(app_->info.settingsFile), expected);
    QCOMPARE(importValue(key), false);

    // The second click must restore the section exactly, so each of these keys has to start out
    // ticked.
    clickCheckBox(check);
    QCOMPARE(configLines(app_->info.settingsFile), before);
    QCOMPARE(importValue(key), true);
  }

  void prefixGroupCheckWritesPrefixOrNothing() {
    app_->settings.writeBool(SettingsKey::UseiTunesImportDefault, false);
    openImportPage();
    auto* group = child<QGroupBox>("ElGroupBox_PlaylistPrefix");
    auto* field = child<QLineEdit>("ElEdit_PlaylistPrefix");
    QVERIFY(!group->isChecked());
    // The field stays usable while the box is unticked: typing is what ticks it.
    QVERIFY(field->isEnabled());

    field->setFocus();
    // Typing ticks the group, but the key keeps its previous empty value, because the prefix is
    // only written when the field is left.
    QTest::keyClicks(field, QStringLiteral("My iPod"));
    QVERIFY(group->isChecked());
    QCOMPARE(configLines(app_->info.settingsFile).value("PlaylistPrefix"), QString());

    // Unticking writes an empty prefix at once but keeps the typed text in the field, ready for
    // ticking again.
    clickGroupBoxCheck(group);
    QVERIFY(!group->isChecked());
    QVERIFY(field->isEnabled());
    QCOMPARE(configLines(app_->info.settingsFile).value("PlaylistPrefix", "<missing>"), QString());
    QVERIFY(app_->settings.values().PlaylistPrefix.isEmpty());
    QCOMPARE(field->text(), QStringLiteral("My iPod"));

    clickGroupBoxCheck(group);
    QVERIFY(group->isChecked());
    // Ticking again writes the field's text, in the file's per-character decimal form.
    QCOMPARE(configLines(app_->info.settingsFile).value("PlaylistPrefix"), encoded(QStringLiteral("My iPod")));
    QCOMPARE(app_->settings.values().PlaylistPrefix, QStringLiteral("My iPod"));
  }

  void prefixFieldChangeTicksWithoutWriting() {
    app_->settings.writeBool(SettingsKey::UseiTunesImportDefault, false);
    openImportPage();
    auto* group = child<QGroupBox>("ElGroupBox_PlaylistPrefix");
    auto* field = child<QLineEdit>("ElEdit_PlaylistPrefix");
    const QByteArray before = fileBytes(app_->info.settingsFile);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A);
    QVERIFY(group->isChecked());
    // Emptying the field unticks the group, and typing again ticks it, all without a write.
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(!group->isChecked());
    // The box's change does not take the focus from the field being typed in.
    QVERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_B);
    QVERIFY(group->isChecked());
    QVERIFY(field->hasFocus());
    QCOMPARE(field->text(), QStringLiteral("b"));
    // Bytes and memory are unchanged after all three keystrokes, so none of them reached the
    // settings.
    QCOMPARE(fileBytes(app_->info.settingsFile), before);
    QVERIFY(app_->settings.values().PlaylistPrefix.isEmpty());
  }

  void prefixFieldLeft_data() {
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("typed");  // replaces the field's text; empty: the field is emptied
    QTest::addColumn<bool>("untickFirst");
    QTest::addColumn<QString>("result");
    QTest::newRow("typed prefix is written")
        << QString() << QStringLiteral("My iPod") << false << QStringLiteral("My iPod");
    QTest::newRow("changed prefix is written")
        << QStringLiteral("Old") << QStringLiteral("New") << false << QStringLiteral("New");
    QTest::newRow("emptied field clears the prefix") << QStringLiteral("Old") << QString() << false << QString();
    // When the box has been unticked first, leaving the field writes an empty prefix even though
    // the field still shows "Old".
    QTest::newRow("unticked box keeps the field out")
        << QStringLiteral("Old") << QStringLiteral("Old") << true << QString();
  }

  void prefixFieldLeft() {
    QFETCH(QString, saved);
    QFETCH(QString, typed);
    QFETCH(bool, untickFirst);
    QFETCH(QString, result);
    app_->settings.writeBool(SettingsKey::UseiTunesImportDefault, false);
    app_->settings.writeText(SettingsKey::PlaylistPrefix, saved);
    openImportPage();
    auto* group = child<QGroupBox>("ElGroupBox_PlaylistPrefix");
    auto* field = child<QLineEdit>("ElEdit_PlaylistPrefix");

    // Unticking happens before the field gets focus, so the later focus change is the field being
    // left while unticked.
    if (untickFirst) clickGroupBoxCheck(group);
    field->setFocus();
    QVERIFY(field->hasFocus());
    if (!untickFirst) {
      // Select all and Delete empty the field first. An empty "typed" then leaves it empty, which
      // is the row where the prefix is cleared.
      field->selectAll();
      QTest::keyClick(field, Qt::Key_Delete);
      QTest::keyClicks(field, typed);
    }
    // Leaving the field: the focus goes to another control.
    child<QCheckBox>("ElCheckBox_ImportRating")->setFocus();
    QVERIFY(!field->hasFocus());

    // The fallback makes an absent key fail even when an empty result is expected.
    QCOMPARE(configLines(app_->info.settingsFile).value("PlaylistPrefix", "<missing>"), encoded(result));
    QCOMPARE(app_->settings.values().PlaylistPrefix, result);
  }

  void chosenTargetFolderIsWrittenAndShown() {
    QTemporaryDir target;
    QVERIFY(target.isValid());
    openSettings();
    auto* field = child<QLineEdit>("ElFolderNameEdit_SettingsPTFolder");
    QCOMPARE(field->text(), app_->settings.values().DestDir);
    auto* browse = child<QAction>("ElFolderNameEdit_SettingsPTFolderBrowse");
    // The field, the file and the status bar's tooltip are all expected in native separators.
    const QString folder = QDir::toNativeSeparators(target.path());

    // Prepares the answer for the next folder browser that opens; triggering the action opens it.
    answerFolderBrowser(target.path());
    browse->trigger();
    QCOMPARE(field->text(), folder);
    QCOMPARE(configLines(app_->info.settingsFile).value("DestDir"), encoded(folder));
    QCOMPARE(app_->settings.values().DestDir, folder);
    QCOMPARE(child<QStatusBar>("StatusBar_Main")->toolTip(), QStringLiteral("Target folder: ") + folder);
    // For example " 1234 MB free on drive /: ". The root path is escaped because it may contain
    // regex characters.
    const QRegularExpression freeText(QStringLiteral("^ \\d+ MB free on drive ") +
                                      QRegularExpression::escape(QStorageInfo(target.path()).rootPath()) +
                                      QStringLiteral(": $"));
    const QString panel = child<QLabel>("StatusPanel_FreeSpace")->text();
    QVERIFY2(freeText.match(panel).hasMatch(), qPrintable(panel));

    // Cancelling the browser and typing change nothing.
    const QByteArray before = fileBytes(app_->info.settingsFile);
    // An empty answer stands for the browser being cancelled.
    answerFolderBrowser(QString());
    browse->trigger();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("typed"));
    QTest::keyClick(field, Qt::Key_Backspace);
    // The field still shows the folder after the keystrokes, so typing in it does not change the
    // setting.
    QCOMPARE(field->text(), folder);
    QCOMPARE(fileBytes(app_->info.settingsFile), before);
  }

  void browserOpensAtTheNearestExistingFolder() {
    QTemporaryDir target;
    QVERIFY(target.isValid());
    // The setting points two levels below the temporary folder, and neither level exists.
    app_->settings.writeText(SettingsKey::DestDir, target.filePath(QStringLiteral("not made/deeper")));
    openSettings();
    QString openedAt;
    // The third argument receives the folder the browser was opened at.
    answerFolderBrowser(QString(), nullptr, &openedAt);
    child<QAction>("ElFolderNameEdit_SettingsPTFolderBrowse")->trigger();
    // The browser starts at the nearest ancestor that exists, here the temporary folder itself.
    QCOMPARE(openedAt, target.path());
    QCOMPARE(child<QLineEdit>("ElFolderNameEdit_SettingsPTFolder")->text(),
             target.filePath(QStringLiteral("not made/deeper")));
  }

  void resetOnYesBringsEverythingBack() {
    QTemporaryDir target;
    QVERIFY(target.isValid());
    Settings& s = app_->settings;
    s.writeBool(SettingsKey::UseiTunesImportDefault, false);
    s.writeText(SettingsKey::PlaylistPrefix, QStringLiteral("Mine"));
    s.writeBool(SettingsKey::ImportRating, false);
    s.writeBool(SettingsKey::SearchArtist, false);
    s.writeText(SettingsKey::DestDir, target.path());
    openImportPage();
    QVERIFY(!child<QCheckBox>("CheckBox_SearchArtist")->isChecked());
    // Counts settingsReset emissions, so the test can tell a reset that ran from one that was
    // declined.
    QSignalSpy reset(child<SettingsPage>("ElTabSheet_Settings"), &SettingsPage::settingsReset);

    // The single queued true answers the confirmation question with yes.
    prompter_->queueAnswers({true});
    QTest::mouseClick(child<QPushButton>("ElPopupButton_ResetSettings"), Qt::LeftButton);

    // Exactly one prompt is shown, and it is a question rather than a message.
    QCOMPARE(prompter_->shown().size(), 1);
    const ScriptedPrompter::Shown& question = prompter_->shown().first();
    QVERIFY(question.question);
    QCOMPARE(question.text, QStringLiteral("Do you really want to reset all Songlift settings to default values?"));
    QCOMPARE(question.caption, QStringLiteral("Songlift"));
    QCOMPARE(question.icon, MessageIcon::Question);
    QCOMPARE(reset.count(), 1);

    const QMap<QString, QString> file = configLines(app_->info.settingsFile);
    QCOMPARE(file.value("UseiTunesImportDefault"), QStringLiteral("1"));
    QCOMPARE(file.value("PlaylistPrefix", "<missing>"), QString());
    QCOMPARE(file.value("ImportRating"), QStringLiteral("1"));
    QCOMPARE(file.value("SearchArtist"), QStringLiteral("1"));
    QCOMPARE(file.value("DestDir"), encoded(defaultDestDir()));
    QCOMPARE(file.value("INIVersion"), QStringLiteral("4.2"));
    QVERIFY(s.values().UseiTunesImportDefault);
    QVERIFY(s.values().SearchArtist);

    QVERIFY(child<QRadioButton>("ElRadioButton_ImportDefault")->isChecked());
    QVERIFY(!child<QGroupBox>("ElGroupBox_ImportUserData")->isVisible());
    QVERIFY(!child<QGroupBox>("ElGroupBox_PlaylistPrefix")->isVisible());
    QVERIFY(child<QLineEdit>("ElEdit_PlaylistPrefix")->text().isEmpty());
    QVERIFY(child<QCheckBox>("ElCheckBox_ImportRating")->isChecked());
    // The library page's search switches follow at once.
    QVERIFY(child<QCheckBox>("CheckBox_SearchArtist")->isChecked());
    QCOMPARE(child<QLineEdit>("ElFolderNameEdit_SettingsPTFolder")->text(), defaultDestDir());
    QCOMPARE(child<QStatusBar>("StatusBar_Main")->toolTip(), QStringLiteral("Target folder: ") + defaultDestDir());
  }

  void resetOnNoChangesNothing() {
    QTemporaryDir target;
    QVERIFY(target.isValid());
    Settings& s = app_->settings;
    s.writeBool(SettingsKey::UseiTunesImportDefault, false);
    s.writeText(SettingsKey::PlaylistPrefix, QStringLiteral("Mine"));
    s.writeText(SettingsKey::DestDir, target.path());
    openImportPage();
    const QByteArray before = fileBytes(app_->info.settingsFile);
    QSignalSpy reset(child<SettingsPage>("ElTabSheet_Settings"), &SettingsPage::settingsReset);

    // The queued false declines the question, so nothing may change.
    prompter_->queueAnswers({false});
    QTest::mouseClick(child<QPushButton>("ElPopupButton_ResetSettings"), Qt::LeftButton);

    QCOMPARE(prompter_->shown().size(), 1);
    QCOMPARE(reset.count(), 0);
    // Byte equality covers every key, not just the ones checked below.
    QCOMPARE(fileBytes(app_->info.settingsFile), before);
    QCOMPARE(s.values().PlaylistPrefix, QStringLiteral("Mine"));
    QVERIFY(child<QRadioButton>("ElRadioButton_ImportCustom")->isChecked());
    QCOMPARE(child<QLineEdit>("ElEdit_PlaylistPrefix")->text(), QStringLiteral("Mine"));
    QCOMPARE(child<QLineEdit>("ElFolderNameEdit_SettingsPTFolder")->text(), target.path());
  }

 private:
  // A new window is built on each call. It waits to be exposed and active because the focus tests
  // only see focus changes in an active window.
  void openSettings() {
    window_.reset(new MainWindow(*app_, *prompter_));
    window_->start();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    auto* pages = child<QTabWidget>("ElPageControl_Main");
    // Selects the settings tab on the main page control.
    pages->setCurrentWidget(child<QWidget>("ElTabSheet_Settings"));
  }
  void openImportPage() {
    openSettings();
    // Index 0 is the import tab, the one whose texts pageTexts lists first.
    child<QTabWidget>("ElPageControl_SettingsContainer")->setCurrentIndex(0);
  }
  // Maps a data-row key to the in-memory value; any other key falls through to the last-played
  // value.
  bool importValue(const QString& key) const {
    const SettingsValues& v = app_->settings.values();
    if (key == QLatin1String("ImportRating")) return v.ImportRating;
    if (key == QLatin1String("ImportPlayCount")) return v.ImportPlayCount;
    if (key == QLatin1String("WriteUserDataToFiles")) return v.WriteUserDataToFiles;
    return v.ImportLastPlayed;
  }
  // Searches below the current window by object name, so it can only be used after openSettings.
  template <typename T>
  T* child(const char* name) const {
    return findNamedChild<T>(window_.get(), name);
  }

  // Owned here and destroyed in cleanup, in the reverse of the order in which init and
  // openSettings create them.
  std::unique_ptr<TestInstallation> install_;
  std::unique_ptr<ScriptedPrompter> prompter_;
  std::unique_ptr<AppContext> app_;
  std::unique_ptr<MainWindow> window_;
};

// QTEST_MAIN creates the QApplication that the window, the widgets and the simulated events need.
QTEST_MAIN(TestSettingsPages)
#include "tst_settingspages.moc"
