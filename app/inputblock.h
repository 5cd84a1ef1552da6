// TInputBlock: while it lives, the user's input to one window is dropped; the window keeps its
// look.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

class TInputBlock : public QObject {
 public:
  explicit TInputBlock(QWidget* window) : FWindow(window) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~TInputBlock() override { QCoreApplication::instance()->removeEventFilter(this); }
  TInputBlock(const TInputBlock&) = delete;
  TInputBlock& operator=(const TInputBlock&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsInput(event->type()) || !watched->isWidgetType()) return false;
    // Other windows, the progress dialog's Cancel among them, take input as before.
    if (static_cast<QWidget*>(watched)->window() != FWindow) return false;
    event->ignore();  // a drop refused, not taken
    return true;
  }

 private:
  static bool IsInput(QEvent::Type type) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::InputMethod:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
        return true;
      default:
        return false;
    }
  }

  QWidget* FWindow;
};
