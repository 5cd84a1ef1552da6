// TListView: rows in, selection out; drags between lists go through the window's handlers.
#include "app/listview.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QSignalBlocker>

#include "app/qtext.h"

TListView::TListView(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
}

void TListView::ShowRows(const tracks::Rows& rows, bool pendingCaptionsAreHostPaths) {
  const QSignalBlocker block(this);
  clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  const int columns = columnCount();
  for (const tracks::TrackRow& row : rows) {
    auto* item = new QTreeWidgetItem;
    const bool hostPath = pendingCaptionsAreHostPaths && row.pending();
    item->setText(0, hostPath ? QString::fromStdString(row.caption) : fromCp932(row.caption));
    for (int c = 1; c < columns; ++c)
      item->setText(c, fromCp932(row.sub[static_cast<std::size_t>(c - 1)]));
    items.append(item);
  }
  addTopLevelItems(items);
  for (qsizetype i = 0; i < items.size(); ++i)
    items[i]->setSelected(rows[static_cast<std::size_t>(i)].selected);
}

void TListView::ReadSelection(tracks::Rows& rows) const {
  const int n = std::min<int>(topLevelItemCount(), static_cast<int>(rows.size()));
  for (int i = 0; i < n; ++i)
    rows[static_cast<std::size_t>(i)].selected = topLevelItem(i)->isSelected();
}

bool TListView::AskDragOver(QDropEvent* event) {
  bool accept = false;
  const QPoint at = event->position().toPoint();
  if (OnDragOver) OnDragOver(this, event->source(), at.x(), at.y(), accept);
  return accept;
}

void TListView::dragEnterEvent(QDragEnterEvent* event) {
  if (AskDragOver(event))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TListView::dragMoveEvent(QDragMoveEvent* event) {
  if (AskDragOver(event))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TListView::dropEvent(QDropEvent* event) {
  if (!AskDragOver(event)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  const QPoint at = event->position().toPoint();
  if (OnDragDrop) OnDragDrop(this, event->source(), at.x(), at.y());
}
