// TMainForm: the one window, its controls, menus, settings and device state.
#pragma once

#include <QFont>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ops/drivelist.h"
#include "ops/practiceplayer.h"
#include "ops/sync.h"
#include "ops/trackops.h"
#include "ops/undohistory.h"
#include "ops/vocabulary.h"
#include "ops/workspace.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QStatusBar;
class QWidget;
class TCGauge;
class TContextMenus;
class TWorkProgress;
class TDropDst;
class TFontPicker;
class TSyncDialog;
class TListView;
class TMountWatcher;
struct TBoxText;

// What the window takes from its surroundings; tests replace each.
struct TMainFormEnv {
  std::filesystem::path settingsPath;  // empty: beside the executable, else the config folder
  std::filesystem::path executable;    // empty: the running program
  std::function<ops::DriveEntries()> driveTable;
  std::function<ops::DiskSpace(const ops::DriveRef&)> diskSpace;
  std::function<void(const QString&)> showMessage;             // empty: a message box
  std::function<bool(const std::filesystem::path&)> openFile;  // empty: the desktop's "open"
  std::function<bool(const QString&)> confirm;                 // empty: a Yes/No message box
  // Asks with the buttons given and returns the index of the one chosen; a
  // "don't ask again" box is offered when dontAskAgain is given. Empty: a message box.
  std::function<int(const QString& text, const QStringList& buttons, bool* dontAskAgain)> ask;
  // The files (folder false) or the one folder (true) the user picks; empty: a file dialog.
  std::function<QStringList(bool folder)> pickFiles;
  // Files to add as if dropped once the drive is read (the command line's).
  QStringList openFiles;
  std::filesystem::path syncMemory;  // what sync remembers of players; empty: the user's own
};

// What the window tells of a write: a line to read first, the files behind
// "Show details", and whether anything failed or was refused.
struct TWriteSummary {
  QString summary;
  QString details;
  bool failed = false;
};

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(TMainFormEnv env = {}, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Where the settings live: trackdeck.INI beside the executable, or in the
  // config folder when that folder cannot be written and holds none.
  static std::filesystem::path DefaultSettingsPath(const std::filesystem::path& executable);

  // The device drive letter, afresh at every call (0 when the drive box has none).
  [[nodiscard]] char GetDeviceDrive() const;
  [[nodiscard]] ops::DriveRef DeviceDrive() const;
  // The drive the lists were read from: every command acts on it and no other.
  [[nodiscard]] ops::DriveRef LoadedDrive() const { return ops::loadedDrive(*Work); }

  // Handlers (named after their control and event).
  void Reflesh1Click();
  void WriteButtonClick();
  void UpdateCapacityGauge();
  void CurrentDrive1Click();
  void DirectWrite1Click();
  void ListSelect1Click();
  void SelectFont1Click();
  // Mode > UnicodeTags and Mode > TagCodePage: the lists are read afresh when nothing is unwritten.
  void UnicodeTags1Click();
  void TagCodePageClick(const std::string& codePage);
  // Kept in the settings file at once, where every write reads it.
  void LoudnessClick(ops::Loudness loudness);
  void CheckDrive1Click();
  void Eject1Click();  // Edit > Eject: flush, unmount and power off the drive
  // The commands that act on the drive read, enabled only while one is.
  void EnableDriveCommands(bool loaded);
  void AddFiles1Click();
  void AddFolder1Click();
  void ExportTracks1Click();  // File > Export tracks: to a folder the user picks
  // File > Sync: the loaded player follows folders and lists of the PC, with a plan first.
  void Sync1Click();
  void SyncAddFolderClick();
  void SyncAddListClick();
  void SyncPlanClick();
  void SyncApplyClick();
  void OpenLog1Click();  // Help > Open the log: the log of changes to drives
  void Manual1Click();   // Help > Manual: the guide installed, or the README of the source
  void About1Click();
  void SelectDuplicates1Click();
  // Edit > Sort by: the track list in that order (written with the index).
  void SortTracks(ops::SortBy by, ops::SortOrder order);
  // The drive box chose a drive: reload it, asking first when something is unwritten.
  void DriveComboBox1Change(char letter);
  // The mount table changed: the drive box afresh, and an offer to load a player just plugged in.
  void MountsChanged();
  void LoadPlayerButtonClick();
  // trackdeck --demo: the practice player made (or reused), given a letter and read.
  void OpenPracticePlayer();
  // Edit > Reset practice player: made afresh after asking; only for the practice player.
  void ResetPractice1Click();
  // File > Open folder as player: any folder gets a letter and is read; one
  // without the player's layout is made one after asking.
  void OpenFolder1Click();
  void UP1Click();
  void DOWN1Click();
  // Edit > Undo / Redo: the unwritten changes only; the drive keeps what it holds.
  void Undo1Click();
  void Redo1Click();
  // A click on a track list header: Sort by its column, a second click reversed.
  void TrackHeaderClick(int column);
  // Rows of the list dragged within it: the selected ones before the row at position.
  void MoveRowsTo(ops::List list, int position);
  void Kill1Click();
  void Play1Click();
  void DropDst1FileDrop(QObject* Sender, const QStringList& Files, int X, int Y);
  // Lists of the PC (M3U, M3U8, PLS) dropped on the playlist panel become playlists.
  void DropDst2FileDrop(QObject* Sender, const QStringList& Files, int X, int Y);
  // Files given on the command line (the desktop's Open with): tracks and M3U lists become
  // pending rows, M3U8 and PLS lists are imported as playlists.
  void OpenGivenFiles(const QStringList& files);
  void AddPendingTrack(const std::string& path);
  // Dropped files and lists as pending rows; written at once in DirectWrite mode.
  void AddFiles(const std::vector<std::string>& names);
  void PlayListListBoxClick();
  void ListNameEditChange();
  void NewListButtonClick();
  void ReplaceListButtonClick();
  void KillButtonClick();
  void UpButtonClick();
  void DownButtonClick();
  void WritePlaylistButtonClick();
  void ListView2DragOver(QObject* Sender, QObject* Source, int X, int Y, bool& Accept);
  void ListView2DragDrop(QObject* Sender, QObject* Source, int X, int Y);
  // Writes the settings; false (after the message) when the file cannot be written.
  bool FormClose();

  // The label font and format as the label writer takes them.
  [[nodiscard]] ops::LabelFont LabelFont() const;
  [[nodiscard]] std::string LabelFormat() const;
  [[nodiscard]] ops::LabelSettings LabelSettings() const;
  // How tracks' tags are read, from the Mode menu: what every read of tracks is given.
  [[nodiscard]] ops::TagSettings TagSettings() const;
  [[nodiscard]] const QFont& LabelQFont() const { return FLabelFont; }
  void SetLabelQFont(const QFont& font) { FLabelFont = font; }
  [[nodiscard]] const std::filesystem::path& SettingsPath() const { return FSettingsPath; }
  // The drive box's drive: its letter, or 0.
  [[nodiscard]] char DriveBoxDrive() const { return FDriveBoxDrive; }
  void SetDriveBoxDrive(char letter);
  [[nodiscard]] const ops::Space& LastCapacity() const { return FCapacity; }

  // Controls, by their form names.
  QGroupBox* GroupBox1;
  QSplitter* Splitter1;
  QGroupBox* GroupBox2;
  QWidget* Panel1;
  QComboBox* DriveComboBox1;
  QLineEdit* TitleViewEdit;
  QPushButton* WriteButton;
  TListView* ListView1;
  QWidget* Panel2;
  TCGauge* CGauge1;
  QStatusBar* StatusBar1;
  TListView* ListView2;
  QGroupBox* SelectGroupBox;
  QListWidget* PlayListListBox;
  QWidget* Panel3;
  QPushButton* UpButton;
  QPushButton* DownButton;
  QPushButton* KillButton;
  QPushButton* NewListButton;
  QPushButton* ReplaceListButton;
  QPushButton* WritePlaylistButton;
  QLabel* ListNameLabel;
  QLineEdit* ListNameEdit;
  TFontPicker* FontDialog1 = nullptr;  // made when first used
  TSyncDialog* SyncDialog1 = nullptr;  // made when first used
  TDropDst* DropDst1;
  TDropDst* DropDst2;  // the playlist panel

  QMenu* Mode1;
  QAction* CurrentDrive1;
  QAction* DirectWrite1;
  QAction* CopyDuplicates1;
  QAction* SelectFont1;
  QAction* UnicodeTags1;
  QMenu* Loudness1;     // Off, Track, Album: one checkable action each, its data the setting's word
  QMenu* TagCodePage1;  // one checkable action per code page, its data the iconv name
  QMenu* Edit1;
  QAction* UP1;
  QAction* DOWN1;
  QAction* N1;
  QAction* Kill1;
  QAction* Play1;
  QAction* Reflesh1;
  QAction* Undo1 = nullptr;
  QAction* Redo1 = nullptr;
  QAction* CheckDrive1;
  QAction* Eject1;
  QMenu* File1;
  QAction* AddFiles1;
  QAction* AddFolder1;
  QAction* Sync1;
  QAction* ExportTracks1 = nullptr;
  QMenu* SortBy1;
  QAction* SelectDuplicates1;
  QLineEdit* FilterEdit;
  QLabel* StatusLabel;
  QWidget* PlayerPanel;  // the offer to load a player just plugged in
  QLabel* PlayerLabel;
  QPushButton* LoadPlayerButton;
  TMountWatcher* MountWatcher1;
  QMenu* View1;
  QAction* ListSelect1;
  QMenu* Help1;
  QAction* OpenLog1;
  QMenu* Drive1;  // File > Drive: the drive box's choices
  QAction* OpenFolder1 = nullptr;
  QAction* ResetPractice1 = nullptr;
  QLabel* FirstRunLabel = nullptr;  // over the empty track list, when there is nothing to read
  TContextMenus* ContextMenus1;     // right-click menus, Edit > Add to playlist

  // Window state: the drive read, the rows of both lists and the playlist slots.
  ops::WorkspacePtr Work = ops::emptyWorkspace();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void BuildMenus();
  void ConnectHandlers();
  void BuildHelpMenu();
  void ReadSettings();
  void FillDriveBox();
  void BuildPlayerOffer();
  // Undo and Redo, header sorting, drag reordering and the columns' widths.
  void BuildListEdit();
  void ShowUndoState();
  // The lists read afresh: no step to undo, no header sort shown.
  void ForgetListEdits();
  // The header's arrow on the column of the sort (none: no arrow).
  void ShowSortArrow(std::optional<ops::SortBy> by,
                     ops::SortOrder order = ops::SortOrder::Ascending);
  // Undo or Redo, then the lists, the catalogue and the room as the step left them.
  void StepHistory(bool (ops::UndoHistory::*step)(ops::WorkspacePtr&));
  // An unwritten change of the lists, kept for Undo when it changed something; what it returned.
  bool RecordedChange(const std::function<bool(ops::Workspace&)>& change);
  void ShowLists();
  void ShowCatalogue();
  void SyncSelections();
  // The drive's space and the sizes of the pending rows' files: both ask the disk, so
  // the work off the window's thread measures them where it can. Any thread.
  static ops::Space MeasureCapacity(
      const std::function<ops::DiskSpace(const ops::DriveRef&)>& diskSpace,
      const ops::Workspace& work);
  // The gauge, the Write button and the status bar for a measured capacity.
  void ShowCapacity(const ops::Space& capacity);
  void ShowMessage(const QString& text, const QString& details = {});
  // A success or plain information: the same box with the information icon.
  void ShowInfo(const QString& text, const QString& details = {});
  // A change to the drive failed or was refused: the message ends with where the log is.
  void ShowFailure(const QString& text, const QString& details = {});
  // The message box, or the test's hook: the text, the details, then the footer line.
  void ShowBox(const QString& text, const QString& details, const QString& footer,
               bool information = false);
  // The question box, or the test's hook: the list under "Show details", the question above
  // the buttons; the index of the button chosen.
  [[nodiscard]] int AskBox(const TBoxText& said, const QStringList& buttons, bool* dontAskAgain);
  // "3 of 999 tracks shown" while the filter hides some, else "999 tracks".
  [[nodiscard]] QString TrackCountText() const;
  // What an export copies now: "the 1 selected track", "all 14 tracks".
  [[nodiscard]] QString ExportCaption() const;
  // "1 playlist", "3 playlists".
  [[nodiscard]] static QString PlaylistCountText(int count);
  // The file in the desktop's program for it; false when none opens it.
  [[nodiscard]] bool OpenFile(const std::filesystem::path& path);
  [[nodiscard]] int Ask(const QString& text, const QStringList& buttons, bool* dontAskAgain);
  [[nodiscard]] bool Confirm(const QString& question);
  // The one folder the user picks (the test's hook, or a folder dialog over parent); empty: none.
  [[nodiscard]] QString PickFolder(QWidget* parent, const QString& title);
  // Long work off the window's thread; meanwhile no command of the window runs
  // and the status bar says what is going on. False, said in a message, when
  // the work failed with an exception: the caller then keeps its lists as they were.
  [[nodiscard]] bool RunWork(const QString& title, const std::function<void(TWorkProgress&)>& work);
  // Reads the drive afresh (no question asked).
  void Reload();
  // Before work is dropped (F5, another drive, Replace, close): true when the
  // caller may go on, after writing or discarding as the user chose.
  [[nodiscard]] bool SettleUnwritten();
  // The modified mark (title "*", the Write buttons) and the status bar.
  void ShowState();
  // Asks before deleting from the player, unless the user said not to ask again.
  [[nodiscard]] bool ConfirmDelete(const QString& what);
  // Asks whether a folder (empty: the drive read) without a player layout may become a player's
  // drive.
  [[nodiscard]] bool ConfirmInit(const std::filesystem::path& folder = {});
  // The practice player's menu items and the first-run hint (mainunit_practice.cpp).
  void BuildPractice();
  [[nodiscard]] bool MakePractice(const std::filesystem::path& folder, ops::Practice how);
  // The folder given a letter and read (the unwritten changes settled before).
  void OpenFolderAsPlayer(const std::filesystem::path& folder);
  // With nothing read, chosen or plugged in: how to go on, over the list and in the status bar.
  void ShowFirstRun(bool loaded);
  void FirstRunLinkClick(const QString& link);
  // The write of the pending rows off the window's thread, with its progress dialog.
  ops::TrackWriteReport WriteTracks(ops::Layout layout);
  // The [Convert] settings as the file holds them now.
  [[nodiscard]] ops::ConvertSettings ConvertSettings() const;
  // Conversion shown in the work's progress dialog, per file.
  static ops::ConvertProgress ConvertingOn(TWorkProgress& progress);
  // A write's bytes on the drive shown in the work's progress dialog.
  static ops::WriteProgress WritingOn(TWorkProgress& progress);
  // The sync the dialog describes, with the window's label, tag and conversion settings.
  [[nodiscard]] ops::SyncOptions SyncOptionsChosen() const;
  // Writes the pending tracks; what went wrong, if anything.
  TWriteSummary WriteAll();
  // The playlist name as its label can store it, after asking when it cannot
  // hold what was typed; nullopt when the user declines.
  std::optional<std::string> StorableName(const QString& typed);
  // One list imported as a new playlist; what the user should read of it.
  QString ImportList(const QString& list);
  // UP and DOWN on the focused list, then the write in DirectWrite mode.
  void MoveSelected(ops::Direction direction);
  // UP and DOWN of the catalogue, then the root list.
  void MovePlaylist(ops::Direction direction);
  // The list the Edit commands act on; none when neither has the focus.
  [[nodiscard]] std::optional<ops::List> FocusedList() const;

  TMainFormEnv FEnv;
  std::filesystem::path FSettingsPath;
  QFont FLabelFont;
  char FDriveBoxDrive = 0;
  ops::Space FCapacity;
  bool FConfirmDelete = true;
  // Work runs: closing now would nest a write (asked by the close) inside it.
  bool FWorking = false;
  QString FLoadedVolume;  // the volume name of the loaded drive, for the title
  std::string FTagCodePage = "CP932";
  std::vector<ops::DriveChoice> FDrives;  // as the drive box last showed them
  char FOfferedDrive = 0;
  // The sync sources per player (ops::playerKey), for this session.
  std::map<std::string, QStringList> FSyncSources;
  std::string FSyncPlayer;  // the player the sync dialog was opened for
  ops::UndoHistory FUndo;   // the unwritten changes, for Undo and Redo
  // The track list's last sort, while its order is that sort's: the header's arrow.
  std::optional<ops::SortBy> FHeaderSort;
  ops::SortOrder FHeaderSortOrder = ops::SortOrder::Ascending;
  bool FSettling = false;  // the "not written yet" question is up: a second would queue behind it
};
