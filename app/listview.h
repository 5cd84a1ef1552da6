// TListView: the report-style list of track rows, with the drag hooks the window needs.
#pragma once

#include <QTreeWidget>

#include <functional>

#include "tracks/trackrow.h"

class TListView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TListView(QWidget* parent = nullptr);

  // Accept is false on entry; the handler sets it.
  std::function<void(QObject* Sender, QObject* Source, int X, int Y, bool& Accept)> OnDragOver;
  std::function<void(QObject* Sender, QObject* Source, int X, int Y)> OnDragDrop;

  // Shows the rows (and their selection); pendingCaptionsAreHostPaths tells how
  // to read the captions of pending rows.
  void ShowRows(const tracks::Rows& rows, bool pendingCaptionsAreHostPaths);
  // Copies the widget's selection into the rows it shows.
  void ReadSelection(tracks::Rows& rows) const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool AskDragOver(QDropEvent* event);
};
