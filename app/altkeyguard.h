// TAltKeyGuard: keeps Alt+letter out of a text box, where a disabled button's shortcut would type
// it.
#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

class TAltKeyGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // AltGr arrives as its own modifier and still types.
      if ((key->modifiers() & Qt::AltModifier) != 0 && !key->text().isEmpty()) return true;
    }
    return QObject::eventFilter(watched, event);
  }
};
