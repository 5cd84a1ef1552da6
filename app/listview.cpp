// TListView: rows in, selection out; drags between lists go through the window's handlers.
#include "app/listview.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelection>
#include <QScrollBar>
#include <QSignalBlocker>

#include <vector>

TListView::TListView(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(QHeaderView::Interactive);
}

QString TListView::ColumnWidths() const {
  QStringList widths;
  for (int c = 0; c < columnCount(); ++c) widths.append(QString::number(columnWidth(c)));
  return widths.join(QLatin1Char(','));
}

void TListView::SetColumnWidths(const QString& widths) {
  const QStringList parts = widths.split(QLatin1Char(','));
  for (int c = 0; c < std::min<int>(columnCount(), static_cast<int>(parts.size())); ++c) {
    bool ok = false;
    const int width = parts[c].toInt(&ok);
    if (ok && width > 0 && width < 2000) {
      setColumnWidth(c, width);
      FWidthsSet = true;
    }
  }
}

namespace {

// Sets a text where it differs; true when it did.
bool updateText(QTreeWidgetItem* item, int column, const QString& text) {
  if (item->text(column) == text) return false;
  item->setText(column, text);
  return true;
}

// A row's texts into an item; true when any of them changed.
bool fill(QTreeWidgetItem* item, const ops::Row& row, bool hostPath, int columns) {
  bool changed = false;
  if (hostPath) {
    const QString path = QString::fromStdString(row.caption);
    changed |= updateText(item, 0, QFileInfo(path).fileName());
    if (item->toolTip(0) != path) item->setToolTip(0, path);
  } else {
    changed |= updateText(item, 0, QString::fromStdString(row.caption));
    const QString tip =
        row.gain.empty()
            ? QString()
            : TListView::tr("Levelled by %1 when written").arg(QString::fromStdString(row.gain));
    if (item->toolTip(0) != tip) item->setToolTip(0, tip);
  }
  for (int c = 1; c < columns; ++c)
    changed |=
        updateText(item, c, QString::fromStdString(row.texts[static_cast<std::size_t>(c - 1)]));
  // Its size is the MP3's estimate until written: said on screen only, the
  // stored texts stay as the labels and the gauge take them.
  constexpr int kSizeColumn = ops::kFileSize + 1;
  if (row.convert && row.pending && columns > kSizeColumn)
    changed |= updateText(item, kSizeColumn,
                          TListView::tr("~%1 (to be converted)")
                              .arg(QString::fromStdString(row.texts[ops::kFileSize])));
  return changed;
}

}  // namespace

void TListView::ShowRows(const ops::Rows& rows, bool pendingCaptionsAreHostPaths,
                         const std::function<bool(const ops::Row&)>& filter) {
  const QSignalBlocker block(this);
  const int scroll = verticalScrollBar()->value();
  const int count = static_cast<int>(rows.size());
  const int columns = columnCount();
  const auto hostPath = [pendingCaptionsAreHostPaths](const ops::Row& row) {
    return pendingCaptionsAreHostPaths && row.pending;
  };
  // Many rows fewer: one reset costs less than a removal each.
  if (count < topLevelItemCount() / 2) clear();
  while (topLevelItemCount() > count) delete takeTopLevelItem(topLevelItemCount() - 1);
  // The items there are reused: a reload of what is shown changes no text, and a
  // write only a few; the view is repainted once, if at all, instead of once per text.
  const int kept = topLevelItemCount();
  bool changed = false;
  {
    const QSignalBlocker quiet(model());
    for (int i = 0; i < kept; ++i) {
      const ops::Row& row = rows[static_cast<std::size_t>(i)];
      changed |= fill(topLevelItem(i), row, hostPath(row), columns);
    }
  }
  if (changed) viewport()->update();
  QList<QTreeWidgetItem*> added;
  added.reserve(count - kept);
  for (int i = kept; i < count; ++i) {
    const ops::Row& row = rows[static_cast<std::size_t>(i)];
    auto* item = new QTreeWidgetItem;
    // Rows go between rows, never onto one: the drop line then shows where.
    item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    fill(item, row, hostPath(row), columns);
    added.append(item);
  }
  addTopLevelItems(added);
  FitColumnsOnce();

  // Hidden rows and the selection in one pass, the selection as ranges given at once.
  QItemSelection selection;
  int current = -1;
  int first = -1;  // of the run of selected rows being collected
  const auto closeRun = [&](int end) {
    if (first < 0) return;
    selection.select(model()->index(first, 0), model()->index(end - 1, 0));
    first = -1;
  };
  for (int i = 0; i < count; ++i) {
    const ops::Row& row = rows[static_cast<std::size_t>(i)];
    const bool shown = !filter || filter(row);
    if (isRowHidden(i, QModelIndex()) == shown) setRowHidden(i, QModelIndex(), !shown);
    if (shown && row.selected) {
      if (first < 0) first = i;
      if (current < 0) current = i;
    } else {
      closeRun(i);
    }
  }
  closeRun(count);
  selectionModel()->select(selection,
                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (current >= 0) {
    const QModelIndex at = model()->index(current, 0);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    scrollTo(at);
  } else {
    // As on a list filled afresh: the keyboard starts again from the top.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    verticalScrollBar()->setValue(scroll);
  }
}

void TListView::ReadSelection(ops::Workspace& ws, ops::List list) const {
  const std::size_t count = ops::rowCount(ws, list);
  const std::size_t n = std::min(static_cast<std::size_t>(topLevelItemCount()), count);
  std::vector<bool> selected(count);
  if (n < count) {
    const ops::Rows rows = ops::listRows(ws, list);
    for (std::size_t i = n; i < count; ++i) selected[i] = rows[i].selected;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const QTreeWidgetItem* item = topLevelItem(static_cast<int>(i));
    selected[i] = item->isSelected() && !item->isHidden();
  }
  ops::setSelection(ws, list, selected);
}

bool TListView::AskDragOver(QDropEvent* event) {
  if (IsOwnMove(event)) return true;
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
  if (IsOwnMove(event)) {
    // The view's own handling draws the line where the rows go and scrolls near the edges.
    QTreeWidget::dragMoveEvent(event);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return;
  }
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
  if (IsOwnMove(event)) {
    // A copy to the drag: a move would have the view remove the rows dragged itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    stopAutoScroll();
    setState(NoState);
    OnMoveDrop(DropRow(event->position().toPoint()));
    return;
  }
  event->acceptProposedAction();
  const QPoint at = event->position().toPoint();
  if (OnDragDrop) OnDragDrop(this, event->source(), at.x(), at.y());
}
