// TControlHook: an event filter on the hooked widget standing in for a window-procedure hook.
#include "filedrop/ctlhook.h"

#include <QEvent>

#include <stdexcept>

TControlHook::TControlHook(QObject* owner) : QObject(owner) {}

TControlHook::~TControlHook() { EnableHook(false); }

void TControlHook::Loaded() { SetControl(FControl); }

// Unhooks first, so the filter and the destroyed connection leave the old widget before the new
// target is looked up; the rehook throws for htForm when no window is found.
void TControlHook::SetControl(QWidget* value) {
  EnableHook(false);
  FControl = value;
  EnableHook(true);
}

void TControlHook::SetTarget(THookTarget value) {
  EnableHook(false);
  FTarget = value;
  EnableHook(true);
}

// With htControl the control itself, possibly null; otherwise the control's top-level window, or,
// with no control, the window of the nearest widget among the owner's ancestors.
QWidget* TControlHook::DetectTargetComponent() const {
  if (FTarget == htControl) return FControl;
  if (FControl) return FControl->window();
  for (QObject* o = parent(); o != nullptr; o = o->parent()) {
    if (auto* w = qobject_cast<QWidget*>(o)) return w->window();
  }
  return nullptr;
}

// Disabling removes the filter and the destroyed connection from the watched widget; enabling
// hooks whatever DetectTargetComponent gives, so with htControl and no control the hook simply
// stays off.
void TControlHook::EnableHook(bool enable) {
  if (!enable) {
    if (FHooked) {
      FHooked->removeEventFilter(this);
      disconnect(FHooked, &QObject::destroyed, this, nullptr);
    }
    FHooked = nullptr;
    FHookHandle = false;
    return;
  }
  QWidget* target = DetectTargetComponent();
  if (target == nullptr) {
    if (FTarget == htForm)
      throw std::runtime_error(tr("The window to hook cannot be found.").toStdString());
    return;
  }
  FHooked = target;
  FHookHandle = true;
  connect(target, &QObject::destroyed, this, &TControlHook::Notification);
  target->installEventFilter(this);
}

// The QPointer may already be null when destroyed arrives, so a null FHooked also counts as the
// hooked widget going; a signal from any other object is ignored.
void TControlHook::Notification(QObject* removed) {
  if (removed != FHooked.data() && FHooked) return;
  // The widget is going away: forget it without touching it again.
  ControlChanged(ceDestroyed);
  FHooked = nullptr;
}

void TControlHook::ControlChanged(TControlEvent event) {
  FHookHandle = event != ceDestroyed && FHooked;
}

bool TControlHook::HandleMessage(QEvent*) { return false; }

// The handle state changes before HandleMessage runs, so an override already sees the new
// HasHandle for this event.
bool TControlHook::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FHooked.data()) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Destroy:
      ControlChanged(ceDestroyed);
      break;
    case QEvent::WinIdChange:
    case QEvent::Show:
      // The widget's window was made again: follow it.
      if (!FHookHandle) ControlChanged(ceRecreated);
      break;
    default:
      break;
  }
  return HandleMessage(event);
}
