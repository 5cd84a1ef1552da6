// The track list's rows: a list shown again over other rows shows what a list filled afresh shows.
#include <QFileInfo>
#include <QtTest>

#include <set>
#include <string>
#include <vector>

#include "app/listview.h"
#include "device/subitems.h"
#include "ops/workspacestate.h"

namespace {

// A row as a reload (stored) or a drop (pending) makes it.
tracks::TrackRow makeRow(const char* caption, const char* status, const char* title,
                         bool selected) {
  // Only the caption and the selection come from the arguments; the sub-items start empty, and the
  // status and title are set next.
  tracks::TrackRow row{caption, {}, 0, selected};
  row.sub[device::kStatus] = status;
  row.sub[device::kTitle] = title;
  return row;
}

tracks::TrackRow stored(const char* name, const char* title, bool selected = false) {
  // Stored rows carry the stored marker and a track name as their caption.
  return makeRow(name, device::kStoredMarker, title, selected);
}

tracks::TrackRow pending(const char* path, bool selected = false) {
  // A pending row's caption is a path on the PC and its title is empty. expected shows the file
  // name from that path and puts the full path in the tooltip.
  return makeRow(path, device::kPendingMarker, "", selected);
}

tracks::TrackRow spelled(const char* name, const char* cp932, const char* utf8,
                         bool selected = false) {
  // sub keeps the title given as cp932, and sub.unicode keeps the utf8 one. expected reads the
  // title through device::shownText, so the view must show whichever of the two that function
  // picks.
  tracks::TrackRow row = stored(name, cp932, selected);
  row.sub.unicode[device::kTitle] = utf8;
  return row;
}

using Hidden = std::set<std::string>;  // captions the filter refuses

// before is shown first, then after is shown over it, and the result must equal after shown in an
// empty view. The two hidden sets hold the captions the filter refuses at each step.
struct Case {
  const char* name;
  tracks::Rows before;
  Hidden hiddenBefore;
  tracks::Rows after;
  Hidden hiddenAfter;
};

const std::vector<Case>& cases() {
  // Each case is one change between two showings. The cases cover the same rows again, rows
  // reordered and retitled, a pending row written, a stored row replaced by a pending one, fewer
  // rows, more rows, the filter hiding rows, rows no longer hidden, and an emptied list.
  static const std::vector<Case> table = {
      {"reload of the same rows",
       {stored("TRACK001.MP3", "A", true), stored("TRACK002.MP3", "B"),
        stored("TRACK003.MP3", "C")},
       {},
       {stored("TRACK001.MP3", "A"), stored("TRACK002.MP3", "B", true),
        stored("TRACK003.MP3", "C")},
       {}},
      {"texts change in place, two runs selected",
       {stored("TRACK001.MP3", "A"), stored("TRACK002.MP3", "B"), stored("TRACK003.MP3", "C")},
       {},
       {spelled("TRACK003.MP3", "Caf?", "Caf\xc3\xa9", true),
        stored("TRACK001.MP3", "\x93\xfa\x96\x7b"), stored("TRACK002.MP3", "B", true)},
       {}},
      {"pending row written",
       {stored("TRACK001.MP3", "A"), pending("/pc/a song.mp3", true)},
       {},
       {stored("TRACK001.MP3", "A"), stored("TRACK002.MP3", "S", true)},
       {}},
      {"stored row replaced by a pending one",
       {stored("TRACK001.MP3", "A"), stored("TRACK002.MP3", "B")},
       {},
       {stored("TRACK001.MP3", "A"), pending("/pc/sub/b.mp3", true)},
       {}},
      {"one row fewer",
       {stored("TRACK001.MP3", "A"), stored("TRACK002.MP3", "B", true),
        stored("TRACK003.MP3", "C")},
       {},
       {stored("TRACK001.MP3", "A"), stored("TRACK003.MP3", "C", true)},
       {}},
      {"many rows fewer",
       {stored("TRACK001.MP3", "A"), stored("TRACK002.MP3", "B"), stored("TRACK003.MP3", "C"),
        stored("TRACK004.MP3", "D"), stored("TRACK005.MP3", "E", true)},
       {"TRACK002.MP3"},
       {stored("TRACK002.MP3", "B", true)},
       {}},
      {"rows added",
       {stored("TRACK001.MP3", "A", true)},
       {},
       {stored("TRACK001.MP3", "A"), pending("/pc/x.mp3"), pending("/pc/y.mp3", true),
        pending("/pc/z.mp3", true)},
       {}},
      {"the filter hides a selected row",
       {stored("TRACK001.MP3", "A"), stored("TRACK002.MP3", "B"), stored("TRACK003.MP3", "C")},
       {},
       {stored("TRACK001.MP3", "A", true), stored("TRACK002.MP3", "B", true),
        stored("TRACK003.MP3", "C")},
       {"TRACK001.MP3", "TRACK003.MP3"}},
      {"hidden rows shown again, nothing selected",
       {stored("TRACK001.MP3", "A", true), stored("TRACK002.MP3", "B", true),
        stored("TRACK003.MP3", "C")},
       {"TRACK002.MP3"},
       {stored("TRACK001.MP3", "A"), stored("TRACK002.MP3", "B"), stored("TRACK003.MP3", "C")},
       {}},
      {"emptied", {stored("TRACK001.MP3", "A", true), stored("TRACK002.MP3", "B")}, {}, {}, {}},
  };
  // Built once and returned by reference, so showRows_data and showRows index the same table.
  return table;
}

// The rows as the window gets them: from a workspace holding them.
ops::Rows rowsAtTheDoor(const tracks::Rows& rows) {
  // The rows go into a fresh workspace and come out through ops::listRows, in the form the window
  // receives them.
  const ops::WorkspacePtr ws = ops::emptyWorkspace();
  ops::rowsOf(*ws, ops::List::Tracks) = rows;
  return ops::listRows(*ws, ops::List::Tracks);
}

void show(TListView& view, const tracks::Rows& rows, const Hidden& hidden) {
  // The filter is left empty when nothing is hidden, so ShowRows gets no filter at all rather than
  // one that passes every row.
  std::function<bool(const ops::Row&)> filter;
  if (!hidden.empty())
    filter = [&hidden](const ops::Row& row) { return hidden.count(row.caption) == 0; };
  view.ShowRows(rowsAtTheDoor(rows), true, filter);
}

// One line per row (texts, tooltip, hidden, selected) and the row the keyboard is on.
QStringList shownBy(const TListView& view) {
  // Reads each top-level item's two texts, its first tooltip, and its hidden and selected states,
  // in the same line format expected builds.
  QStringList lines;
  for (int i = 0; i < view.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = view.topLevelItem(i);
    lines.append(QStringLiteral("%1 | %2 | tip %3 |%4%5")
                     .arg(item->text(0), item->text(1), item->toolTip(0),
                          item->isHidden() ? QStringLiteral(" hidden") : QString(),
                          item->isSelected() ? QStringLiteral(" selected") : QString()));
  }
  // currentIndex().row() is -1 when no row is current.
  lines.append(QStringLiteral("current %1").arg(view.currentIndex().row()));
  return lines;
}

// The same, from the rows: a pending row shows its file's name and has its path as tooltip,
// hidden rows are not selected, the keyboard is on the first selected row.
QStringList expected(const tracks::Rows& rows, const Hidden& hidden) {
  QStringList lines;
  // current stays -1 when no shown row is selected, which matches what the view reports when no
  // row is current.
  int current = -1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const tracks::TrackRow& row = rows[i];
    const QString path = QString::fromStdString(row.caption);
    const bool shown = hidden.count(row.caption) == 0;
    // A hidden row never counts as selected. For example, in "the filter hides a selected row",
    // rows 0 and 1 are selected but TRACK001.MP3 is hidden, so only row 1 is selected and current
    // is 1.
    const bool selected = shown && row.selected;
    if (selected && current < 0) current = static_cast<int>(i);
    lines.append(QStringLiteral("%1 | %2 | tip %3 |%4%5")
                     .arg(row.pending() ? QFileInfo(path).fileName() : path,
                          QString::fromStdString(device::shownText(row.sub, device::kTitle)),
                          row.pending() ? path : QString(),
                          shown ? QString() : QStringLiteral(" hidden"),
                          selected ? QStringLiteral(" selected") : QString()));
  }
  lines.append(QStringLiteral("current %1").arg(current));
  return lines;
}

}  // namespace

class TestListView : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void showRows_data() {
    // Each data row carries only the case's index into cases(), and is named after the case.
    QTest::addColumn<int>("at");
    for (std::size_t i = 0; i < cases().size(); ++i)
      QTest::newRow(cases()[i].name) << static_cast<int>(i);
  }

  void showRows() {
    QFETCH(int, at);
    const Case& c = cases()[static_cast<std::size_t>(at)];
    const QStringList want = expected(c.after, c.hiddenAfter);

    // An empty view shown the after rows is the reference that the reused view must match.
    TListView fresh;
    fresh.setHeaderLabels({QStringLiteral("FileName"), QStringLiteral("Title")});
    show(fresh, c.after, c.hiddenAfter);
    QCOMPARE(shownBy(fresh), want);

    TListView again;
    again.setHeaderLabels({QStringLiteral("FileName"), QStringLiteral("Title")});
    show(again, c.before, c.hiddenBefore);
    // The before state is checked as well, so a mismatch after the second showing cannot be one
    // carried over from the first.
    QCOMPARE(shownBy(again), expected(c.before, c.hiddenBefore));
    show(again, c.after, c.hiddenAfter);
    QCOMPARE(shownBy(again), want);

    // The selection read back is the rows' own, less what the filter hides; a
    // row the view does not show keeps its selection.
    const ops::WorkspacePtr ws = ops::emptyWorkspace();
    tracks::Rows& read = ops::rowsOf(*ws, ops::List::Tracks);
    read = c.after;
    // Every selection is flipped first, so any row that ReadSelection leaves untouched shows up in
    // the comparison below.
    for (tracks::TrackRow& row : read) row.selected = !row.selected;
    // This row is selected but was never shown by the view, and ReadSelection must leave it
    // selected.
    read.push_back(stored("TRACK999.MP3", "Z", true));
    again.ReadSelection(*ws, ops::List::Tracks);
    // Each shown row reads back the selection it was given. A hidden row reads back false even
    // when it was selected, as TRACK001.MP3 does in "the filter hides a selected row".
    for (std::size_t i = 0; i < c.after.size(); ++i)
      QCOMPARE(read[i].selected,
               c.after[i].selected && c.hiddenAfter.count(c.after[i].caption) == 0);
    QVERIFY(read.back().selected);
  }
};

QTEST_MAIN(TestListView)
#include "test_listview.moc"
