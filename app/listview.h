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

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool AskDragOver(QDropEvent* event);
};
