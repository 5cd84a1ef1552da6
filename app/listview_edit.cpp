// TListView: its own rows dragged to another place, columns that use the width, cut texts as
// tooltips.
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include <algorithm>

#include "app/listview.h"

namespace {

// A column fitted to a long comment or path would push the others out of sight.
constexpr int kMaxFittedWidth = 320;
// The stretched column's least width before its texts were fitted, in average characters.
constexpr int kFloorCharacters = 16;

}  // namespace

void TListView::SetStretchColumn(int column) {
  FStretchColumn = column;
  // Not QHeaderView::Stretch: that squeezes the column to nothing once the
  // others fill a narrow list, and the title is the column users read.
  connect(header(), &QHeaderView::sectionResized, this, [this](int section) {
    if (section != FStretchColumn) Stretch();
  });
}

void TListView::FitColumnsOnce() {
  if (FWidthsSet || topLevelItemCount() == 0) return;
  FWidthsSet = true;
  for (int c = 0; c < columnCount(); ++c) {
    resizeColumnToContents(c);
    setColumnWidth(c, std::min(columnWidth(c), kMaxFittedWidth));
  }
  if (FStretchColumn >= 0) FStretchFloor = columnWidth(FStretchColumn);
  Stretch();
}

void TListView::Stretch() {
  if (FStretchColumn < 0 || FStretchColumn >= columnCount() || FStretching) return;
  int others = 0;
  for (int c = 0; c < columnCount(); ++c)
    if (c != FStretchColumn && !isColumnHidden(c)) others += columnWidth(c);
  const int floor =
      FStretchFloor > 0 ? FStretchFloor : fontMetrics().averageCharWidth() * kFloorCharacters;
  FStretching = true;
  setColumnWidth(FStretchColumn, std::max(floor, viewport()->width() - others));
  FStretching = false;
}

int TListView::DropRow(const QPoint& at) const {
  QTreeWidgetItem* item = itemAt(at);
  if (item == nullptr) return topLevelItemCount();
  const int row = indexOfTopLevelItem(item);
  return at.y() > visualItemRect(item).center().y() ? row + 1 : row;
}

bool TListView::IsOwnMove(const QDropEvent* event) const {
  // Ctrl keeps what a drop of the list on itself did before: copies of the rows.
  return OnMoveDrop && event->source() == this && !event->modifiers().testFlag(Qt::ControlModifier);
}

void TListView::startDrag(Qt::DropActions supportedActions) {
  // Files are dropped on the panel around the list: the list itself takes
  // drops only while its own rows are dragged.
  const bool accepts = acceptDrops();
  if (OnMoveDrop) setAcceptDrops(true);
  QTreeWidget::startDrag(supportedActions);
  setAcceptDrops(accepts);
}

QString TListView::CellToolTip(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  if (QString own = index.data(Qt::ToolTipRole).toString(); !own.isEmpty()) return own;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
  return needed > columnWidth(index.column()) ? index.data(Qt::DisplayRole).toString() : QString();
}

bool TListView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Resize) Stretch();
  if (event->type() != QEvent::ToolTip) return QTreeWidget::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  const QString tip = CellToolTip(index);
  if (tip.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
  return true;
}
