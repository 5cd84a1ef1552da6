// TListView: the report-style list of track rows, with the drag hooks the window needs.
#pragma once

#include <QTreeWidget>

#include <functional>

#include "ops/vocabulary.h"
#include "ops/workspace.h"

class TListView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TListView(QWidget* parent = nullptr);

  // Accept is false on entry; the handler sets it.
  std::function<void(QObject* Sender, QObject* Source, int X, int Y, bool& Accept)> OnDragOver;
  std::function<void(QObject* Sender, QObject* Source, int X, int Y)> OnDragDrop;
  // Its own rows dragged onto it (Ctrl held: OnDragDrop instead), to go before the row at
  // position (the row count: the end). Unset: its rows are not reordered by a drag.
  std::function<void(int position)> OnMoveDrop;

  // Shows the rows (and their selection); pendingCaptionsAreHostPaths tells how
  // to read the captions of pending rows (the file's own name shows, the path
  // is its tooltip). Rows the filter refuses are hidden.
  void ShowRows(const ops::Rows& rows, bool pendingCaptionsAreHostPaths,
                const std::function<bool(const ops::Row&)>& filter = {});
  // Copies the widget's selection into the list it shows; hidden rows are not
  // selected, rows it does not show keep their selection.
  void ReadSelection(ops::Workspace& ws, ops::List list) const;
  // Column widths as "w,w,..." for the settings, and back (bad values are passed over).
  [[nodiscard]] QString ColumnWidths() const;
  void SetColumnWidths(const QString& widths);
  // The column given the width the others leave, but never less than its own
  // texts (up to a limit); the columns fit their texts once, when the first rows
  // show and no saved widths were set.
  void SetStretchColumn(int column);

  // The row a drop at the point puts rows before (the row count: after the last).
  [[nodiscard]] int DropRow(const QPoint& at) const;
  // What hovering the cell shows: its own tooltip, else its text when the column cuts it short.
  [[nodiscard]] QString CellToolTip(const QModelIndex& index) const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  bool viewportEvent(QEvent* event) override;

 private:
  bool AskDragOver(QDropEvent* event);
  [[nodiscard]] bool IsOwnMove(const QDropEvent* event) const;
  void FitColumnsOnce();
  void Stretch();

  int FStretchColumn = -1;
  int FStretchFloor = 0;  // its fitted width; 0 until fitted
  bool FStretching = false;
  bool FWidthsSet = false;  // saved widths, or fitted once: the user's from then on
};
