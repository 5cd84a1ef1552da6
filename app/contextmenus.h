// TContextMenus: the right-click menus of the track list, the playlist view and the catalogue,
// and the Add to playlist commands. Every item runs the window's own handler of that command.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPoint;
class QWidget;
class TMainForm;

class TContextMenus : public QObject {
  Q_OBJECT

 public:
  // Gives the three lists their menus and Edit its Add to playlist commands.
  explicit TContextMenus(TMainForm& form);

  // The menu a right-click on the list offers for its selection now; null for another widget.
  [[nodiscard]] std::unique_ptr<QMenu> MenuFor(QWidget* list);
  // The selected stored tracks appended to the catalogue's row, as a drag onto it appends them.
  void AddToPlaylist(int row);
  // Edit > Add to playlist: to the playlist chosen in the catalogue.
  void AddToChosenPlaylist();

  // The new name for a playlist, or empty to leave it; empty: an input dialog.
  std::function<QString(const QString& current)> AskName;

  QMenu* AddToPlaylistMenu;  // Edit > Add to playlist ▸ each playlist
  QAction* AddToPlaylist1;   // Edit > Add to the chosen playlist

 private:
  void Show(QWidget* list, const QPoint& at);
  void AddTrackItems(QMenu& menu);
  void AddPlaylistItems(QMenu& menu);
  void AddEntryItems(QMenu& menu);
  // Each playlist of the catalogue, appending the selection to it.
  void FillPlaylists(QMenu& menu);
  // The handler, run with the focus on the list (the Edit commands act on the focused list).
  void AddItem(QMenu& menu, const QString& caption, QWidget* list, void (TMainForm::*handler)());
  void RenamePlaylist();
  void ShowProperties();

  TMainForm& FForm;
};
