// The window: layout, settings at start and close, the device drive, the modes and the gauge.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include "app/cgauge.h"
#include "app/fontpicker.h"
#include "app/listview.h"
#include "device/subitems.h"
#include "filedrop/dropdst.h"
#include "ops/labels.h"
#include "ops/workspacestate.h"
#include "tests/app/formfixture.h"

namespace {

// A pending row of the track list for a host file, put there without reading the file.
void addPendingRow(TMainForm& form, const std::string& path) {
  tracks::TrackRow row;
  row.caption = path;
  // Marking the status sub-item with kPendingMarker flags the row as pending; the gauge tests rely
  // on such rows adding the caption file's size to the space in use.
  row.sub[device::kStatus] = device::kPendingMarker;
  // The row goes straight into the workspace's track rows and nothing here refreshes the gauge, so
  // each caller invokes UpdateCapacityGauge itself afterwards.
  ops::rowsOf(*form.Work, ops::List::Tracks).push_back(row);
}

}  // namespace

// Each slot builds its own FormFixture, so every test starts from a fresh settings file and drive
// state instead of sharing one form.
class TestMainForm : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void firstRunDefaults();
  void controlsAndMenus();
  void settingsRoundTripKeepsForeignKeys();
  void boldItalicFromSettings();
  void emptyDriveValueLoadsNoDrive();
  void malformedSettings();
  void unwritableSettingsKeepWindowOpen();
  void deviceDriveInBothModes();
  // gauge_data supplies the rows that QtTest feeds one at a time to gauge, which reads them with
  // QFETCH and QTEST.
  void gauge_data();
  void gauge();
  void gaugeNoDrive();
  void gaugeCountsOrdinaryPendingFilesOnly();
  void directWriteToggleWritesIndex();
  void fontPickerOffersSizes8To14AndNoEffects();
  void settingsLocation();
};

void TestMainForm::firstRunDefaults() {
  // No settings are written first, so the form comes up with its built-in defaults, and closing it
  // must then write those defaults out.
  FormFixture fx;
  auto form = fx.form();
  QCOMPARE(form->pos(), QPoint(100, 100));
  QVERIFY(!form->isMaximized());
  QCOMPARE(form->TitleViewEdit->text(), QStringLiteral("%1 - %4"));
  QVERIFY(!form->SelectGroupBox->isHidden());
  QVERIFY(!form->WriteButton->isHidden());
  QVERIFY(!form->CurrentDrive1->isChecked());
  QVERIFY(!form->DirectWrite1->isChecked());
  QVERIFY(form->ListSelect1->isChecked());
  QCOMPARE(form->ListView1->topLevelItemCount(), 0);
  QCOMPARE(form->PlayListListBox->count(), 0);
  // Nothing loaded: the gauge was never updated.
  QCOMPARE(form->CGauge1->Text(), QStringLiteral("100%"));
  QCOMPARE(form->CGauge1->ForeColor(), QColor(Qt::black));
  QCOMPARE(form->LabelQFont().family(), QString::fromStdString(ops::defaultLabelFace()));
  QVERIFY(!form->LabelQFont().bold());
  // FormClose is expected to succeed and save; the file read next is what it wrote.
  QVERIFY(form->FormClose());
  const std::string ini = fx.readSettings();
  // Each expected line carries CRLF and is found by substring, so key order and any other keys in
  // the file do not matter.
  for (const char* line :
       {"[Form]\r\n", "Top=100\r\n", "Left=100\r\n", "InitMax=0\r\n", "[Drive]\r\n",
        "CurrentDriveMode=0\r\n", "DirectWriteMode=0\r\n", "ListSelect=1\r\n", "Format=%1 - %4\r\n",
        "Bold=0\r\n", "StrikeOut=0\r\n"}) {
    QVERIFY2(ini.find(line) != std::string::npos, line);
  }
}

void TestMainForm::controlsAndMenus() {
  FormFixture fx;
  auto form = fx.form();
  QCOMPARE(form->windowTitle(), QStringLiteral("Trackdeck"));
  QCOMPARE(form->objectName(), QStringLiteral("MainForm"));
  QCOMPARE(form->size(), QSize(651, 445));
  QCOMPARE(form->GroupBox1->title(), QStringLiteral("ALL"));
  QCOMPARE(form->GroupBox2->title(), QStringLiteral("PlayList"));
  QCOMPARE(form->SelectGroupBox->title(), QStringLiteral("Select"));
  QCOMPARE(form->WriteButton->text(), QStringLiteral("&Write"));
  QCOMPARE(form->WritePlaylistButton->text(), QStringLiteral("Wr&ite"));
  QCOMPARE(form->ListView1->columnCount(), 5);
  QCOMPARE(form->ListView1->headerItem()->text(4), QStringLiteral("FileLength"));
  QCOMPARE(form->ListView2->columnCount(), 4);
  QCOMPARE(form->ListView1->selectionMode(), QAbstractItemView::ExtendedSelection);
  QVERIFY(form->ListView1->dragEnabled());
  // None of these row-moving or list-editing buttons is usable on a fresh form, while
  // WritePlaylistButton below is.
  for (QPushButton* b : {form->UpButton, form->DownButton, form->KillButton, form->NewListButton,
                         form->ReplaceListButton}) {
    QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
  }
  QVERIFY(form->WritePlaylistButton->isEnabled());
  QCOMPARE(form->UP1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Up));
  QCOMPARE(form->DOWN1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Down));
  QCOMPARE(form->Kill1->shortcut(), QKeySequence(Qt::Key_Delete));
  QCOMPARE(form->Play1->shortcut(), QKeySequence(Qt::Key_Return));
  QCOMPARE(form->Reflesh1->shortcut(), QKeySequence(Qt::Key_F5));
  QVERIFY(form->N1->isSeparator());
  QCOMPARE(form->Mode1->title(), QStringLiteral("&Mode"));
  QCOMPARE(form->SelectFont1->text(), QStringLiteral("Select&Font"));
  // Files dropped on the ALL group box reach the drop target through this hook, which is why the
  // box must accept drops.
  QCOMPARE(form->DropDst1->Hooked(), form->GroupBox1);
  QVERIFY(form->GroupBox1->acceptDrops());
}

void TestMainForm::settingsRoundTripKeepsForeignKeys() {
  // The input holds a comment line, an unknown Width key and an unknown [Other] section next to
  // the keys the form reads; closing must rewrite the form's keys yet keep all the foreign text.
  FormFixture fx;
  fx.writeSettings(
      "; kept\r\n[Form]\r\nTop=40\r\nLeft=30\r\nWidth=999\r\n[Drive]\r\nDrive=e\r\n"
      "[Mode]\r\nDirectWriteMode=1\r\n[View]\r\nListSelect=0\r\n[Label]\r\nFormat=%7. %4\r\n"
      "[Font]\r\nName=IPAPGothic\r\n[Other]\r\nKey=Value\r\n");
  {
    // The form lives in this block so it is gone before the file is read back and opened again.
    auto form = fx.form();
    // Left=30 and Top=40 map to x=30, y=40.
    QCOMPARE(form->pos(), QPoint(30, 40));
    QCOMPARE(form->DriveBoxDrive(), 'e');
    QVERIFY(form->DirectWrite1->isChecked());
    QVERIFY(form->WriteButton->isHidden());
    QVERIFY(!form->ListSelect1->isChecked());
    QVERIFY(form->SelectGroupBox->isHidden());
    QCOMPARE(form->TitleViewEdit->text(), QStringLiteral("%7. %4"));
    QCOMPARE(form->LabelQFont().family(), QStringLiteral("IPAPGothic"));
    // Editing the format before closing shows that the saved file takes the live value: Format=%7.
    // %4 must become Format=%4.
    form->TitleViewEdit->setText(QStringLiteral("%4"));
    QVERIFY(form->FormClose());
  }
  const std::string ini = fx.readSettings();
  for (const char* kept :
       {"; kept\r\n", "Width=999\r\n", "[Other]\r\nKey=Value\r\n", "Drive=e\r\n",
        "DirectWriteMode=1\r\n", "ListSelect=0\r\n", "Format=%4\r\n", "Name=IPAPGothic\r\n"}) {
    QVERIFY2(ini.find(kept) != std::string::npos, kept);
  }
  // A second form reads the rewritten file and picks up the edited format.
  auto again = fx.form();
  QCOMPARE(again->TitleViewEdit->text(), QStringLiteral("%4"));
}

void TestMainForm::boldItalicFromSettings() {
  FormFixture fx;
  // Bare LF line ends are read too, while the saved file uses CRLF and adds Underline=0 and
  // StrikeOut=0 though neither key was given.
  fx.writeSettings("[Font]\nBold=1\nItalic=1\n");
  auto form = fx.form();
  QVERIFY(form->LabelQFont().bold());
  QVERIFY(form->LabelQFont().italic());
  QVERIFY(form->FormClose());
  const std::string ini = fx.readSettings();
  for (const char* line : {"Bold=1\r\n", "Italic=1\r\n", "Underline=0\r\n", "StrikeOut=0\r\n"}) {
    QVERIFY2(ini.find(line) != std::string::npos, line);
  }
}

void TestMainForm::emptyDriveValueLoadsNoDrive() {
  // An empty Drive= value means no drive at all: GetDeviceDrive gives the NUL character and the
  // gauge shows the no-drive state of red, 0% and a disabled Write button.
  FormFixture fx;
  fx.writeSettings("[Drive]\r\nDrive=\r\n");
  auto form = fx.form();
  QCOMPARE(form->GetDeviceDrive(), '\0');
  QCOMPARE(form->CGauge1->BackColor(), QColor(Qt::red));
  QCOMPARE(form->CGauge1->Text(), QStringLiteral("0%"));
  QVERIFY(!form->WriteButton->isEnabled());
}

void TestMainForm::malformedSettings() {
  FormFixture fx;
  // The file mixes a stray line, an unclosed section header, a non-numeric Top and non-text bytes;
  // the form falls back to its default position yet still takes Drive=q from the one well-formed
  // section.
  fx.writeSettings("garbage\n[Form\nTop=abc\n[Drive]\nDrive=q\n\xff\xfe\n");
  auto form = fx.form();  // an unmapped letter: nothing opens, nothing crashes
  QCOMPARE(form->pos(), QPoint(100, 100));
  QCOMPARE(form->GetDeviceDrive(), 'q');
  QCOMPARE(form->ListView1->topLevelItemCount(), 0);
  QCOMPARE(form->CGauge1->BackColor(), QColor(Qt::red));
}

void TestMainForm::unwritableSettingsKeepWindowOpen() {
  FormFixture fx;
  TMainFormEnv env = fx.env();
  // The settings path lies under an ordinary file, so the folder it needs cannot be created and
  // saving must fail.
  env.settingsPath = fx.root() / "file-not-folder" / "trackdeck.INI";
  std::ofstream(fx.root() / "file-not-folder") << "x";
  TMainForm form(env);
  form.show();
  // A failed save vetoes the close: the window stays up and exactly one message names the
  // unwritable path.
  QVERIFY(!form.close());
  QVERIFY(form.isVisible());
  QCOMPARE(fx.messages.size(), std::size_t{1});
  QVERIFY(fx.messages[0].endsWith(QStringLiteral(" cannot be written.")));
  QVERIFY(fx.messages[0].contains(QStringLiteral("file-not-folder")));
}

void TestMainForm::deviceDriveInBothModes() {
  FormFixture fx;
  fx.writeSettings("[Drive]\r\nDrive=E\r\nCurrentDriveMode=1\r\n");
  auto form = fx.form();
  // The first load read the stored drive although the mode is on.
  QCOMPARE(form->DriveBoxDrive(), 'e');
  QVERIFY(form->CurrentDrive1->isChecked());
  QVERIFY(!form->DriveComboBox1->isHidden());
  // From now on the mode holds: the executable lives on d:.
  QCOMPARE(form->GetDeviceDrive(), 'd');
  // Turning the mode off shows the drive box and reverts to the stored drive e; turning it on
  // again hides the box.
  form->CurrentDrive1->trigger();  // off again
  QVERIFY(!form->DriveComboBox1->isHidden());
  QCOMPARE(form->GetDeviceDrive(), 'e');
  form->CurrentDrive1->trigger();
  QVERIFY(form->DriveComboBox1->isHidden());
}

// The nothing-pending row shows the drive at 40,000,000 of 100,000,000 bytes; pending bytes add to
// that, so 40,000,000 + 50,000,000 = 90,000,000 gives 90%.
void TestMainForm::gauge_data() {
  QTest::addColumn<qint64>("pending");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QColor>("fore");
  QTest::addColumn<bool>("writeEnabled");
  QTest::addColumn<qint64>("progress");
  QTest::newRow("nothing pending")
      << qint64(0) << QStringLiteral("40%") << QColor(Qt::black) << true << qint64(40'000'000);
  QTest::newRow("50 MB pending") << qint64(50'000'000) << QStringLiteral("90%") << QColor(Qt::black)
                                 << true << qint64(90'000'000);
  // Full shows in red; whether the tracks fit is the write's to judge.
  QTest::newRow("fills exactly") << qint64(60'000'000) << QStringLiteral("100%") << QColor(Qt::red)
                                 << true << qint64(100'000'000);
  // 40,000,000 + 70,000,000 would pass the maximum, so the progress is held at 100,000,000 and the
  // text stays at 100%.
  QTest::newRow("overflows") << qint64(70'000'000) << QStringLiteral("100%") << QColor(Qt::red)
                             << true << qint64(100'000'000);
}

void TestMainForm::gauge() {
  QFETCH(qint64, pending);
  FormFixture fx;
  fx.writeSettings("[Drive]\r\nDrive=e\r\n");
  auto form = fx.form();
  if (pending > 0) {
    // A sparse file stands for the pending track: only its size counts.
    const auto source = fx.root() / "pending.mp3";
    std::ofstream(source).close();
    // Resizing the just-created empty file gives it exactly pending bytes without writing them.
    std::filesystem::resize_file(source, static_cast<std::uintmax_t>(pending));
    addPendingRow(*form, source.string());
  }
  // addPendingRow does not touch the gauge, so it is refreshed here by hand.
  form->UpdateCapacityGauge();
  QTEST(form->CGauge1->Text(), "text");
  QTEST(form->CGauge1->ForeColor(), "fore");
  // A white background means the drive answered; red is kept for the no-drive state.
  QCOMPARE(form->CGauge1->BackColor(), QColor(Qt::white));
  QTEST(form->WriteButton->isEnabled(), "writeEnabled");
  QTEST(qint64(form->CGauge1->Progress()), "progress");
  QCOMPARE(form->CGauge1->MaxValue(), std::int64_t{100'000'000});
}

void TestMainForm::gaugeNoDrive() {
  FormFixture fx;
  fx.writeSettings("[Drive]\r\nDrive=e\r\n");
  auto form = fx.form();
  // A space answer of -1 for both figures stands for a drive that no longer reports; the refresh
  // turns the gauge red at 0% and disables Write.
  fx.space = {-1, -1};  // the medium was pulled
  form->UpdateCapacityGauge();
  QCOMPARE(form->CGauge1->BackColor(), QColor(Qt::red));
  QCOMPARE(form->CGauge1->Text(), QStringLiteral("0%"));
  QVERIFY(!form->WriteButton->isEnabled());
}

void TestMainForm::gaugeCountsOrdinaryPendingFilesOnly() {
  FormFixture fx;
  fx.writeSettings("[Drive]\r\nDrive=e\r\n");
  auto form = fx.form();
  // A 50 MB file whose name starts with a dot and a path that does not exist are both added as
  // pending rows; the gauge still reads 40%, as with nothing pending, so neither adds any bytes.
  const auto hidden = fx.root() / ".hidden.mp3";
  std::ofstream(hidden).close();
  std::filesystem::resize_file(hidden, 50'000'000);
  for (const std::string& caption : {hidden.string(), (fx.root() / "gone.mp3").string()})
    addPendingRow(*form, caption);
  form->UpdateCapacityGauge();
  QCOMPARE(form->CGauge1->Text(), QStringLiteral("40%"));
}

void TestMainForm::directWriteToggleWritesIndex() {
  FormFixture fx;
  fx.writeSettings("[Drive]\r\nDrive=e\r\n");
  auto form = fx.form();
  // Switching direct write on hides WriteButton and prepares the player: it creates INFO, MUSIC
  // and PLAYLIST and writes an H2.PL whose only line is the track count 0.
  form->DirectWrite1->trigger();
  QVERIFY(form->WriteButton->isHidden());
  for (const char* folder : {"INFO", "MUSIC", "PLAYLIST"}) {
    QVERIFY2(std::filesystem::is_directory(fx.player() / folder), folder);
  }
  std::ifstream in(fx.player() / "H2.PL", std::ios::binary);
  std::string index((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QCOMPARE(index, std::string("0\n"));
}

void TestMainForm::fontPickerOffersSizes8To14AndNoEffects() {
  FormFixture fx;
  auto form = fx.form();
  QStringList sizes;
  int checkBoxes = 0;
  // Queued before the menu action so it runs from the event loop once the dialog is up; it records
  // the dialog's choices, ticks Bold and accepts, letting trigger return.
  QTimer::singleShot(0, form.get(), [&] {
    auto* dialog = form->FontDialog1;
    for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
      // The font family box is a QComboBox too, so it is skipped to collect the size entries
      // alone.
      if (qobject_cast<QFontComboBox*>(box) != nullptr) continue;
      for (int i = 0; i < box->count(); ++i) sizes.append(box->itemText(i));
    }
    const QList<QCheckBox*> checks = dialog->findChildren<QCheckBox*>();
    checkBoxes = static_cast<int>(checks.size());
    for (QCheckBox* check : checks) {
      // Bold is found by its caption, mnemonic included; accepting with it ticked must make the
      // label font bold.
      if (check->text() == QStringLiteral("&Bold")) check->setChecked(true);
    }
    dialog->accept();
  });
  form->SelectFont1->trigger();
  QCOMPARE(sizes, QStringList({QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"),
                               QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"),
                               QStringLiteral("14")}));
  QCOMPARE(checkBoxes, 2);  // bold and italic: no underline, strike-out or colour
  QVERIFY(form->LabelQFont().bold());
  // Both the QFont view and the stored LabelFont must carry the bold flag.
  QVERIFY(form->LabelFont().bold);
}

void TestMainForm::settingsLocation() {
  FormFixture fx;
  // Points the per-user config folder into the test root so the fallback path is predictable.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((fx.root() / "config").string()));
  // Beside the executable when its folder can be written.
  QCOMPARE(TMainForm::DefaultSettingsPath(fx.root() / "bin" / "trackdeck"),
           fx.root() / "bin" / "trackdeck.INI");
  // An installed program's folder cannot be written (not even by root here).
  QCOMPARE(TMainForm::DefaultSettingsPath("/proc/trackdeck-none/trackdeck"),
           fx.root() / "config" / "trackdeck" / "trackdeck.INI");
  // Restores the environment for the tests that follow in this process.
  qunsetenv("XDG_CONFIG_HOME");
}

QTEST_MAIN(TestMainForm)
#include "test_mainform.moc"
