// The window's boxes and dialogs as the user meets them: they fit the screen, Esc and Enter
// do what the user expects, and they say what a command will act on.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app/backgroundwork.h"
#include "app/cgauge.h"
#include "app/listview.h"
#include "tests/app/formfixture.h"

namespace fs = std::filesystem;

namespace {

// A player of count stored tracks (one small file linked under every name) and no labels.
void makePlayer(const FormFixture& fx, int count) {
  // Every TRACKnnn.MP3 is a hard link to one copy, so 999 tracks cost the space of a single file;
  // H2.PL begins with the count and then lists each name.
  fs::create_directories(fx.player() / "MUSIC");
  const fs::path audio = fx.root() / "audio.mp3";
  fs::copy_file(fixture("cbr128.mp3"), audio);
  std::string index = std::to_string(count) + "\n";
  for (int i = 1; i <= count; ++i) {
    char name[16];
    // %03d pads to three digits, giving TRACK001.MP3 up to TRACK999.MP3.
    std::snprintf(name, sizeof name, "TRACK%03d.MP3", i);
    fs::create_hard_link(audio, fx.player() / "MUSIC" / name);
    index += std::string(name) + "\n";
  }
  std::ofstream(fx.player() / "H2.PL", std::ios::binary) << index;
  fx.writeSettings("[Drive]\r\nDrive=e\r\n");
}

// The first modal dialog of type T to come up is handed to act, which must close it.
template <class T>
void whenModal(std::function<void(T*)> act) {
  // The dialog comes up inside a later blocking call, so a 20 ms timer polls for the active modal
  // widget; it stops and deletes itself on the first match so act runs once.
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    timer->stop();
    timer->deleteLater();
    act(dialog);
  });
  timer->start();
}

// Returns null when no button has exactly that caption.
QAbstractButton* buttonCaptioned(QMessageBox* box, const QString& caption) {
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == caption) return button;
  }
  return nullptr;
}

}  // namespace

class TestWindowDialogs : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void checkDriveWithManyProblemsFitsAndRepairs() {
    FormFixture fx;
    // 999 stored tracks with no labels give the check a long list of problems to report.
    makePlayer(fx, 999);
    TMainFormEnv env = fx.env();
    // With ask and confirm cleared the form shows its own message box, which whenModal catches.
    env.ask = nullptr;
    env.confirm = nullptr;
    TMainForm form(env);
    form.resize(1024, 600);
    form.show();
    QCOMPARE(form.ListView1->topLevelItemCount(), 999);

    // The box must fit the available screen, capped at the window's 1024x600.
    const QSize screen =
        QGuiApplication::primaryScreen()->availableGeometry().size().boundedTo(QSize(1024, 600));
    QSize boxSize;
    bool buttonShown = false;
    bool questionShown = false;
    bool listed = false;
    whenModal<QMessageBox>([&](QMessageBox* box) {
      boxSize = box->frameGeometry().size();
      QAbstractButton* repair = buttonCaptioned(box, QStringLiteral("Repair"));
      // The Repair button counts as shown only when it is visible and lies fully inside the box's
      // rect.
      buttonShown = repair != nullptr && repair->isVisible() &&
                    box->rect().contains(QRect(repair->mapTo(box, QPoint()), repair->size()));
      questionShown = box->text().endsWith(QStringLiteral("Repair the drive now?"));
      listed = box->detailedText().contains(QStringLiteral("TRACK999.MP3"));
      if (repair != nullptr)
        repair->click();
      else
        box->reject();
    });
    // trigger returns once the box is closed; choosing Repair must then have created the INFO
    // labels for the first and last track.
    form.CheckDrive1->trigger();

    QVERIFY2(boxSize.width() <= screen.width() && boxSize.height() <= screen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(boxSize.width()).arg(boxSize.height())));
    QVERIFY(buttonShown);
    QVERIFY(questionShown);
    QVERIFY(listed);
    for (const char* label : {"TRACK001.MP3", "TRACK999.MP3"})
      QVERIFY2(fs::exists(fx.player() / "INFO" / label), label);
  }

  void successUsesTheInformationIcon() {
    FormFixture fx;
    fx.emptyPlayerOnE();
    TMainFormEnv env = fx.env();
    // Clearing showMessage sends the report to a real QMessageBox so its icon can be read.
    env.showMessage = nullptr;
    TMainForm form(env);
    form.show();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString said;
    whenModal<QMessageBox>([&](QMessageBox* box) {
      icon = box->icon();
      said = box->text();
      box->accept();
    });
    form.CheckDrive1->trigger();
    QCOMPARE(said, QStringLiteral("The drive is consistent."));
    QCOMPARE(icon, QMessageBox::Information);
  }

  void unwrittenQuestionCancelsOnEscAndClose_data() {
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("Esc") << true;
    QTest::newRow("title-bar close") << false;
  }

  void unwrittenQuestionCancelsOnEscAndClose() {
    QFETCH(bool, byEsc);
    FormFixture fx;
    // One stored track plus one pending gives two rows, and the pending one makes the refresh ask
    // about unwritten work.
    makePlayer(fx, 1);
    TMainFormEnv env = fx.env();
    env.ask = nullptr;
    TMainForm form(env);
    form.show();
    form.AddPendingTrack(fixture("vbr_xing.mp3").string());
    QString asked;
    whenModal<QMessageBox>([&](QMessageBox* box) {
      asked = box->text();
      if (byEsc)
        QTest::keyClick(box, Qt::Key_Escape);
      else
        box->close();
    });
    form.Reflesh1->trigger();
    QVERIFY(asked.contains(QStringLiteral("not written")));
    // Neither discarded nor written: the pending row is still there, the drive untouched.
    QCOMPARE(form.ListView1->topLevelItemCount(), 2);
    QVERIFY(ops::hasUnwrittenChanges(*form.Work));
    QVERIFY(!fs::exists(fx.player() / "MUSIC" / "TRACK002.MP3"));
  }

  void f5WhileAskingAsksOnce() {
    FormFixture fx;
    makePlayer(fx, 1);
    TMainFormEnv env = fx.env();
    TMainForm* shown = nullptr;
    int asked = 0;
    // The first question re-enters Reflesh1Click, and asked staying at 1 shows the nested refresh
    // does not ask again; each call answers with the last button offered.
    env.ask = [&](const QString&, const QStringList& buttons, bool*) {
      if (++asked == 1) shown->Reflesh1Click();
      return static_cast<int>(buttons.size()) - 1;
    };
    TMainForm form(env);
    shown = &form;
    form.show();
    form.AddPendingTrack(fixture("vbr_xing.mp3").string());
    form.Reflesh1Click();
    QCOMPARE(asked, 1);
    // Two rows afterwards show that this answer left the pending track in place.
    QCOMPARE(form.ListView1->topLevelItemCount(), 2);
  }

  void progressDialogIgnoresEnterAndKeepsItsWidth() {
    QWidget owner;
    owner.show();
    std::atomic<bool> cancelled{false};
    std::atomic<bool> longText{false};
    bool cancelledByEnter = true;
    int widthBefore = 0;
    int widthAfter = -1;
    whenModal<QProgressDialog>([&](QProgressDialog* dialog) {
      // Width is taken before the label text grows long and again 150 ms later; Return and Enter
      // follow, and only the final Esc may cancel.
      widthBefore = dialog->width();
      longText = true;
      QTest::qWait(150);
      widthAfter = dialog->width();
      QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
      QTest::keyClick(dialog->windowHandle(), Qt::Key_Enter);
      QTest::qWait(100);
      cancelledByEnter = cancelled;
      QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    });
    // The deadline ends the work after 20 seconds should the dialog never be cancelled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const QString failure =
        RunInBackground(&owner, QStringLiteral("Working"), [&](TWorkProgress& p) {
          const QString longName = QStringLiteral("a very long file name ").repeated(20);
          int done = 0;
          while (std::chrono::steady_clock::now() < deadline) {
            // The dialog shows once the work is seen to move.
            done = std::min(done + 1, 999);
            // Report returns false once the user cancels; done is capped at 999 of 1000 so the
            // work never finishes on its own.
            if (!p.Report(done, 1000, longText ? longName : QStringLiteral("Track 1 of 3"))) {
              cancelled = true;
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        });
    QVERIFY(failure.isEmpty());
    QVERIFY(!cancelledByEnter);
    QVERIFY(cancelled);  // by Esc, before the deadline
    QVERIFY(widthBefore > 0);
    QCOMPARE(widthAfter, widthBefore);
  }

  void exportSaysWhatItExports_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("clickEmptySpace");
    QTest::addColumn<QString>("caption");
    QTest::newRow("none") << QList<int>{} << false << QStringLiteral("Export all 3 tracks to");
    QTest::newRow("one") << QList<int>{1} << false
                         << QStringLiteral("Export the 1 selected track to");
    QTest::newRow("two") << QList<int>{0, 2} << false
                         << QStringLiteral("Export the 2 selected tracks to");
    QTest::newRow("cleared by a click below the rows")
        << QList<int>{1} << true << QStringLiteral("Export all 3 tracks to");
  }

  void exportSaysWhatItExports() {
    QFETCH(QList<int>, selected);
    QFETCH(bool, clickEmptySpace);
    QFETCH(QString, caption);
    FormFixture fx;
    makePlayer(fx, 3);
    TMainForm form(fx.env());
    form.resize(800, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int row : selected) form.ListView1->topLevelItem(row)->setSelected(true);
    if (clickEmptySpace) {
      QWidget* viewport = form.ListView1->viewport();
      // A click 5 pixels above the viewport's bottom edge lands below the three rows and must
      // clear the selection.
      QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, viewport->height() - 5));
    }
    QString title;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
      title = dialog->windowTitle();
      dialog->reject();
    });
    form.ExportTracks1->trigger();
    QCOMPARE(title, caption);
  }

  // The window's plain white and black are drawn in the palette's colours; red stays red.
  void gaugeFollowsADarkPalette() {
    TCGauge gauge;
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(220, 220, 220));
    gauge.setPalette(dark);
    gauge.resize(200, 20);
    // The caption is one space; with progress 50 of 100 on a 200-pixel gauge, x=40 lies in the
    // filled half drawn in the Text colour and x=160 in the empty half drawn in the Base colour.
    gauge.SetCaption(QStringLiteral(" "));
    gauge.SetMaxValue(100);
    gauge.SetProgress(50);
    const auto pixels = [&gauge] {
      const QImage image = gauge.grab().toImage();
      return std::pair{image.pixelColor(40, 10), image.pixelColor(160, 10)};
    };
    QCOMPARE(pixels(), (std::pair{QColor(220, 220, 220), QColor(30, 30, 30)}));
    // A red back colour is drawn as red, not mapped to the palette.
    gauge.SetBackColor(Qt::red);
    QCOMPARE(pixels().second, QColor(Qt::red));
  }

  void statusCountFollowsTheFilter() {
    FormFixture fx;
    makePlayer(fx, 3);
    const auto form = fx.form();
    form->show();
    QVERIFY(form->StatusLabel->text().contains(QStringLiteral("3 tracks")));
    // Filtering on TRACK002 leaves one of three rows, and the status label follows at once.
    form->FilterEdit->setText(QStringLiteral("TRACK002"));
    QVERIFY2(form->StatusLabel->text().contains(QStringLiteral("1 of 3 tracks shown")),
             qPrintable(form->StatusLabel->text()));
  }
};

QTEST_MAIN(TestWindowDialogs)
#include "test_window_dialogs.moc"
