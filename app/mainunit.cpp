// TMainForm: construction, controls, menus, settings, modes, the gauge and the connect() block.
#include "app/mainunit.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include <unistd.h>

#include <cstdlib>

#include "app/cgauge.h"
#include "app/drivecombobox.h"
#include "app/fontpicker.h"
#include "app/listview.h"
#include "app/panel.h"
#include "app/qtext.h"
#include "device/labelrenderer.h"
#include "filedrop/dropdst.h"
#include "ops/settings.h"

namespace {

namespace fs = std::filesystem;

const QString kDefaultFace = QString::fromUtf8(device::LabelFont{}.face);
constexpr char kDefaultFormat[] = "%1 - %4";

QPushButton* makeButton(QWidget* parent, const char* caption, int x, int y) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setGeometry(x, y, 49, 17);
  return b;
}

TListView* makeListView(QWidget* parent, const QStringList& columns) {
  auto* view = new TListView(parent);
  view->setHeaderLabels(columns);
  return view;
}

}  // namespace

TMainForm::TMainForm(TMainFormEnv env, QWidget* parent)
    : QMainWindow(parent), FEnv(std::move(env)) {
  if (FEnv.executable.empty()) FEnv.executable = platform::executablePath();
  if (!FEnv.driveTable) FEnv.driveTable = [] { return platform::DriveTable::load(true); };
  if (!FEnv.diskSpace) {
    FEnv.diskSpace = [](const platform::Drive& d) { return platform::queryDiskSpace(d.root()); };
  }
  FSettingsPath =
      FEnv.settingsPath.empty() ? DefaultSettingsPath(FEnv.executable) : FEnv.settingsPath;
  device::registerFontSubstitutes();

  BuildControls();
  BuildMenus();
  ConnectHandlers();
  Catalogue.ShownPlaylist = 0;  // the first reload sets -1
  ReadSettings();
}

TMainForm::~TMainForm() = default;

fs::path TMainForm::DefaultSettingsPath(const fs::path& executable) {
  return ops::settingsPath(executable);
}

void TMainForm::BuildControls() {
  setWindowTitle(QStringLiteral("MainForm"));
  resize(651, 445);
  FLabelFont = QFont(kDefaultFace);
  FLabelFont.setPixelSize(12);
  setFont(FLabelFont);

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setHandleWidth(5);
  Splitter1->setChildrenCollapsible(false);
  setCentralWidget(Splitter1);

  GroupBox1 = new QGroupBox(QStringLiteral("ALL"), Splitter1);
  GroupBox1->setMinimumWidth(4);
  GroupBox2 = new QGroupBox(QStringLiteral("PlayList"), Splitter1);
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({345, 651 - 345 - 5});

  auto* left = new QVBoxLayout(GroupBox1);
  left->setContentsMargins(2, 2, 2, 2);
  left->setSpacing(0);
  auto* panel1 = new TPanel(GroupBox1);
  Panel1 = panel1;
  Panel1->setFixedHeight(19);
  Panel1->resize(341, 19);
  auto* driveBox = new TDriveComboBox(Panel1);
  driveBox->OnDropDown = [this] { FillDriveBox(); };
  DriveComboBox1 = driveBox;
  DriveComboBox1->setGeometry(0, 0, 137, 19);
  TitleViewEdit = new QLineEdit(QStringLiteral("TitleViewEdit"), Panel1);
  TitleViewEdit->setGeometry(144, 0, 65, 20);
  WriteButton = makeButton(Panel1, "&Write", 288, 0);
  panel1->AnchorRight(WriteButton);
  ListView1 = makeListView(
      GroupBox1, {QStringLiteral("FileName"), QStringLiteral("Title"), QStringLiteral("Artist"),
                  QStringLiteral("Album"), QStringLiteral("FileLength")});
  ListView1->setDragEnabled(true);
  ListView1->setDragDropMode(QAbstractItemView::DragOnly);
  Panel2 = new QWidget(GroupBox1);
  Panel2->setFixedHeight(26);
  auto* gaugeLayout = new QVBoxLayout(Panel2);
  gaugeLayout->setContentsMargins(0, 0, 0, 0);
  CGauge1 = new TCGauge(Panel2);
  gaugeLayout->addWidget(CGauge1);
  StatusBar1 = new QStatusBar(GroupBox1);
  StatusBar1->setFixedHeight(19);
  StatusBar1->setSizeGripEnabled(false);
  left->addWidget(Panel1);
  left->addWidget(ListView1, 1);
  left->addWidget(Panel2);
  left->addWidget(StatusBar1);

  auto* right = new QVBoxLayout(GroupBox2);
  right->setContentsMargins(2, 2, 2, 2);
  right->setSpacing(0);
  ListView2 = makeListView(GroupBox2, {QStringLiteral("FileName"), QStringLiteral("Title"),
                                       QStringLiteral("Artist"), QStringLiteral("Album")});
  ListView2->setAcceptDrops(true);
  ListView2->setDragDropMode(QAbstractItemView::DropOnly);
  SelectGroupBox = new QGroupBox(QStringLiteral("Select"), GroupBox2);
  SelectGroupBox->setFixedHeight(187);
  right->addWidget(ListView2, 1);
  right->addWidget(SelectGroupBox);

  auto* select = new QVBoxLayout(SelectGroupBox);
  select->setContentsMargins(2, 2, 2, 2);
  select->setSpacing(0);
  PlayListListBox = new QListWidget(SelectGroupBox);
  PlayListListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  Panel3 = new QWidget(SelectGroupBox);
  Panel3->setFixedHeight(55);
  select->addWidget(PlayListListBox, 1);
  select->addWidget(Panel3);
  UpButton = makeButton(Panel3, "&UP", 8, 6);
  DownButton = makeButton(Panel3, "&DOWN", 56, 6);
  KillButton = makeButton(Panel3, "&Kill", 104, 6);
  NewListButton = makeButton(Panel3, "&New", 8, 30);
  ReplaceListButton = makeButton(Panel3, "&Replace", 56, 30);
  WritePlaylistButton = makeButton(Panel3, "Wr&ite", 104, 30);
  for (QPushButton* b : {UpButton, DownButton, KillButton, NewListButton, ReplaceListButton}) {
    b->setEnabled(false);
  }
  ListNameEdit = new QLineEdit(Panel3);
  ListNameEdit->setGeometry(160, 22, 121, 20);
  ListNameLabel = new QLabel(QStringLiteral("Play&ListName"), Panel3);
  ListNameLabel->setBuddy(ListNameEdit);
  ListNameLabel->adjustSize();
  ListNameLabel->move(160, 22 - 3 - ListNameLabel->height());

  FontDialog1 = new TFontPicker(this);
  DropDst1 = new TDropDst(this);
  DropDst1->SetTarget(htControl);
  DropDst1->SetControl(GroupBox1);
  DropDst1->Loaded();
  FillDriveBox();
}

void TMainForm::BuildMenus() {
  Mode1 = menuBar()->addMenu(QStringLiteral("&Mode"));
  CurrentDrive1 = Mode1->addAction(QStringLiteral("&CurrentDrive"));
  DirectWrite1 = Mode1->addAction(QStringLiteral("&DirectWrite"));
  SelectFont1 = Mode1->addAction(QStringLiteral("Select&Font"));
  CurrentDrive1->setCheckable(true);
  DirectWrite1->setCheckable(true);

  Edit1 = menuBar()->addMenu(QStringLiteral("&Edit"));
  UP1 = Edit1->addAction(QStringLiteral("&UP"));
  UP1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
  DOWN1 = Edit1->addAction(QStringLiteral("&DOWN"));
  DOWN1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
  N1 = Edit1->addSeparator();
  Kill1 = Edit1->addAction(QStringLiteral("&Kill"));
  Kill1->setShortcut(QKeySequence(Qt::Key_Delete));
  Play1 = Edit1->addAction(QStringLiteral("&Play"));
  Play1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  Reflesh1 = Edit1->addAction(QStringLiteral("&Reflesh"));
  Reflesh1->setShortcut(QKeySequence(Qt::Key_F5));
  CheckDrive1 = Edit1->addAction(QStringLiteral("&Check drive"));

  View1 = menuBar()->addMenu(QStringLiteral("&View"));
  ListSelect1 = View1->addAction(QStringLiteral("&ListSelect"));
  ListSelect1->setCheckable(true);
}

void TMainForm::ConnectHandlers() {
  connect(WriteButton, &QPushButton::clicked, this, &TMainForm::WriteButtonClick);
  connect(CurrentDrive1, &QAction::triggered, this, &TMainForm::CurrentDrive1Click);
  connect(DirectWrite1, &QAction::triggered, this, &TMainForm::DirectWrite1Click);
  connect(SelectFont1, &QAction::triggered, this, &TMainForm::SelectFont1Click);
  connect(ListSelect1, &QAction::triggered, this, &TMainForm::ListSelect1Click);
  connect(UP1, &QAction::triggered, this, &TMainForm::UP1Click);
  connect(DOWN1, &QAction::triggered, this, &TMainForm::DOWN1Click);
  connect(Kill1, &QAction::triggered, this, &TMainForm::Kill1Click);
  connect(Play1, &QAction::triggered, this, &TMainForm::Play1Click);
  connect(Reflesh1, &QAction::triggered, this, &TMainForm::Reflesh1Click);
  connect(CheckDrive1, &QAction::triggered, this, &TMainForm::CheckDrive1Click);
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TMainForm::Play1Click);
  connect(ListView2, &QTreeWidget::itemDoubleClicked, this, &TMainForm::Play1Click);
  connect(PlayListListBox, &QListWidget::itemSelectionChanged, this,
          &TMainForm::PlayListListBoxClick);
  connect(ListNameEdit, &QLineEdit::textChanged, this, &TMainForm::ListNameEditChange);
  connect(UpButton, &QPushButton::clicked, this, &TMainForm::UpButtonClick);
  connect(DownButton, &QPushButton::clicked, this, &TMainForm::DownButtonClick);
  connect(KillButton, &QPushButton::clicked, this, &TMainForm::KillButtonClick);
  connect(NewListButton, &QPushButton::clicked, this, &TMainForm::NewListButtonClick);
  connect(ReplaceListButton, &QPushButton::clicked, this, &TMainForm::ReplaceListButtonClick);
  connect(WritePlaylistButton, &QPushButton::clicked, this, &TMainForm::WritePlaylistButtonClick);
  connect(DriveComboBox1, &QComboBox::activated, this, [this](int index) {
    DriveComboBox1Change(static_cast<char>(DriveComboBox1->itemData(index).toInt()));
  });
  ListView2->OnDragOver = [this](QObject* s, QObject* src, int x, int y, bool& accept) {
    ListView2DragOver(s, src, x, y, accept);
  };
  ListView2->OnDragDrop = [this](QObject* s, QObject* src, int x, int y) {
    ListView2DragDrop(s, src, x, y);
  };
  DropDst1->OnError = [this](const QString& message) { ShowMessage(message); };
  DropDst1->OnFileDrop = [this](QObject* s, const QStringList& files, int x, int y) {
    DropDst1FileDrop(s, files, x, y);
  };
}

void TMainForm::ReadSettings() {
  const ops::Settings settings = ops::loadSettings(FSettingsPath);
  move(settings.left, settings.top);
  setWindowState(settings.initMax ? Qt::WindowMaximized : Qt::WindowNoState);

  const char first = settings.drive.empty() ? '\0' : settings.drive[0];
  // No drive until the user picks one: a guess could make the host's own
  // folders the target of a write.
  if (first != '?') {
    SetDriveBoxDrive(first);
    Reflesh1Click();
    UpdateCapacityGauge();
  }
  CurrentDrive1->setChecked(settings.currentDriveMode);
  DirectWrite1->setChecked(settings.directWriteMode);
  WriteButton->setVisible(!DirectWrite1->isChecked());
  ListSelect1->setChecked(settings.listSelect);
  SelectGroupBox->setVisible(ListSelect1->isChecked());
  TitleViewEdit->setText(fromCp932(settings.labelFormat));
  if (!settings.fontName.empty()) FLabelFont.setFamily(fromCp932(settings.fontName));
  FLabelFont.setBold(settings.bold);
  FLabelFont.setItalic(settings.italic);
  FLabelFont.setUnderline(settings.underline);
  FLabelFont.setStrikeOut(settings.strikeOut);
}

bool TMainForm::FormClose() {
  ops::Settings settings = ops::loadSettings(FSettingsPath);
  const QPoint at = pos();
  settings.top = at.y();
  settings.left = at.x();
  settings.initMax = isMaximized();
  settings.drive = FDriveBoxDrive != 0 ? std::string(1, FDriveBoxDrive) : std::string();
  settings.currentDriveMode = CurrentDrive1->isChecked();
  settings.directWriteMode = DirectWrite1->isChecked();
  settings.listSelect = ListSelect1->isChecked();
  settings.labelFormat = LabelFormat();
  settings.fontName = toCp932(FLabelFont.family());
  settings.bold = FLabelFont.bold();
  settings.italic = FLabelFont.italic();
  settings.underline = FLabelFont.underline();
  settings.strikeOut = FLabelFont.strikeOut();
  if (ops::saveSettings(FSettingsPath, settings)) return true;
  ShowMessage(
      QStringLiteral("%1 に書き込めません").arg(QString::fromStdString(FSettingsPath.string())));
  return false;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (FormClose())
    event->accept();
  else
    event->ignore();
}

void TMainForm::FillDriveBox() {
  const QSignalBlocker block(DriveComboBox1);
  DriveComboBox1->clear();
  const platform::DriveTable table = FEnv.driveTable();
  for (const platform::DriveEntry& e : table.entries()) {
    std::error_code ec;
    // The host's own root is never a player's drive.
    if (fs::equivalent(e.folder, "/", ec)) continue;
    QString text = QString(QLatin1Char(e.letter)) + QLatin1Char(':');
    if (!e.volumeName.empty())
      text += QStringLiteral(" [%1]").arg(QString::fromStdString(e.volumeName));
    DriveComboBox1->addItem(text, static_cast<int>(e.letter));
  }
  SetDriveBoxDrive(FDriveBoxDrive);
}

void TMainForm::SetDriveBoxDrive(char letter) {
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  FDriveBoxDrive = letter;
  const QSignalBlocker block(DriveComboBox1);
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

char TMainForm::GetDeviceDrive() const {
  char c = FDriveBoxDrive;
  if (CurrentDrive1->isChecked()) c = FEnv.driveTable().driveOf(FEnv.executable);
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return c;
}

platform::Drive TMainForm::DeviceDrive() const {
  return platform::Drive::fromTable(FEnv.driveTable(), GetDeviceDrive());
}

device::LabelFont TMainForm::LabelFont() const {
  device::LabelFont font;
  font.face = FLabelFont.family().toStdString();
  font.bold = FLabelFont.bold();
  font.italic = FLabelFont.italic();
  font.underline = FLabelFont.underline();
  font.strikeOut = FLabelFont.strikeOut();
  return font;
}

std::string TMainForm::LabelFormat() const { return toCp932(TitleViewEdit->text()); }

void TMainForm::CurrentDrive1Click() {
  DriveComboBox1->setVisible(!CurrentDrive1->isChecked());
  Reflesh1Click();
}

void TMainForm::DirectWrite1Click() {
  WriteButton->setVisible(!DirectWrite1->isChecked());
  WriteButtonClick();
}

void TMainForm::ListSelect1Click() { SelectGroupBox->setVisible(ListSelect1->isChecked()); }

void TMainForm::SelectFont1Click() {
  FontDialog1->SetMinSize(8);
  FontDialog1->SetMaxSize(14);
  FontDialog1->SetFont(FLabelFont);
  if (FontDialog1->Execute()) FLabelFont = FontDialog1->Font();
}

void TMainForm::UpdateCapacityGauge() {
  const platform::Drive& drive = Work.drive;
  const platform::DiskSpace space = drive.valid() ? FEnv.diskSpace(drive) : platform::DiskSpace{};
  FCapacity = tracks::computeCapacity(space, Rows1);
  WriteButton->setEnabled(FCapacity.fits());
  if (FCapacity.size == -1) {
    CGauge1->SetMaxValue(100);
    CGauge1->SetProgress(0);
    CGauge1->SetBackColor(Qt::red);
    return;
  }
  CGauge1->SetBackColor(Qt::white);
  CGauge1->SetMaxValue(FCapacity.size);
  CGauge1->SetProgress(FCapacity.total);
  CGauge1->SetForeColor(CGauge1->Progress() == CGauge1->MaxValue() ? Qt::red : Qt::black);
}

bool TMainForm::Confirm(const QString& question) {
  if (FEnv.confirm) return FEnv.confirm(question);
  return QMessageBox::question(this, QStringLiteral("trackdeck"), question) == QMessageBox::Yes;
}

void TMainForm::ShowLoadedDrive() {
  QString title = QStringLiteral("MainForm");
  if (Work.loaded()) {
    title += QStringLiteral(" - %1: %2")
                 .arg(QLatin1Char(Work.drive.letter()))
                 .arg(QString::fromStdString(Work.drive.root().string()));
  }
  setWindowTitle(title);
  CheckDrive1->setEnabled(Work.loaded());
}

void TMainForm::ShowMessage(const QString& text) {
  if (FEnv.showMessage)
    FEnv.showMessage(text);
  else
    QMessageBox::warning(this, QStringLiteral("trackdeck"), text);
}
