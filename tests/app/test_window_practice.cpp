// The practice player in the window (--demo, Edit > Reset practice player), File > Open folder
// as player, and the first run's hint.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QtTest>

#include <memory>

#include "app/mainunit.h"
#include "tests/app/formfixture.h"

namespace fs = std::filesystem;

class TestWindowPractice : public QObject {
  Q_OBJECT

  // A window whose drive table is the real one, in a configuration and data folder of the test's.
  struct Setup {
    FormFixture fx;
    QStringList picked;  // what the folder dialog answers
    std::unique_ptr<TMainForm> form;

    Setup() {
      qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((fx.root() / "config").string()));
      qputenv("XDG_DATA_HOME", QByteArray::fromStdString((fx.root() / "data").string()));
      form = newForm();
    }
    [[nodiscard]] std::unique_ptr<TMainForm> newForm() {
      TMainFormEnv env = fx.env();
      env.driveTable = [] { return ops::loadDriveTable(false); };
      env.pickFiles = [this](bool) { return picked; };
      return std::make_unique<TMainForm>(env);
    }
    [[nodiscard]] fs::path practice() const {
      return fx.root() / "data" / "trackdeck" / "practice-player";
    }
    [[nodiscard]] bool hintShown() const { return form->FirstRunLabel->isVisibleTo(form.get()); }
  };

  static bool holdsTitle(const TMainForm& form, const char* title) {
    for (const ops::Row& row : trackRows(form))
      if (row.texts[ops::kTitle] == title) return true;
    return false;
  }

 private Q_SLOTS:
  void demoOpensTheLoadedPracticePlayerAndResetMakesItAfresh();
  void openFolderAsPlayerAsksBeforeMakingALayout();
  void firstRunHintOffersTheThreeWaysOn();
};

void TestWindowPractice::demoOpensTheLoadedPracticePlayerAndResetMakesItAfresh() {
  Setup s;
  QVERIFY(!s.form->ResetPractice1->isEnabled());
  s.form->OpenPracticePlayer();
  QVERIFY2(s.fx.messages.empty(), qPrintable(s.fx.messages.empty() ? QString() : s.fx.messages[0]));
  QCOMPARE(s.form->LoadedDrive().root, s.practice());
  QCOMPARE(s.form->DriveComboBox1->currentText(), QStringLiteral("d: [PRACTICE]"));
  QVERIFY2(s.form->StatusLabel->text().startsWith(QStringLiteral("d: [PRACTICE] \u00b7 12 tracks")),
           qPrintable(s.form->StatusLabel->text()));
  QCOMPARE(trackRows(*s.form).size(), std::size_t{12});
  QVERIFY(holdsTitle(*s.form, "さくら色の風"));
  QVERIFY(holdsTitle(*s.form, "Café Crème"));
  QCOMPARE(s.form->PlayListListBox->count(), 2);
  QVERIFY(s.form->ResetPractice1->isEnabled());

  // A second --demo reuses it under the letter it got.
  const std::unique_ptr<TMainForm> again = s.newForm();
  again->OpenPracticePlayer();
  QCOMPARE(again->LoadedDrive().letter, 'd');
  QCOMPARE(trackRows(*again).size(), std::size_t{12});

  // Reset asks first; declined, nothing changes.
  const std::string index = slurp(s.practice() / "H2.PL");
  fs::remove(s.practice() / "MUSIC" / "TRACK001.MP3");
  s.fx.answer = false;
  s.form->ResetPractice1->trigger();
  QCOMPARE(s.fx.questions.size(), std::size_t{1});
  QVERIFY(!fs::exists(s.practice() / "MUSIC" / "TRACK001.MP3"));
  s.fx.answer = true;
  s.form->ResetPractice1->trigger();
  QVERIFY(fs::exists(s.practice() / "MUSIC" / "TRACK001.MP3"));
  QCOMPARE(slurp(s.practice() / "H2.PL"), index);
  QCOMPARE(trackRows(*s.form).size(), std::size_t{12});
}

void TestWindowPractice::openFolderAsPlayerAsksBeforeMakingALayout() {
  Setup s;
  const fs::path plain = s.fx.root() / "plain";
  fs::create_directories(plain);
  s.picked = {QString::fromStdString(plain.string())};
  s.fx.answer = false;
  s.form->OpenFolder1->trigger();
  QCOMPARE(s.fx.questions.size(), std::size_t{1});
  QVERIFY(s.fx.questions[0].contains(QStringLiteral("holds no player layout")));
  QVERIFY(!ops::holdsPlayerLayout(plain));
  QVERIFY(!s.form->LoadedDrive().valid());

  s.fx.answer = true;
  s.form->OpenFolder1->trigger();
  QCOMPARE(s.fx.questions.size(), std::size_t{2});
  QVERIFY(ops::holdsPlayerLayout(plain));
  QCOMPARE(s.form->LoadedDrive().root, plain);
  // Remembered in the drive table: the next window finds the letter.
  QCOMPARE(ops::letterOf(ops::loadDriveTable(false), plain), s.form->LoadedDrive().letter);
  QCOMPARE(s.form->DriveComboBox1->currentText(), QStringLiteral("d: [plain]"));

  // Unwritten changes are asked about first: Cancel keeps the lists, Discard goes on.
  const fs::path player = s.fx.player();
  fs::create_directories(player / "MUSIC");
  s.picked = {QString::fromStdString(player.string())};
  s.form->AddFiles({fixture("cbr128.mp3").string()});
  QCOMPARE(trackRows(*s.form).size(), std::size_t{1});
  s.fx.choice = 2;
  s.form->OpenFolder1->trigger();
  QCOMPARE(s.fx.questions.size(), std::size_t{3});
  QVERIFY(s.fx.questions[2].contains(QStringLiteral("not written")));
  QCOMPARE(s.form->LoadedDrive().root, plain);
  QCOMPARE(trackRows(*s.form).size(), std::size_t{1});
  // A player's folder is read without a question of its own, and keeps its letter when
  // opened again.
  s.fx.choice = 1;
  s.form->OpenFolder1->trigger();
  QCOMPARE(s.fx.questions.size(), std::size_t{4});
  QCOMPARE(s.form->LoadedDrive().letter, 'e');
  QVERIFY(trackRows(*s.form).empty());
  s.picked = {QString::fromStdString(plain.string())};
  s.form->OpenFolder1->trigger();
  QCOMPARE(s.form->LoadedDrive().letter, 'd');
}

void TestWindowPractice::firstRunHintOffersTheThreeWaysOn() {
  Setup s;
  s.form->show();
  QVERIFY(s.hintShown());
  for (QLabel* label : {s.form->FirstRunLabel, s.form->StatusLabel}) {
    for (const char* link : {"href=\"plug\"", "href=\"folder\"", "href=\"practice\""})
      QVERIFY2(label->text().contains(QLatin1String(link)), link);
  }
  // Open folder as player, the dialog cancelled: still nothing read.
  Q_EMIT s.form->FirstRunLabel->linkActivated(QStringLiteral("folder"));
  QVERIFY(s.hintShown());
  Q_EMIT s.form->StatusLabel->linkActivated(QStringLiteral("practice"));
  QCOMPARE(s.form->LoadedDrive().root, s.practice());
  QVERIFY(!s.hintShown());
  QVERIFY(!s.form->StatusLabel->text().contains(QLatin1String("href")));
}

QTEST_MAIN(TestWindowPractice)
#include "test_window_practice.moc"
