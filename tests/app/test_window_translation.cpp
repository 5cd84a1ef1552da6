// The window in the user's language: the Japanese translation by locale, English otherwise,
// and Qt's own dialogs translated beside it.
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "app/translations.h"
#include "tests/app/formfixture.h"

class TestWindowTranslation : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Three rows: the English row expects translated() to be true and the German row expects false,
  // yet both expect the same English captions, so the flag and the captions are checked
  // separately.
  void captionsFollowTheLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("translated");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("tracks");
    // The English and German rows share this one array, so both compare against the same source
    // strings.
    const QString english[] = {QStringLiteral("&File"), QStringLiteral("&Write"),
                               QStringLiteral("ALL")};
    QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << true
                              << QStringLiteral("ファイル(&F)") << QStringLiteral("書き込み(&W)")
                              << QStringLiteral("すべて");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << true
                             << english[0] << english[1] << english[2];
    // No German translation: the source language shows, never a half-translated window.
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << false << english[0]
                            << english[1] << english[2];
  }

  void captionsFollowTheLocale() {
    QFETCH(QLocale, locale);
    QFETCH(bool, translated);
    QFETCH(QString, file);
    QFETCH(QString, write);
    QFETCH(QString, tracks);
    // The translation is constructed before FormFixture builds the form, so the form is created
    // with this locale's translation already in place, and it stays in place until the end of the
    // test.
    const TTranslations translations(locale);
    QCOMPARE(translations.translated(), translated);
    FormFixture fx;
    const auto form = fx.form();
    QCOMPARE(form->File1->title(), file);
    QCOMPARE(form->WriteButton->text(), write);
    QCOMPARE(form->GroupBox1->title(), tracks);
  }

  // As the program starts: no locale given, the desktop's (LANG, set in main below) decides.
  void theSystemLocaleChooses() {
    // No locale argument is given, so the result depends on main setting LANG=ja_JP.UTF-8 before
    // QApplication exists.
    const TTranslations translations;
    QVERIFY(translations.translated());
    FormFixture fx;
    const auto form = fx.form();
    QCOMPARE(form->File1->title(), QStringLiteral("ファイル(&F)"));
  }

  void englishReturnsWhenTheTranslationGoes() {
    {
      // Inside the block the Japanese text is returned; once `japanese` is destroyed at the
      // closing brace, the same call returns the source text again.
      const TTranslations japanese(QLocale(QLocale::Japanese, QLocale::Japan));
      QCOMPARE(QCoreApplication::translate("TMainForm", "&Quit"), QStringLiteral("終了(&Q)"));
    }
    QCOMPARE(QCoreApplication::translate("TMainForm", "&Quit"), QStringLiteral("&Quit"));
  }

  // Japanese has one plural form, so every count maps to the same pattern with %n replaced by the
  // number; for example, n=14 gives "選択した 14 トラック".
  void countsTakeThePluralForm() {
    const TTranslations japanese(QLocale(QLocale::Japanese, QLocale::Japan));
    for (const int n : {2, 14, 999})
      QCOMPARE(QCoreApplication::translate("TMainForm", "the %n selected tracks", nullptr, n),
               QStringLiteral("選択した %1 トラック").arg(n));
  }

  void standardDialogsSpeakJapanese() {
    // Qt's own catalogue is looked up under Qt's translations path; without qtbase_ja.qm the
    // Cancel caption would stay English, so the test is skipped rather than failed.
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                           QStringLiteral("/qtbase_ja.qm")))
      QSKIP("Qt's Japanese translation is not installed");
    const TTranslations japanese(QLocale(QLocale::Japanese, QLocale::Japan));
    // The button box is built while `japanese` is alive, so its standard Cancel text comes from
    // Qt's catalogue.
    const QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
  }
};

// A custom main is used instead of QTEST_MAIN because the environment must be set before
// QApplication reads it.
int main(int argc, char** argv) {
  // A Japanese desktop; read once, when the application starts.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) qunsetenv(name);
  // The variables cleared on the line above can override LANG when the system locale is chosen, so
  // LANG alone decides.
  qputenv("LANG", "ja_JP.UTF-8");
  QApplication app(argc, argv);
  TestWindowTranslation test;
  // This records the source path, so QFINDTESTDATA resolves relative to this file.
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "test_window_translation.moc"
