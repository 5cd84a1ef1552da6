// TListView: rows in, selection out; drags between lists go through the window's handlers.
#include "app/listview.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>

#include "app/qtext.h"
#include "device/subitems.h"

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
    if (ok && width > 0 && width < 2000) setColumnWidth(c, width);
  }
}

void TListView::ShowRows(const tracks::Rows& rows, bool pendingCaptionsAreHostPaths,
                         const std::function<bool(const tracks::TrackRow&)>& filter) {
  const QSignalBlocker block(this);
  const int scroll = verticalScrollBar()->value();
  clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  const int columns = columnCount();
  for (const tracks::TrackRow& row : rows) {
    auto* item = new QTreeWidgetItem;
    const bool hostPath = pendingCaptionsAreHostPaths && row.pending();
    if (hostPath) {
      const QString path = QString::fromStdString(row.caption);
      item->setText(0, QFileInfo(path).fileName());
      item->setToolTip(0, path);
    } else {
      item->setText(0, fromCp932(row.caption));
    }
    // Texts show in their full spelling where a Unicode read kept one.
    for (int c = 1; c < columns; ++c)
      item->setText(
          c, QString::fromStdString(device::shownText(row.sub, static_cast<std::size_t>(c - 1))));
    items.append(item);
  }
  addTopLevelItems(items);
  QTreeWidgetItem* current = nullptr;
  for (qsizetype i = 0; i < items.size(); ++i) {
    const tracks::TrackRow& row = rows[static_cast<std::size_t>(i)];
    const bool shown = !filter || filter(row);
    items[i]->setHidden(!shown);
    items[i]->setSelected(shown && row.selected);
    if (shown && row.selected && current == nullptr) current = items[i];
  }
  if (current != nullptr) {
    setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    scrollToItem(current);
  } else {
    verticalScrollBar()->setValue(scroll);
  }
}

void TListView::ReadSelection(tracks::Rows& rows) const {
  const int n = std::min<int>(topLevelItemCount(), static_cast<int>(rows.size()));
  for (int i = 0; i < n; ++i)
    rows[static_cast<std::size_t>(i)].selected =
        topLevelItem(i)->isSelected() && !topLevelItem(i)->isHidden();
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
