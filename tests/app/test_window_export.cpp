// File > Export tracks in the window: the selected stored rows, else all, and one summary.
#include <QAction>
#include <QMenu>
#include <QtTest>

#include "app/listview.h"
#include "tests/app/formfixture.h"

namespace fs = std::filesystem;

class TestWindowExport : public QObject {
  Q_OBJECT

  static std::vector<std::string> filesBelow(const fs::path& folder) {
    // Relative, generic and sorted paths let the test compare the results however the folders are
    // laid out or traversed.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file())
        files.push_back(entry.path().lexically_relative(folder).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  static QAction* exportAction(TMainForm& form) {
    // Finds the action by caption within the File menu; null when no caption contains Export.
    for (QAction* action : form.File1->actions()) {
      if (action->text().contains(QStringLiteral("Export"))) return action;
    }
    return nullptr;
  }

 private Q_SLOTS:
  void selectionElseAll() {
    FormFixture fx;
    fs::create_directories(fx.player() / "MUSIC");
    fs::copy_file(fixture("both_tags.mp3"), fx.player() / "MUSIC" / "TRACK001.MP3");
    fs::copy_file(fixture("cbr128.mp3"), fx.player() / "MUSIC" / "TRACK002.MP3");
    std::ofstream(fx.player() / "H2.PL", std::ios::binary) << "2\nTRACK001.MP3\nTRACK002.MP3\n";
    fx.writeSettings("[Drive]\r\nDrive=e\r\n");
    const fs::path out = fx.root() / "out";
    TMainFormEnv env = fx.env();
    // Asked for a folder, the picker answers with out; any other request gets an empty list.
    env.pickFiles = [&out](bool folder) {
      return folder ? QStringList{QString::fromStdString(out.string())} : QStringList{};
    };
    TMainForm form(env);
    form.show();
    QAction* action = exportAction(form);
    QVERIFY(action != nullptr);

    // Only the second row is selected, so one track is exported and its bytes match TRACK002.MP3.
    form.ListView1->topLevelItem(1)->setSelected(true);
    action->trigger();
    QCOMPARE(fx.messages.size(), std::size_t{1});
    QVERIFY2(fx.messages[0].startsWith(QStringLiteral("Exported 1 track and 0 playlists")),
             qPrintable(fx.messages[0]));
    const std::vector<std::string> one = filesBelow(out);
    QCOMPARE(one.size(), std::size_t{1});
    QCOMPARE(slurp(out / one[0]), slurp(fx.player() / "MUSIC" / "TRACK002.MP3"));

    // With nothing selected every stored track is exported.
    form.ListView1->clearSelection();
    action->trigger();
    QCOMPARE(fx.messages.size(), std::size_t{2});
    QVERIFY2(fx.messages[1].startsWith(QStringLiteral("Exported 2 tracks")),
             qPrintable(fx.messages[1]));
    // The first copy counts as exported: exporting again adds no second one beside it.
    QCOMPARE(filesBelow(out).size(), std::size_t{2});
  }
};

QTEST_MAIN(TestWindowExport)
#include "test_window_export.moc"
