// TPanel: a container whose children sit at fixed places; some keep their distance to the right
// edge.
#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

class TPanel : public QWidget {
 public:
  explicit TPanel(QWidget* parent = nullptr) : QWidget(parent) {}

  // Keeps the child's current distance to the right edge when the panel resizes.
  void AnchorRight(QWidget* child) { FRightAnchored.append({child, width() - child->x()}); }

 protected:
  void resizeEvent(QResizeEvent*) override {
    for (const auto& [child, fromRight] : FRightAnchored)
      child->move(width() - fromRight, child->y());
  }

 private:
  QList<QPair<QWidget*, int>> FRightAnchored;
};
