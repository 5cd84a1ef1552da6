// TDropDst: drop registration is the hooked widget's acceptDrops; drops arrive as file URLs.
#include "filedrop/dropdst.h"

#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <exception>

namespace {

// Keeps only URLs that name local files, in the order given; null or URL-less data gives an empty
// list, which every caller treats as nothing to take.
QStringList localFiles(const QMimeData* mime) {
  QStringList files;
  if (mime == nullptr || !mime->hasUrls()) return files;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) files.append(url.toLocalFile());
  }
  return files;
}

}  // namespace

TDropDst::TDropDst(QObject* owner) : TControlHook(owner) {
  OnError = [](const QString& message) {
    QMessageBox::critical(nullptr, QStringLiteral("trackdeck"), message);
  };
}

void TDropDst::Loaded() {
  TControlHook::Loaded();
  SetDropAccept();
}

void TDropDst::SetAcceptDrop(bool value) {
  if (value == FAcceptDrop) return;
  FAcceptDrop = value;
  SetDropAccept();
}

// Touches only a hooked widget with a handle; it runs after loading, on each handle change and on
// each change of the flag, so acceptDrops follows the widget.
void TDropDst::SetDropAccept() {
  if (HasHandle() && Hooked() != nullptr) Hooked()->setAcceptDrops(FAcceptDrop);
}

void TDropDst::ControlChanged(TControlEvent event) {
  TControlHook::ControlChanged(event);
  SetDropAccept();
}

// Drags are taken only while drops are accepted and local files are offered; otherwise false lets
// the widget handle them. A drop is always accepted and consumed, and exceptions from the handler
// go to OnError, empty for non-standard ones, so none leave the event loop.
bool TDropDst::HandleMessage(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!FAcceptDrop || localFiles(drag->mimeData()).isEmpty()) return false;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      try {
        FileDrop(drop);
      } catch (const std::exception& e) {
        if (OnError) OnError(QString::fromUtf8(e.what()));
      } catch (...) {
        if (OnError) OnError(QString());
      }
      drop->acceptProposedAction();
      return true;
    }
    default:
      return TControlHook::HandleMessage(event);
  }
}

// Nothing happens without a handler or local files; the position is in the hooked widget's
// coordinates, rounded to whole pixels.
void TDropDst::FileDrop(QDropEvent* drop) {
  if (!OnFileDrop) return;
  const QStringList files = localFiles(drop->mimeData());
  if (files.isEmpty()) return;
  const QPoint at = drop->position().toPoint();
  OnFileDrop(this, files, at.x(), at.y());
}
