// TSyncDialog: File > Sync, the sources a player follows, the options, and the plan and apply
// buttons.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// The dialog holds what the user chose; the window plans, applies and picks files.
class TSyncDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TSyncDialog(QWidget* parent = nullptr);

  [[nodiscard]] QStringList Sources() const;
  void SetSources(const QStringList& sources);
  // Appends those not listed yet, in their order.
  void AddSources(const QStringList& sources);
  void SetPlayer(const QString& text);
  // The last plan's or apply's summary, under the buttons.
  void SetResult(const QString& text);
  [[nodiscard]] QString Result() const;

  QLabel* PlayerLabel;
  QListWidget* SourceList;
  QPushButton* AddFolderButton;
  QPushButton* AddListButton;
  QPushButton* RemoveButton;
  QCheckBox* RemoveUnwantedBox;
  QCheckBox* FillBox;
  QPushButton* PlanButton;
  QPushButton* ApplyButton;
  QPushButton* CloseButton;
  QLabel* ResultLabel;

  std::function<void()> OnAddFolder;
  std::function<void()> OnAddList;
  std::function<void()> OnPlan;
  std::function<void()> OnApply;
  // The list of sources changed (added or removed): the window remembers it.
  std::function<void()> OnSourcesChanged;

 private:
  void RemoveButtonClick();
  void SourcesChanged();
  // The buttons for the sources listed; a result shown before is cleared.
  void ShowSourceState();
};
