// TMainForm: Undo and Redo of unwritten changes, sorting by a header click, rows dragged into
// place.
#include <QAction>
#include <QHeaderView>
#include <QMenu>

#include <algorithm>
#include <array>
#include <optional>

#include "app/listview.h"
#include "app/mainunit.h"
#include "ops/rowmoves.h"

namespace {

// The Title column of both views takes up the width left over, through SetStretchColumn below.
constexpr int kTitleColumn = 1;  // of both lists

// [track list column]: the order a header click sorts by; none for the file's length.
constexpr std::array<std::optional<ops::SortBy>, 5> kHeaderSorts = {
    ops::SortBy::FileName, ops::SortBy::Title, ops::SortBy::Artist, ops::SortBy::Album,
    std::nullopt};

}  // namespace

void TMainForm::BuildListEdit() {
  // Written tracks and playlists stay as they are on the player: the captions say so.
  Undo1 = new QAction(tr("&Undo (unwritten changes only)"), this);
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Redo1 = new QAction(tr("&Redo (unwritten changes only)"), this);
  Redo1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  // Undo and Redo go above UP1, with a separator between them and it.
  Edit1->insertActions(UP1, {Undo1, Redo1});
  Edit1->insertSeparator(UP1);
  connect(Undo1, &QAction::triggered, this, &TMainForm::Undo1Click);
  connect(Redo1, &QAction::triggered, this, &TMainForm::Redo1Click);

  QHeaderView* header = ListView1->header();
  header->setSectionsClickable(true);
  connect(header, &QHeaderView::sectionClicked, this, &TMainForm::TrackHeaderClick);

  // A drop inside either view passes the row position it landed on to MoveRowsTo.
  ListView1->OnMoveDrop = [this](int position) { MoveRowsTo(ops::List::Tracks, position); };
  ListView2->setDragEnabled(true);
  ListView2->setDragDropMode(QAbstractItemView::DragDrop);
  ListView2->OnMoveDrop = [this](int position) { MoveRowsTo(ops::List::Playlist, position); };
  for (TListView* view : {ListView1, ListView2}) view->SetStretchColumn(kTitleColumn);
  ShowUndoState();
}

void TMainForm::ShowUndoState() {
  if (Undo1 == nullptr) return;  // the menus are still being built
  Undo1->setEnabled(FUndo.canUndo(*Work));
  Redo1->setEnabled(FUndo.canRedo(*Work));
}

void TMainForm::ForgetListEdits() {
  FUndo.clear();
  ShowSortArrow(std::nullopt);
}

// The order is kept in FHeaderSort and FHeaderSortOrder so that a later header click can toggle
// it; the column is the order's index in kHeaderSorts, e.g. Artist gives column 2, and nullopt
// hides the arrow.
void TMainForm::ShowSortArrow(std::optional<ops::SortBy> by, ops::SortOrder order) {
  FHeaderSort = by;
  FHeaderSortOrder = order;
  const auto column = std::find(kHeaderSorts.begin(), kHeaderSorts.end(), by);
  QHeaderView* header = ListView1->header();
  header->setSortIndicatorShown(by && column != kHeaderSorts.end());
  header->setSortIndicator(
      by ? static_cast<int>(column - kHeaderSorts.begin()) : -1,
      order == ops::SortOrder::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// The copy is taken before the change alters Work in place; it enters the history only when the
// change reports that it did something, so a move that changes nothing adds no undo step.
bool TMainForm::RecordedChange(const std::function<bool(ops::Workspace&)>& change) {
  const ops::WorkspacePtr before = ops::copyWorkspace(*Work);
  if (!change(*Work)) return false;
  FUndo.record(*before);
  return true;
}

void TMainForm::Undo1Click() { StepHistory(&ops::UndoHistory::undo); }

void TMainForm::Redo1Click() { StepHistory(&ops::UndoHistory::redo); }

// The step swaps Work for the stored state and returns false when there is none; a restored order
// need not match any header sort, so the arrow is cleared.
void TMainForm::StepHistory(bool (ops::UndoHistory::*step)(ops::WorkspacePtr&)) {
  SyncSelections();
  if (!(FUndo.*step)(Work)) return;
  ShowSortArrow(std::nullopt);
  ShowCatalogue();
  ShowLists();
  UpdateCapacityGauge();
}

void TMainForm::TrackHeaderClick(int column) {
  // A column outside the table, e.g. -1, counts as one without an order.
  const std::optional<ops::SortBy> by =
      column >= 0 && column < static_cast<int>(kHeaderSorts.size())
          ? kHeaderSorts[static_cast<std::size_t>(column)]
          : std::nullopt;
  if (!by) {
    // No order of its own: the arrow goes back to where the click moved it from.
    ShowSortArrow(FHeaderSort, FHeaderSortOrder);
    return;
  }
  // Only a click on the column already shown ascending asks for descending; every other click, one
  // on a column shown descending included, asks for ascending.
  const bool again = by == FHeaderSort && FHeaderSortOrder == ops::SortOrder::Ascending;
  SortTracks(*by, again ? ops::SortOrder::Descending : ops::SortOrder::Ascending);
}

void TMainForm::MoveRowsTo(ops::List list, int position) {
  SyncSelections();
  // A negative position is ignored, after the selections are synced.
  if (position < 0) return;
  const bool moved = RecordedChange([list, position](ops::Workspace& ws) {
    return ops::moveSelectedTo(ws, list, static_cast<std::size_t>(position));
  });
  // The arrow belongs to the track view's header, so only a track move clears it; with
  // DirectWrite1 checked a move is written at once.
  if (moved && list == ops::List::Tracks) ShowSortArrow(std::nullopt);
  ShowLists();
  if (moved && DirectWrite1->isChecked()) WriteButtonClick();
}
