// Editing the lists in the window: sorting by a header click, dragging rows into place, Undo and
// Redo of what is not written, and columns that use the width.
#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/listview.h"
#include "tests/app/formfixture.h"

namespace fs = std::filesystem;

class TestWindowListEdit : public QObject {
  Q_OBJECT

  // A window on drive e:, shown, with three recordings on the PC named c, a and b.
  struct Setup {
    FormFixture fx;
    std::unique_ptr<TMainForm> form;
    std::map<std::string, fs::path> pc;

    Setup() {
      fx.realSpace = true;
      fx.writeSettings("[Drive]\r\nDrive=e\r\n");
      const std::pair<const char*, const char*> files[] = {
          {"c", "both_tags.mp3"}, {"a", "abr96.mp3"}, {"b", "vbr_xing.mp3"}};
      for (const auto& [name, source] : files) {
        pc[name] = fx.root() / (std::string(name) + ".mp3");
        fs::copy_file(fixture(source), pc[name]);
      }
      form = fx.form();
      form->show();
    }

    void dropAll() { QVERIFY(dropFiles(form->GroupBox1, {pc["c"], pc["a"], pc["b"]})); }

    void clickHeader(int column) {
      QHeaderView* header = form->ListView1->header();
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
    }

    void select(TListView* view, const std::vector<int>& rows) {
      view->clearSelection();
      for (const int row : rows) view->topLevelItem(row)->setSelected(true);
    }
  };

  static QString order(const TListView* view) {
    QStringList out;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
      out.append(QFileInfo(view->topLevelItem(i)->text(0)).completeBaseName());
    return out.join(QLatin1Char(' '));
  }

 private Q_SLOTS:
  void headerClickSortsAndTheWriteFollows() {
    Setup s;
    s.dropAll();
    QCOMPARE(order(s.form->ListView1), QStringLiteral("c a b"));
    QHeaderView* header = s.form->ListView1->header();
    s.clickHeader(0);
    QCOMPARE(order(s.form->ListView1), QStringLiteral("a b c"));
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    s.clickHeader(0);
    QCOMPARE(order(s.form->ListView1), QStringLiteral("c b a"));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    s.clickHeader(4);  // the length: no order of its own, the arrow stays
    QCOMPARE(order(s.form->ListView1), QStringLiteral("c b a"));
    QCOMPARE(header->sortIndicatorSection(), 0);

    s.form->WriteButton->click();
    QVERIFY(s.fx.messages.empty());
    QCOMPARE(slurp(s.fx.player() / "MUSIC" / "TRACK001.MP3"), slurp(s.pc["c"]));
    // Edit > Sort by shows its arrow too; a row dragged elsewhere leaves no sorted order.
    s.form->SortTracks(ops::SortBy::Artist, ops::SortOrder::Ascending);
    QCOMPARE(header->sortIndicatorSection(), 2);
    s.select(s.form->ListView1, {0});
    s.form->ListView1->OnMoveDrop(3);
    QVERIFY(!header->isSortIndicatorShown());
    QCOMPARE(slurp(s.fx.player() / "MUSIC" / "TRACK003.MP3"), slurp(s.pc["a"]));
  }

  void dragReordersEitherList() {
    Setup s;
    s.dropAll();
    TListView* tracks = s.form->ListView1;
    s.select(tracks, {2});
    // A drop on the upper half of the first row puts the rows before it, on the lower half after.
    const QRect first = tracks->visualItemRect(tracks->topLevelItem(0));
    QCOMPARE(tracks->DropRow(first.topLeft() + QPoint(2, 1)), 0);
    QCOMPARE(tracks->DropRow(first.bottomLeft() + QPoint(2, -1)), 1);
    QCOMPARE(tracks->DropRow(QPoint(2, tracks->viewport()->height() - 2)), 3);
    QVERIFY(tracks->OnMoveDrop);
    tracks->OnMoveDrop(tracks->DropRow(first.topLeft() + QPoint(2, 1)));
    QCOMPARE(order(tracks), QStringLiteral("b c a"));

    // The playlist view: its entries in another order, written as shown.
    s.form->WriteButton->click();
    s.form->ListNameEdit->setText(QStringLiteral("P"));
    s.form->NewListButton->click();
    s.form->PlayListListBox->setCurrentRow(0);
    s.select(tracks, {0, 1, 2});
    s.form->ListView2DragDrop(s.form->ListView2, tracks, 5, 5);
    QCOMPARE(order(s.form->ListView2), QStringLiteral("TRACK001 TRACK002 TRACK003"));
    s.select(s.form->ListView2, {0});
    s.form->ListView2->OnMoveDrop(3);
    QCOMPARE(order(s.form->ListView2), QStringLiteral("TRACK002 TRACK003 TRACK001"));
    s.form->WritePlaylistButton->click();
    QCOMPARE(slurp(s.fx.player() / "PLAYLIST" / "LIST001.PL"),
             std::string("3\nTRACK002.MP3\nTRACK003.MP3\nTRACK001.MP3\n"));
  }

  void undoAndRedoWhatIsNotWritten() {
    Setup s;
    QAction* undo = s.form->Undo1;
    QAction* redo = s.form->Redo1;
    QVERIFY(undo->text().contains(QStringLiteral("unwritten changes only")));
    QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    QVERIFY(!undo->isEnabled());

    s.dropAll();  // an add
    undo->trigger();
    QCOMPARE(order(s.form->ListView1), QString());
    QVERIFY(redo->isEnabled());
    redo->trigger();
    QCOMPARE(order(s.form->ListView1), QStringLiteral("c a b"));

    s.clickHeader(0);  // a sort
    QCOMPARE(order(s.form->ListView1), QStringLiteral("a b c"));
    undo->trigger();
    QCOMPARE(order(s.form->ListView1), QStringLiteral("c a b"));
    redo->trigger();
    QCOMPARE(order(s.form->ListView1), QStringLiteral("a b c"));

    // What is written stays written.
    s.form->WriteButton->click();
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());

    // A playlist change.
    s.form->ListNameEdit->setText(QStringLiteral("P"));
    s.form->NewListButton->click();
    s.form->PlayListListBox->setCurrentRow(0);
    s.select(s.form->ListView1, {1});
    s.form->ListView2DragDrop(s.form->ListView2, s.form->ListView1, 5, 5);
    QCOMPARE(order(s.form->ListView2), QStringLiteral("TRACK002"));
    undo->trigger();
    QCOMPARE(order(s.form->ListView2), QString());
    QVERIFY(!undo->isEnabled());
    redo->trigger();
    QCOMPARE(order(s.form->ListView2), QStringLiteral("TRACK002"));
    QVERIFY(s.form->windowTitle().startsWith(QLatin1Char('*')));

    // A reload drops the steps.
    s.form->WritePlaylistButton->click();
    undo->trigger();
    QCOMPARE(order(s.form->ListView2), QStringLiteral("TRACK002"));
    s.clickHeader(0);
    QVERIFY(undo->isEnabled());
    s.fx.choice = 1;  // Discard
    s.form->Reflesh1->trigger();
    QVERIFY(!undo->isEnabled());
    QVERIFY2(!s.form->ListView1->header()->isSortIndicatorShown(), "the drive's order is shown");
  }

  void columnsUseTheWidth() {
    TListView view;
    view.setHeaderLabels(
        {QStringLiteral("FileName"), QStringLiteral("Title"), QStringLiteral("Artist")});
    view.SetStretchColumn(1);
    view.resize(700, 200);
    view.show();
    ops::Row row;
    row.caption = "TRACK001.MP3";
    row.texts[ops::kTitle] = "A title";
    row.texts[ops::kArtist] = "An artist whose name is far longer than the room";
    view.ShowRows({row}, false);
    // The title takes the room the others leave, and keeps its text whole when they leave none.
    const auto othersAndTitle = [&view] {
      return view.columnWidth(0) + view.columnWidth(1) + view.columnWidth(2);
    };
    QCOMPARE(othersAndTitle(), view.viewport()->width());
    view.resize(120, 200);
    QVERIFY(view.columnWidth(1) >= view.fontMetrics().horizontalAdvance(QStringLiteral("A title")));
    view.resize(900, 200);
    QCOMPARE(othersAndTitle(), view.viewport()->width());
    // Fitted once to the texts: the file name shows whole.
    const QModelIndex name = view.model()->index(0, 0);
    QVERIFY(view.CellToolTip(name).isEmpty());
    QVERIFY(view.columnWidth(0) >=
            view.fontMetrics().horizontalAdvance(QStringLiteral("TRACK001.MP3")));
    // The width is the user's from then on; a cut text shows whole as the tooltip.
    view.setColumnWidth(2, 30);
    view.ShowRows({row}, false);
    QCOMPARE(view.columnWidth(2), 30);
    QCOMPARE(view.CellToolTip(view.model()->index(0, 2)),
             QString::fromStdString(row.texts[ops::kArtist]));
  }
};

QTEST_MAIN(TestWindowListEdit)
#include "test_window_listedit.moc"
