// TControlHook: watches every event of one widget (or of its window) through an event filter.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class QEvent;

enum THookTarget : std::uint8_t { htControl, htForm };
enum TControlEvent : std::uint8_t { ceCreated, ceDestroyed, ceRecreated };

class TControlHook : public QObject {
  Q_OBJECT

 public:
  explicit TControlHook(QObject* owner);
  ~TControlHook() override;

  // Call once the owner has set the component up: hooks again with the final settings.
  virtual void Loaded();

  [[nodiscard]] QWidget* Control() const { return FControl; }
  void SetControl(QWidget* value);
  [[nodiscard]] THookTarget Target() const { return FTarget; }
  // Throws std::runtime_error ("フック先を特定できません。") for htForm without a form.
  void SetTarget(THookTarget value);

  // The widget whose events are watched now; null when unhooked.
  [[nodiscard]] QWidget* Hooked() const { return FHooked; }

 protected:
  virtual void ControlChanged(TControlEvent event);
  // Sees every event of the hooked widget first; true consumes it.
  virtual bool HandleMessage(QEvent* event);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void EnableHook(bool enable);
  [[nodiscard]] QWidget* DetectTargetComponent() const;

  // The hooked widget is alive and has its window system resources.
  [[nodiscard]] bool HasHandle() const { return FHookHandle; }

 private:
  void Notification(QObject* removed);

  THookTarget FTarget = htControl;
  QPointer<QWidget> FControl;
  QPointer<QWidget> FHooked;
  bool FHookHandle = false;
};
