// TMainForm: construction, controls, menus, settings, modes, the gauge and the connect() block.
#include "app/mainunit.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <unistd.h>

#include <cstdlib>

#include "app/altkeyguard.h"
#include "app/backgroundwork.h"
#include "app/cgauge.h"
#include "app/contextmenus.h"
#include "app/drivecombobox.h"
#include "app/drivemenu.h"
#include "app/fontpicker.h"
#include "app/inputblock.h"
#include "app/listview.h"
#include "app/messagebox.h"
#include "app/mountwatcher.h"
#include "app/qtext.h"
#include "filedrop/dropdst.h"
#include "ops/drivelog.h"
#include "ops/labels.h"
#include "ops/settings.h"
#include "ops/trackops.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDefaultFormat[] = "%1 - %4";

// The letter of the deepest drive folder holding the path, or 0.
TListView* makeListView(QWidget* parent, const QStringList& columns) {
  // The view is parented to the given widget, so Qt deletes it with that widget; setHeaderLabels
  // also sets the column count, here one per label given.
  auto* view = new TListView(parent);
  view->setHeaderLabels(columns);
  return view;
}

}  // namespace

// Hooks the caller left empty get the real executable path, drive table and disk query. These
// defaults must be in place before BuildControls, whose FillDriveBox already calls
// FEnv.driveTable().
TMainForm::TMainForm(TMainFormEnv env, QWidget* parent)
    : QMainWindow(parent), FEnv(std::move(env)) {
  if (FEnv.executable.empty()) FEnv.executable = ops::executablePath();
  if (!FEnv.driveTable) FEnv.driveTable = [] { return ops::loadDriveTable(true); };
  if (!FEnv.diskSpace)
    FEnv.diskSpace = [](const ops::DriveRef& d) { return ops::queryDiskSpace(d); };
  // A settings path in the environment wins; otherwise the path is derived from the executable.
  FSettingsPath =
      FEnv.settingsPath.empty() ? DefaultSettingsPath(FEnv.executable) : FEnv.settingsPath;
  // Runs ahead of BuildControls, which takes the form's font face from ops::defaultLabelFace().
  ops::prepareLabelFonts();

  // The order matters: ConnectHandlers needs the widgets of BuildControls and the actions of
  // BuildMenus, and ReadSettings checks actions in the menus built before it.
  BuildControls();
  BuildMenus();
  BuildListEdit();
  ConnectHandlers();
  Drive1 = AddDriveMenu(*this);
  ContextMenus1 = new TContextMenus(*this);
  BuildHelpMenu();
  BuildPractice();
  // Settings are read before the given files are opened, so a drive saved in them is read first.
  ReadSettings();
  OpenGivenFiles(FEnv.openFiles);
}

TMainForm::~TMainForm() = default;

fs::path TMainForm::DefaultSettingsPath(const fs::path& executable) {
  return ops::settingsPath(executable);
}

void TMainForm::BuildControls() {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Trackdeck"));
  // The splitter sizes below are worked out from this width of 651.
  resize(651, 445);
  FLabelFont = QFont(QString::fromStdString(ops::defaultLabelFace()));
  FLabelFont.setPixelSize(12);
  setFont(FLabelFont);

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setHandleWidth(5);
  Splitter1->setChildrenCollapsible(false);
  setCentralWidget(Splitter1);

  GroupBox1 = new QGroupBox(tr("ALL"), Splitter1);
  GroupBox2 = new QGroupBox(tr("PlayList"), Splitter1);
  // The track list is the main content: it takes the larger share of any growth.
  Splitter1->setStretchFactor(0, 3);
  Splitter1->setStretchFactor(1, 2);
  // The left pane gets 380 pixels and the right one 651 - 380 - 5 = 266, the 5 being the handle
  // width set above.
  Splitter1->setSizes({380, 651 - 380 - 5});

  auto* left = new QVBoxLayout(GroupBox1);
  left->setContentsMargins(2, 2, 2, 2);
  left->setSpacing(2);
  Panel1 = new QWidget(GroupBox1);
  auto* top = new QHBoxLayout(Panel1);
  top->setContentsMargins(0, 0, 0, 0);
  auto* driveBox = new TDriveComboBox(Panel1);
  driveBox->OnDropDown = [this] { FillDriveBox(); };
  DriveComboBox1 = driveBox;
  // The drive box gets 2 of every 5 spare pixels in the row and the label format edit gets 3; the
  // Write button keeps its own size.
  DriveComboBox1->setMinimumWidth(110);
  DriveComboBox1->setFocusPolicy(Qt::StrongFocus);  // keys open its list, never change the drive
  // This constructor's first argument is the edit's starting text; ReadSettings replaces it with
  // the saved label format.
  TitleViewEdit = new QLineEdit(QStringLiteral("TitleViewEdit"), Panel1);
  TitleViewEdit->setMinimumWidth(90);
  TitleViewEdit->setToolTip(
      tr("Label format: %1 artist, %2 album, %3 track, %7 track (two digits), %4 title, "
         "%G genre, %Y year"));
  WriteButton = new QPushButton(tr("&Write"), Panel1);
  top->addWidget(DriveComboBox1, 2);
  top->addWidget(TitleViewEdit, 3);
  top->addWidget(WriteButton);
  FilterEdit = new QLineEdit(GroupBox1);
  FilterEdit->setPlaceholderText(tr("Filter: title, artist, album or file name"));
  FilterEdit->setClearButtonEnabled(true);
  ListView1 = makeListView(
      GroupBox1, {tr("FileName"), tr("Title"), tr("Artist"), tr("Album"), tr("FileLength")});
  // The track list is a drag source only: rows are dragged from it onto the playlist view, which
  // is set to take drops below.
  ListView1->setDragEnabled(true);
  ListView1->setDragDropMode(QAbstractItemView::DragOnly);
  ListView1->setMinimumSize(200, 80);
  Panel2 = new QWidget(GroupBox1);
  Panel2->setFixedHeight(26);
  auto* gaugeLayout = new QVBoxLayout(Panel2);
  gaugeLayout->setContentsMargins(0, 0, 0, 0);
  CGauge1 = new TCGauge(Panel2);
  gaugeLayout->addWidget(CGauge1);
  left->addWidget(Panel1);
  left->addWidget(FilterEdit);
  // Stretch 1 lets the list take all spare height; the drive row, filter and gauge keep their own
  // heights.
  left->addWidget(ListView1, 1);
  left->addWidget(Panel2);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(true);
  setStatusBar(StatusBar1);
  StatusLabel = new QLabel(StatusBar1);
  StatusBar1->addPermanentWidget(StatusLabel, 1);
  BuildPlayerOffer();
  MountWatcher1 = new TMountWatcher(this);

  auto* right = new QVBoxLayout(GroupBox2);
  right->setContentsMargins(2, 2, 2, 2);
  right->setSpacing(2);
  ListView2 = makeListView(GroupBox2, {tr("FileName"), tr("Title"), tr("Artist"), tr("Album")});
  // Drops here go to OnDragOver and OnDragDrop, which ConnectHandlers points at ListView2DragOver
  // and ListView2DragDrop.
  ListView2->setAcceptDrops(true);
  ListView2->setDragDropMode(QAbstractItemView::DropOnly);
  ListView2->setMinimumSize(150, 60);
  SelectGroupBox = new QGroupBox(tr("Select"), GroupBox2);
  // The playlist rows get 3 parts of the pane's height and the playlist chooser 2.
  right->addWidget(ListView2, 3);
  right->addWidget(SelectGroupBox, 2);

  auto* select = new QVBoxLayout(SelectGroupBox);
  select->setContentsMargins(2, 2, 2, 2);
  select->setSpacing(2);
  PlayListListBox = new QListWidget(SelectGroupBox);
  PlayListListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  PlayListListBox->setMinimumHeight(60);
  Panel3 = new QWidget(SelectGroupBox);
  select->addWidget(PlayListListBox, 1);
  select->addWidget(Panel3);
  auto* buttons = new QGridLayout(Panel3);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(2);
  UpButton = new QPushButton(tr("&UP"), Panel3);
  DownButton = new QPushButton(tr("&DOWN"), Panel3);
  KillButton = new QPushButton(tr("&Kill"), Panel3);
  NewListButton = new QPushButton(tr("&New"), Panel3);
  ReplaceListButton = new QPushButton(tr("&Replace"), Panel3);
  WritePlaylistButton = new QPushButton(tr("Wr&ite"), Panel3);
  // WritePlaylistButton is left out, so it is the only button in this panel that starts enabled.
  for (QPushButton* b : {UpButton, DownButton, KillButton, NewListButton, ReplaceListButton}) {
    b->setEnabled(false);
  }
  ListNameEdit = new QLineEdit(Panel3);
  ListNameEdit->setMinimumWidth(100);
  ListNameLabel = new QLabel(tr("Play&ListName"), Panel3);
  ListNameLabel->setBuddy(ListNameEdit);
  // Row 0 holds the name label and an edit spanning columns 1 and 2; rows 1 and 2 hold three
  // buttons each.
  buttons->addWidget(ListNameLabel, 0, 0);
  buttons->addWidget(ListNameEdit, 0, 1, 1, 2);
  buttons->addWidget(UpButton, 1, 0);
  buttons->addWidget(DownButton, 1, 1);
  buttons->addWidget(KillButton, 1, 2);
  buttons->addWidget(NewListButton, 2, 0);
  buttons->addWidget(ReplaceListButton, 2, 1);
  buttons->addWidget(WritePlaylistButton, 2, 2);
  for (QPushButton* b :
       {UpButton, DownButton, KillButton, NewListButton, ReplaceListButton, WritePlaylistButton})
    b->setMinimumWidth(60);
  // A letter typed with Alt is a button's shortcut, never text (a disabled button lets it through).
  for (QLineEdit* edit : {ListNameEdit, TitleViewEdit, FilterEdit})
    edit->installEventFilter(new TAltKeyGuard(edit));
  // The focus is where the user works, and shows.
  setStyleSheet(QStringLiteral(
      "TListView:focus, QListWidget:focus { border: 1px solid palette(highlight); }"));
  ListView1->setFocus();

  // Each drop target is given its control before Loaded(): the first covers the track pane and the
  // second the playlist pane. ConnectHandlers routes their file drops to DropDst1FileDrop and
  // DropDst2FileDrop.
  DropDst1 = new TDropDst(this);
  DropDst1->SetTarget(htControl);
  DropDst1->SetControl(GroupBox1);
  DropDst1->Loaded();
  DropDst2 = new TDropDst(this);
  DropDst2->SetTarget(htControl);
  DropDst2->SetControl(GroupBox2);
  DropDst2->Loaded();
  // Fills the box once all controls exist; SetDriveBoxDrive inside it selects whatever
  // FDriveBoxDrive holds.
  FillDriveBox();
}

void TMainForm::BuildMenus() {
  File1 = menuBar()->addMenu(tr("&File"));
  AddFiles1 = File1->addAction(tr("&Add files..."));
  AddFiles1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  AddFolder1 = File1->addAction(tr("Add &folder..."));
  ExportTracks1 = File1->addAction(tr("&Export tracks..."));
  connect(ExportTracks1, &QAction::triggered, this, &TMainForm::ExportTracks1Click);
  Sync1 = File1->addAction(tr("&Sync..."));
  connect(Sync1, &QAction::triggered, this, &TMainForm::Sync1Click);
  File1->addSeparator();
  QAction* quit = File1->addAction(tr("&Quit"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Quitting goes through close(), so closeEvent still refuses during work and asks about
  // unwritten changes.
  connect(quit, &QAction::triggered, this, &QWidget::close);
  QToolBar* tools = addToolBar(tr("Tools"));
  tools->setObjectName(QStringLiteral("ToolBar1"));
  tools->setMovable(false);
  tools->addAction(AddFiles1);
  // The toolbar shows the same action objects as the File menu, so enabling or disabling one
  // covers both.
  tools->addAction(AddFolder1);

  Mode1 = menuBar()->addMenu(tr("&Mode"));
  CurrentDrive1 = Mode1->addAction(tr("&CurrentDrive"));
  DirectWrite1 = Mode1->addAction(tr("&DirectWrite"));
  SelectFont1 = Mode1->addAction(tr("Select&Font"));
  CurrentDrive1->setCheckable(true);
  DirectWrite1->setCheckable(true);
  CopyDuplicates1 = Mode1->addAction(tr("Copy du&plicates"));
  CopyDuplicates1->setCheckable(true);
  CopyDuplicates1->setToolTip(
      tr("Add a recording the list already holds (the same audio) once more"));
  Loudness1 = Mode1->addMenu(tr("Level &loudness"));
  Loudness1->setToolTipsVisible(true);
  auto* loudness = new QActionGroup(Loudness1);
  // The captions are only marked for translation here; tr(caption) translates them when each
  // action is made.
  const std::pair<ops::Loudness, const char*> levels[] = {
      {ops::Loudness::Off, QT_TR_NOOP("&Off")},
      {ops::Loudness::Track, QT_TR_NOOP("Each &track to -18 LUFS")},
      {ops::Loudness::Album, QT_TR_NOOP("Each &album to -18 LUFS")}};
  for (const auto& [level, caption] : levels) {
    QAction* action = Loudness1->addAction(tr(caption));
    action->setCheckable(true);
    // The data holds the level's name, which ReadSettings compares with the saved level to check
    // one entry. The group keeps the checks exclusive.
    action->setData(QString::fromUtf8(ops::loudnessName(level).data()));
    action->setToolTip(
        tr("As tracks are written; MP3 files are levelled without re-encoding, in 1.5 dB steps"));
    loudness->addAction(action);
    connect(action, &QAction::triggered, this, [this, level] { LoudnessClick(level); });
  }
  Mode1->addSeparator();
  UnicodeTags1 = Mode1->addAction(tr("&UnicodeTags"));
  UnicodeTags1->setCheckable(true);
  UnicodeTags1->setChecked(true);
  TagCodePage1 = Mode1->addMenu(tr("&TagCodePage"));
  auto* codePages = new QActionGroup(TagCodePage1);
  // One checkable entry per code page, exclusive through the group. The check set here uses
  // FTagCodePage as it stands before ReadSettings, which checks them again after loading.
  for (const ops::CodePage& page : ops::tagCodePages()) {
    QAction* action = TagCodePage1->addAction(
        QString::fromUtf8(page.label.data(), static_cast<qsizetype>(page.label.size())));
    // The id is copied into a std::string, and the lambda captures that copy by value.
    const std::string id(page.id);
    action->setData(QString::fromStdString(id));
    action->setCheckable(true);
    action->setChecked(id == FTagCodePage);
    codePages->addAction(action);
    connect(action, &QAction::triggered, this, [this, id] { TagCodePageClick(id); });
  }

  Edit1 = menuBar()->addMenu(tr("&Edit"));
  UP1 = Edit1->addAction(tr("&UP"));
  UP1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
  DOWN1 = Edit1->addAction(tr("&DOWN"));
  DOWN1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
  N1 = Edit1->addSeparator();
  Kill1 = Edit1->addAction(tr("&Kill"));
  Kill1->setShortcut(QKeySequence(Qt::Key_Delete));
  Play1 = Edit1->addAction(tr("&Play"));
  Play1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  Reflesh1 = Edit1->addAction(tr("&Reflesh"));
  Reflesh1->setShortcut(QKeySequence(Qt::Key_F5));
  CheckDrive1 = Edit1->addAction(tr("&Check drive"));
  Eject1 = Edit1->addAction(tr("&Eject"));
  Edit1->addSeparator();
  SortBy1 = Edit1->addMenu(tr("&Sort by"));
  // Each key gets two entries, ascending and reversed.
  const std::pair<const char*, ops::SortBy> sorts[] = {
      {QT_TR_NOOP("&Artist"), ops::SortBy::Artist},
      {QT_TR_NOOP("Al&bum, then track"), ops::SortBy::Album},
      {QT_TR_NOOP("&Title"), ops::SortBy::Title},
      {QT_TR_NOOP("&File name"), ops::SortBy::FileName}};
  for (const auto& [caption, by] : sorts) {
    const ops::SortBy key = by;
    connect(SortBy1->addAction(tr(caption)), &QAction::triggered, this,
            [this, key] { SortTracks(key, ops::SortOrder::Ascending); });
    // The mnemonic is stripped from the reversed caption, so "&Artist" gives "Artist, reversed",
    // which does not claim the same Alt letter.
    connect(SortBy1->addAction(tr("%1, reversed").arg(tr(caption).remove(QLatin1Char('&')))),
            &QAction::triggered, this,
            [this, key] { SortTracks(key, ops::SortOrder::Descending); });
  }
  SelectDuplicates1 = Edit1->addAction(tr("Select d&uplicates"));

  View1 = menuBar()->addMenu(tr("&View"));
  ListSelect1 = View1->addAction(tr("&ListSelect"));
  ListSelect1->setCheckable(true);

  Help1 = menuBar()->addMenu(tr("&Help"));
  OpenLog1 = Help1->addAction(tr("Open the &log"));
  OpenLog1->setToolTip(tr("What was written to drives, and what failed and why"));
}

void TMainForm::ConnectHandlers() {
  connect(WriteButton, &QPushButton::clicked, this, &TMainForm::WriteButtonClick);
  connect(CurrentDrive1, &QAction::triggered, this, &TMainForm::CurrentDrive1Click);
  connect(DirectWrite1, &QAction::triggered, this, &TMainForm::DirectWrite1Click);
  connect(SelectFont1, &QAction::triggered, this, &TMainForm::SelectFont1Click);
  connect(UnicodeTags1, &QAction::triggered, this, &TMainForm::UnicodeTags1Click);
  connect(ListSelect1, &QAction::triggered, this, &TMainForm::ListSelect1Click);
  connect(OpenLog1, &QAction::triggered, this, &TMainForm::OpenLog1Click);
  connect(UP1, &QAction::triggered, this, &TMainForm::UP1Click);
  connect(DOWN1, &QAction::triggered, this, &TMainForm::DOWN1Click);
  connect(Kill1, &QAction::triggered, this, &TMainForm::Kill1Click);
  connect(Play1, &QAction::triggered, this, &TMainForm::Play1Click);
  connect(Reflesh1, &QAction::triggered, this, &TMainForm::Reflesh1Click);
  connect(CheckDrive1, &QAction::triggered, this, &TMainForm::CheckDrive1Click);
  connect(Eject1, &QAction::triggered, this, &TMainForm::Eject1Click);
  connect(AddFiles1, &QAction::triggered, this, &TMainForm::AddFiles1Click);
  connect(AddFolder1, &QAction::triggered, this, &TMainForm::AddFolder1Click);
  connect(SelectDuplicates1, &QAction::triggered, this, &TMainForm::SelectDuplicates1Click);
  // SyncSelections runs before ShowLists redraws both views with the new filter text.
  connect(FilterEdit, &QLineEdit::textChanged, this, [this] {
    SyncSelections();
    ShowLists();
  });
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TMainForm::Play1Click);
  connect(ListView2, &QTreeWidget::itemDoubleClicked, this, &TMainForm::Play1Click);
  connect(PlayListListBox, &QListWidget::itemSelectionChanged, this,
          &TMainForm::PlayListListBoxClick);
  // A click on the row already highlighted shows it too (after New or Replace it is not shown).
  connect(PlayListListBox, &QListWidget::itemClicked, this, [this] {
    if (ops::shownPlaylist(*Work) != PlayListListBox->currentRow()) PlayListListBoxClick();
  });
  connect(ListNameEdit, &QLineEdit::textChanged, this, &TMainForm::ListNameEditChange);
  connect(UpButton, &QPushButton::clicked, this, &TMainForm::UpButtonClick);
  connect(DownButton, &QPushButton::clicked, this, &TMainForm::DownButtonClick);
  connect(KillButton, &QPushButton::clicked, this, &TMainForm::KillButtonClick);
  connect(NewListButton, &QPushButton::clicked, this, &TMainForm::NewListButtonClick);
  connect(ReplaceListButton, &QPushButton::clicked, this, &TMainForm::ReplaceListButtonClick);
  connect(WritePlaylistButton, &QPushButton::clicked, this, &TMainForm::WritePlaylistButtonClick);
  // activated fires only for a user's pick, not for setCurrentIndex. The item data is the drive
  // letter stored as an int by FillDriveBox and SetDriveBoxDrive.
  connect(DriveComboBox1, &QComboBox::activated, this, [this](int index) {
    DriveComboBox1Change(static_cast<char>(DriveComboBox1->itemData(index).toInt()));
  });
  ListView2->OnDragOver = [this](QObject* s, QObject* src, int x, int y, bool& accept) {
    ListView2DragOver(s, src, x, y, accept);
  };
  ListView2->OnDragDrop = [this](QObject* s, QObject* src, int x, int y) {
    ListView2DragDrop(s, src, x, y);
  };
  connect(LoadPlayerButton, &QPushButton::clicked, this, &TMainForm::LoadPlayerButtonClick);
  MountWatcher1->OnChange = [this] { MountsChanged(); };
  DropDst1->OnError = [this](const QString& message) { ShowMessage(message); };
  DropDst1->OnFileDrop = [this](QObject* s, const QStringList& files, int x, int y) {
    DropDst1FileDrop(s, files, x, y);
  };
  // Both drop targets report errors through the same message handler.
  DropDst2->OnError = DropDst1->OnError;
  DropDst2->OnFileDrop = [this](QObject* s, const QStringList& files, int x, int y) {
    DropDst2FileDrop(s, files, x, y);
  };
}

void TMainForm::ReadSettings() {
  const ops::Settings settings = ops::loadSettings(FSettingsPath);
  move(settings.left, settings.top);
  setWindowState(settings.initMax ? Qt::WindowMaximized : Qt::WindowNoState);
  // Before the first read of the drive, which takes them.
  UnicodeTags1->setChecked(settings.unicodeTags);
  FTagCodePage = settings.tagCodePage;
  for (QAction* action : TagCodePage1->actions())
    action->setChecked(action->data().toString().toStdString() == FTagCodePage);

  // An empty saved drive gives '\0'; SetDriveBoxDrive then clears the box, and Reflesh1Click still
  // runs. A saved "E" selects drive 'e'.
  const char first = settings.drive.empty() ? '\0' : settings.drive[0];
  // No drive until the user picks one: a guess could make the host's own
  // folders the target of a write.
  if (first != '?') {
    SetDriveBoxDrive(first);
    Reflesh1Click();  // the gauge too
  }
  // These modes are applied after the first read; only the tag settings above have to come before
  // it.
  CurrentDrive1->setChecked(settings.currentDriveMode);
  DirectWrite1->setChecked(settings.directWriteMode);
  CopyDuplicates1->setChecked(settings.copyDuplicates);
  for (QAction* action : Loudness1->actions())
    action->setChecked(action->data().toString().toStdString() ==
                       ops::loudnessName(settings.convertLoudness));
  WriteButton->setVisible(!DirectWrite1->isChecked());
  ListSelect1->setChecked(settings.listSelect);
  SelectGroupBox->setVisible(ListSelect1->isChecked());
  // The label format and font name are kept in the settings as CP932 bytes; FormClose converts
  // them back with toCp932.
  TitleViewEdit->setText(fromCp932(settings.labelFormat));
  // An empty saved name keeps the face chosen in BuildControls.
  if (!settings.fontName.empty()) FLabelFont.setFamily(fromCp932(settings.fontName));
  FLabelFont.setBold(settings.bold);
  FLabelFont.setItalic(settings.italic);
  FLabelFont.setUnderline(settings.underline);
  FLabelFont.setStrikeOut(settings.strikeOut);
  FConfirmDelete = settings.confirmDelete;
  // Saved widths are set after the rows, so they replace the widths fitted to the texts once.
  ListView1->SetColumnWidths(QString::fromStdString(settings.columns1));
  ListView2->SetColumnWidths(QString::fromStdString(settings.columns2));
}

bool TMainForm::FormClose() {
  // The file is read again and only the fields below are overwritten. Fields this form does not
  // set, such as the loudness LoudnessClick stores, keep their saved values.
  ops::Settings settings = ops::loadSettings(FSettingsPath);
  const QPoint at = pos();
  settings.top = at.y();
  settings.left = at.x();
  settings.initMax = isMaximized();
  // No drive is saved as an empty string, which ReadSettings reads back as '\0'.
  settings.drive = FDriveBoxDrive != 0 ? std::string(1, FDriveBoxDrive) : std::string();
  settings.currentDriveMode = CurrentDrive1->isChecked();
  settings.directWriteMode = DirectWrite1->isChecked();
  settings.copyDuplicates = CopyDuplicates1->isChecked();
  settings.listSelect = ListSelect1->isChecked();
  settings.labelFormat = LabelFormat();
  settings.fontName = toCp932(FLabelFont.family());
  settings.bold = FLabelFont.bold();
  settings.italic = FLabelFont.italic();
  settings.underline = FLabelFont.underline();
  settings.strikeOut = FLabelFont.strikeOut();
  settings.confirmDelete = FConfirmDelete;
  settings.unicodeTags = UnicodeTags1->isChecked();
  settings.tagCodePage = FTagCodePage;
  settings.columns1 = ListView1->ColumnWidths().toStdString();
  settings.columns2 = ListView2->ColumnWidths().toStdString();
  // A failed write returns false, and closeEvent then keeps the window open.
  if (ops::saveSettings(FSettingsPath, settings)) return true;
  ShowMessage(tr("%1 cannot be written.").arg(QString::fromStdString(FSettingsPath.string())));
  return false;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Checked first: while RunWork runs, no question is asked and no settings are saved.
  if (FWorking) {
    event->ignore();
    StatusBar1->showMessage(tr("The window closes once the work in progress ends or is cancelled."),
                            4000);
    return;
  }
  // Cancel, or a write that left changes behind, keeps the window open; settings are saved only
  // after this passes.
  if (!SettleUnwritten()) {
    event->ignore();
    return;
  }
  if (FormClose())
    event->accept();
  else
    event->ignore();
}

void TMainForm::FillDriveBox() {
  // The blocker keeps clear() and addItem() from emitting signals while the box is rebuilt.
  const QSignalBlocker block(DriveComboBox1);
  DriveComboBox1->clear();
  FDrives = ops::driveList(FEnv.driveTable());
  for (const ops::DriveChoice& e : FDrives) {
    // Each entry reads like "e:" or "e: [VOL]", and its data is the letter.
    QString text = QString(QLatin1Char(e.letter)) + QLatin1Char(':');
    if (!e.volumeName.empty())
      text += QStringLiteral(" [%1]").arg(QString::fromStdString(e.volumeName));
    DriveComboBox1->addItem(text, static_cast<int>(e.letter));
  }
  // The drive chosen before the rebuild is selected again; if it is no longer listed,
  // SetDriveBoxDrive adds it.
  SetDriveBoxDrive(FDriveBoxDrive);
}

void TMainForm::SetDriveBoxDrive(char letter) {
  // Letters are kept lowercase: 'E' becomes 'E' - 'A' + 'a' = 'e'.
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  FDriveBoxDrive = letter;
  const QSignalBlocker block(DriveComboBox1);
  // Zero means no drive: the box shows no selection.
  if (letter == 0) {
    DriveComboBox1->setCurrentIndex(-1);
    return;
  }
  int at = DriveComboBox1->findData(static_cast<int>(letter));
  if (at < 0) {
    // A letter with no drive still becomes the device drive; show it plainly.
    DriveComboBox1->addItem(QString(QLatin1Char(letter)) + QLatin1Char(':'),
                            static_cast<int>(letter));
    at = DriveComboBox1->count() - 1;
  }
  DriveComboBox1->setCurrentIndex(at);
}

// In CurrentDrive mode the drive holding the executable replaces the box's choice. Either result
// is lowercased the same way as in SetDriveBoxDrive.
char TMainForm::GetDeviceDrive() const {
  char c = FDriveBoxDrive;
  if (CurrentDrive1->isChecked()) c = ops::driveHolding(FEnv.driveTable(), FEnv.executable);
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return c;
}

ops::DriveRef TMainForm::DeviceDrive() const {
  return ops::driveFor(FEnv.driveTable(), GetDeviceDrive());
}

// Only the face and styles are passed on; the pixel size set in BuildControls is not part of the
// label font.
ops::LabelFont TMainForm::LabelFont() const {
  ops::LabelFont font;
  font.face = FLabelFont.family().toStdString();
  font.bold = FLabelFont.bold();
  font.italic = FLabelFont.italic();
  font.underline = FLabelFont.underline();
  font.strikeOut = FLabelFont.strikeOut();
  return font;
}

// The edit's text is converted to CP932 bytes for the label code and the settings file.
std::string TMainForm::LabelFormat() const { return toCp932(TitleViewEdit->text()); }

ops::LabelSettings TMainForm::LabelSettings() const { return {LabelFormat(), LabelFont()}; }

ops::TagSettings TMainForm::TagSettings() const {
  return {UnicodeTags1->isChecked(), FTagCodePage};
}

// Reload runs only when a drive is loaded and nothing is waiting to be written.
void TMainForm::UnicodeTags1Click() {
  // Unwritten work is not dropped for a way of reading: it applies from the next read.
  if (ops::isLoaded(*Work) && !ops::hasUnwrittenChanges(*Work)) Reload();
}

// Picking the page already in use does nothing; otherwise the new page goes through the same
// reload rule as UnicodeTags1Click.
void TMainForm::TagCodePageClick(const std::string& codePage) {
  if (codePage == FTagCodePage) return;
  FTagCodePage = codePage;
  UnicodeTags1Click();
}

// The level is saved at once with a read-modify-write of the settings file, not at close;
// FormClose keeps it because it does not set that field.
void TMainForm::LoudnessClick(ops::Loudness loudness) {
  ops::Settings settings = ops::loadSettings(FSettingsPath);
  settings.convertLoudness = loudness;
  if (ops::saveSettings(FSettingsPath, settings)) return;
  ShowMessage(tr("The loudness setting could not be kept: %1 cannot be written.")
                  .arg(QString::fromStdString(FSettingsPath.string())));
}

// Hiding the box shows that the drive comes from the executable's location; the drive is read
// again under the new rule.
void TMainForm::CurrentDrive1Click() {
  DriveComboBox1->setVisible(!CurrentDrive1->isChecked());
  Reflesh1Click();
}

// Toggling either way writes the drive's lists when a drive is loaded or tracks are pending.
void TMainForm::DirectWrite1Click() {
  WriteButton->setVisible(!DirectWrite1->isChecked());
  // The toggle writes the drive's lists; with no drive and nothing waiting
  // there is nothing to write and nothing to say.
  if (ops::isLoaded(*Work) || ops::hasPendingTracks(*Work)) WriteButtonClick();
}

void TMainForm::ListSelect1Click() { SelectGroupBox->setVisible(ListSelect1->isChecked()); }

void TMainForm::SelectFont1Click() {
  // Made when first asked for: its list of faces loads every font installed.
  if (FontDialog1 == nullptr) FontDialog1 = new TFontPicker(this);
  // The size limits and the current label font are set again on each opening; FLabelFont changes
  // only if the dialog is accepted.
  FontDialog1->SetMinSize(8);
  FontDialog1->SetMaxSize(14);
  FontDialog1->SetFont(FLabelFont);
  if (FontDialog1->Execute()) FLabelFont = FontDialog1->Font();
}

void TMainForm::UpdateCapacityGauge() { ShowCapacity(MeasureCapacity(FEnv.diskSpace, *Work)); }

// A loaded drive that is not valid is measured as a default ops::DiskSpace rather than queried.
ops::Space TMainForm::MeasureCapacity(
    const std::function<ops::DiskSpace(const ops::DriveRef&)>& diskSpace,
    const ops::Workspace& work) {
  const ops::DriveRef drive = ops::loadedDrive(work);
  return ops::spaceFor(work, drive.valid() ? diskSpace(drive) : ops::DiskSpace{});
}

void TMainForm::ShowCapacity(const ops::Space& capacity) {
  FCapacity = capacity;
  // Whether the tracks fit is the write's to judge, in the drive's blocks: the
  // gauge only shows it. A drive that cannot be queried is not there to write.
  WriteButton->setEnabled(FCapacity.size >= 0);
  // FUSE and network file systems may report no blocks at all.
  CGauge1->SetCaption(FCapacity.sizeUnknown() ? tr("size unknown") : QString());
  // With no usable size, the gauge shows 0 of 100: white when the size is unknown, red otherwise.
  if (FCapacity.size <= 0) {
    CGauge1->SetMaxValue(100);
    CGauge1->SetProgress(0);
    CGauge1->SetBackColor(FCapacity.sizeUnknown() ? Qt::white : Qt::red);
    ShowState();
    return;
  }
  CGauge1->SetBackColor(Qt::white);
  CGauge1->SetMaxValue(FCapacity.size);
  CGauge1->SetProgress(FCapacity.total);
  // The check reads the values back from the gauge, so a total equal to the size, for example 4 GB
  // of tracks on a 4 GB drive, draws the bar in red.
  CGauge1->SetForeColor(CGauge1->Progress() == CGauge1->MaxValue() ? Qt::red : Qt::black);
  ShowState();
}

// Returns the index of the button pressed in the order given, as Confirm and SettleUnwritten rely
// on.
int TMainForm::Ask(const QString& text, const QStringList& buttons, bool* dontAskAgain) {
  return AskBox(TBoxText{text, {}, {}}, buttons, dontAskAgain);
}

bool TMainForm::RunWork(const QString& title, const std::function<void(TWorkProgress&)>& work) {
  // The worker holds a copy of the lists: a command or a drop meanwhile would be lost.
  QList<QAction*> disabled;
  // Only actions that were enabled are disabled and remembered, so one disabled before the work
  // stays disabled afterwards.
  for (QAction* action : findChildren<QAction*>()) {
    if (action->isEnabled()) {
      action->setEnabled(false);
      disabled.append(action);
    }
  }
  QWidget* focus = focusWidget();
  QString failure;
  {
    // Input is dropped rather than the controls disabled: a reload takes a blink, and a
    // window greyed and restored around it would be painted twice over for nothing.
    const TInputBlock block(this);
    // FWorking is true for the whole run and restored when the block ends; closeEvent checks it to
    // refuse closing.
    const QScopedValueRollback working(FWorking, true);
    StatusBar1->showMessage(title + QStringLiteral("..."));
    failure = RunInBackground(this, title, work);
    StatusBar1->clearMessage();
  }
  for (QAction* action : disabled) action->setEnabled(true);
  // Focus returns to the widget that held it before the work started.
  if (focus != nullptr) focus->setFocus();
  // RunInBackground reports success as an empty message; any other text is the failure shown
  // below.
  if (failure.isEmpty()) return true;
  ShowMessage(tr("%1 stopped on an internal error: %2. The lists are kept as they "
                 "were; read the drive again (F5) to see what it holds now.")
                  .arg(title, failure));
  return false;
}

bool TMainForm::Confirm(const QString& question) {
  // An environment hook answers in place of the dialog; otherwise button 0, Yes, means consent.
  if (FEnv.confirm) return FEnv.confirm(question);
  return Ask(question, {tr("Yes"), tr("No")}, nullptr) == 0;
}

bool TMainForm::ConfirmDelete(const QString& what) {
  if (!FConfirmDelete) return true;
  bool dontAsk = false;
  // "Don't ask again" counts only when Delete is chosen. FormClose then saves the choice, so it
  // holds in later runs.
  const bool yes = Ask(what, {tr("Delete"), tr("Cancel")}, &dontAsk) == 0;
  if (yes && dontAsk) FConfirmDelete = false;
  return yes;
}

bool TMainForm::SettleUnwritten() {
  if (!ops::hasUnwrittenChanges(*Work)) return true;
  // F5 again while the question is up: the one question answers for both.
  if (FSettling) return false;
  const QScopedValueRollback settling(FSettling, true);
  const int choice = Ask(tr("Some changes are not written to %1: yet.")
                             .arg(QLatin1Char(ops::loadedDrive(*Work).letter)),
                         {tr("Write"), tr("Discard"), tr("Cancel")}, nullptr);
  // Button indices: 0 Write, 1 Discard, 2 Cancel. Any other result, such as a closed dialog,
  // counts as Cancel.
  if (choice == 1) return true;
  if (choice != 0) return false;
  // Tracks are written before playlists; either write may leave changes behind, which the return
  // below reports.
  WriteButtonClick();
  WritePlaylistButtonClick();
  // Whatever could not be written is still there: the user decides again.
  return !ops::hasUnwrittenChanges(*Work);
}

void TMainForm::ShowState() {
  const bool modified = ops::hasUnwrittenChanges(*Work);
  const bool loaded = ops::isLoaded(*Work);
  QString title = QStringLiteral("Trackdeck");
  QString status;
  // A loaded drive gives a title like "Trackdeck — e: [VOL]" and a status like "e: · tracks ·
  // playlists · free of size". A leading "*" marks unwritten changes.
  if (loaded) {
    QString drive = QStringLiteral("%1:").arg(QLatin1Char(ops::loadedDrive(*Work).letter));
    if (!FLoadedVolume.isEmpty()) drive += QStringLiteral(" [%1]").arg(FLoadedVolume);
    title += QStringLiteral(" \u2014 ") + drive;
    status = QStringLiteral("%1 \u00b7 %2 \u00b7 %3")
                 .arg(drive, TrackCountText(), PlaylistCountText(ops::playlistCount(*Work)));
    // A removed player replaces the whole status line, hiding the size part.
    if (ops::driveGone(*Work)) {
      status = tr("The player %1 was removed: nothing is written to it until it is "
                  "back and read again (F5).")
                   .arg(drive);
    } else if (FCapacity.sizeUnknown()) {
      status += QStringLiteral(" \u00b7 ") + tr("the drive does not tell its size");
    } else if (FCapacity.size > 0) {
      status += QStringLiteral(" \u00b7 ") + tr("%1 free of %2")
                                                 .arg(QLocale().formattedDataSize(FCapacity.free),
                                                      QLocale().formattedDataSize(FCapacity.size));
    }
  } else {
    status = tr("No drive read: choose the player's drive in the drive box.");
  }
  if (modified) title = QStringLiteral("*") + title;
  setWindowTitle(title);
  StatusLabel->setText(status);
  ShowFirstRun(loaded);
  // Hidden only while a drive is loaded; when none is read, ShowFirstRun decides.
  if (loaded) PlayerPanel->hide();  // a drive is read: no offer to read another
  CheckDrive1->setEnabled(loaded);
  EnableDriveCommands(loaded);
  const bool tracksChanged = ops::tracksUnwritten(*Work);
  // Only one button is ever bold: Write when the tracks are unwritten, Write playlist when the
  // only unwritten changes are elsewhere.
  QFont bold = WriteButton->font();
  bold.setBold(tracksChanged);
  WriteButton->setFont(bold);
  bold.setBold(modified && !tracksChanged);
  WritePlaylistButton->setFont(bold);
  ShowUndoState();
}

// The message has no footer; ShowFailure below adds the log path as its footer.
void TMainForm::ShowMessage(const QString& text, const QString& details) {
  ShowBox(text, details, {});
}

void TMainForm::ShowFailure(const QString& text, const QString& details) {
  ShowBox(
      text, details,
      tr("Details are in the log: %1").arg(QString::fromStdString(ops::driveLogFile().string())));
}

void TMainForm::ShowBox(const QString& text, const QString& details, const QString& footer,
                        bool information) {
  const TBoxText said{text, details, footer};
  // An environment hook receives the joined text in place of the modal box; otherwise the box
  // shows a warning icon unless information is asked for.
  if (FEnv.showMessage) {
    FEnv.showMessage(said.Joined());
    return;
  }
  (void)TMessageBox::Exec(this, information ? QMessageBox::Information : QMessageBox::Warning, said,
                          {tr("OK")});
}
