// TDropDst: takes files dropped from the desktop on the hooked widget and reports them.
#pragma once

#include <QStringList>

#include <functional>

#include "filedrop/ctlhook.h"

class QDropEvent;

using TFileDropEvent = std::function<void(QObject* Sender, const QStringList& Files, int X, int Y)>;

class TDropDst : public TControlHook {
  Q_OBJECT

 public:
  explicit TDropDst(QObject* owner);

  void Loaded() override;

  TFileDropEvent OnFileDrop;

  [[nodiscard]] bool AcceptDrop() const { return FAcceptDrop; }
  void SetAcceptDrop(bool value);

  // Shows an error that escaped the handler; a message box unless replaced (tests).
  std::function<void(const QString& message)> OnError;

 protected:
  void ControlChanged(TControlEvent event) override;
  bool HandleMessage(QEvent* event) override;

 private:
  void SetDropAccept();
  void FileDrop(QDropEvent* drop);

  bool FAcceptDrop = true;
};
