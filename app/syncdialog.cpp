// TSyncDialog: the controls and what they do by themselves.
#include "app/syncdialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// ShowSourceState runs last because it reads the buttons and the list, which must exist by then.
TSyncDialog::TSyncDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SyncDialog"));
  setWindowTitle(tr("Sync"));
  resize(520, 380);
  auto* layout = new QVBoxLayout(this);
  PlayerLabel = new QLabel(this);
  PlayerLabel->setWordWrap(true);
  layout->addWidget(PlayerLabel);

  auto* sources = new QHBoxLayout();
  SourceList = new QListWidget(this);
  // Extended selection lets several sources be removed with one click.
  SourceList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  sources->addWidget(SourceList, 1);
  auto* sourceButtons = new QVBoxLayout();
  AddFolderButton = new QPushButton(tr("Add &folder..."), this);
  AddListButton = new QPushButton(tr("Add &list..."), this);
  RemoveButton = new QPushButton(tr("&Remove"), this);
  for (QPushButton* b : {AddFolderButton, AddListButton, RemoveButton}) sourceButtons->addWidget(b);
  sourceButtons->addStretch(1);
  sources->addLayout(sourceButtons);
  layout->addLayout(sources, 1);

  RemoveUnwantedBox = new QCheckBox(
      tr("Remove what the sources no longer hold (only tracks sync put there)"), this);
  FillBox = new QCheckBox(tr("Add what fits when not all does"), this);
  layout->addWidget(RemoveUnwantedBox);
  layout->addWidget(FillBox);
  ResultLabel = new QLabel(this);
  ResultLabel->setWordWrap(true);
  ResultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(ResultLabel);

  auto* actions = new QHBoxLayout();
  PlanButton = new QPushButton(tr("Show &plan"), this);
  ApplyButton = new QPushButton(tr("&Apply"), this);
  CloseButton = new QPushButton(tr("Close"), this);
  actions->addStretch(1);
  for (QPushButton* b : {PlanButton, ApplyButton, CloseButton}) {
    b->setAutoDefault(false);  // Enter in the list must not apply a sync
    actions->addWidget(b);
  }
  layout->addLayout(actions);

  // The inner lambda captures the member std::function by reference, not a copy. A handler
  // assigned after construction is therefore the one that runs, and one left empty does nothing.
  const auto call = [](const std::function<void()>& handler) {
    return [&handler] {
      if (handler) handler();
    };
  };
  connect(AddFolderButton, &QPushButton::clicked, this, call(OnAddFolder));
  connect(AddListButton, &QPushButton::clicked, this, call(OnAddList));
  connect(PlanButton, &QPushButton::clicked, this, call(OnPlan));
  connect(ApplyButton, &QPushButton::clicked, this, call(OnApply));
  connect(RemoveButton, &QPushButton::clicked, this, &TSyncDialog::RemoveButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
  // Remove is enabled only while something is selected.
  connect(SourceList, &QListWidget::itemSelectionChanged, this,
          [this] { RemoveButton->setEnabled(!SourceList->selectedItems().isEmpty()); });
  ShowSourceState();
}

QStringList TSyncDialog::Sources() const {
  QStringList sources;
  for (int i = 0; i < SourceList->count(); ++i) sources.append(SourceList->item(i)->text());
  return sources;
}

// Replacing the list only refreshes the buttons. It does not call OnSourcesChanged, so the window
// setting the sources is not told about its own change.
void TSyncDialog::SetSources(const QStringList& sources) {
  SourceList->clear();
  SourceList->addItems(sources);
  ShowSourceState();
}

// The listed copy grows as items are added, so repeats within the input are skipped too. For
// example, with {A} listed, the input {A, B, B, ""} adds B once and notifies once.
void TSyncDialog::AddSources(const QStringList& sources) {
  QStringList listed = Sources();
  bool added = false;
  for (const QString& source : sources) {
    if (source.isEmpty() || listed.contains(source)) continue;
    listed.append(source);
    SourceList->addItem(source);
    added = true;
  }
  if (added) SourcesChanged();
}

void TSyncDialog::SetPlayer(const QString& text) { PlayerLabel->setText(text); }

void TSyncDialog::SetResult(const QString& text) { ResultLabel->setText(text); }

QString TSyncDialog::Result() const { return ResultLabel->text(); }

void TSyncDialog::RemoveButtonClick() {
  const QList<QListWidgetItem*> chosen = SourceList->selectedItems();
  if (chosen.isEmpty()) return;
  // Deleting a QListWidgetItem takes it out of its list, so no separate remove step is needed.
  qDeleteAll(chosen);
  SourcesChanged();
}

// The buttons and result are refreshed before the window is notified.
void TSyncDialog::SourcesChanged() {
  ShowSourceState();
  if (OnSourcesChanged) OnSourcesChanged();
}

void TSyncDialog::ShowSourceState() {
  // A plan shown for other sources would mislead.
  ResultLabel->clear();
  // Plan and apply need at least one source.
  const bool any = SourceList->count() > 0;
  PlanButton->setEnabled(any);
  ApplyButton->setEnabled(any);
  RemoveButton->setEnabled(!SourceList->selectedItems().isEmpty());
}
