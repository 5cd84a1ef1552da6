// TDropDst on real Qt drag-and-drop events: names, order, drop point, acceptance, errors,
// retargeting.
#include <QGroupBox>
#include <QMainWindow>
#include <QMimeData>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <stdexcept>

#include "filedrop/dropdst.h"

namespace {

// Sends enter, move and drop for the URLs at a point of the widget; true when the drop was taken.
bool dropOn(QWidget* widget, const QList<QUrl>& urls, QPoint at) {
  // The events hold only a pointer to mime, which stays alive until the last event has been sent.
  QMimeData mime;
  mime.setUrls(urls);
  // Events go to the native window rather than the widget, so Qt finds the widget under the point
  // as it does for a desktop drag; that is why the point is mapped into the window's coordinates.
  QWindow* window = widget->window()->windowHandle();
  const QPointF global = widget->mapTo(widget->window(), at);
  QDragEnterEvent enter(global.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  QDragMoveEvent move(global.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &move);
  // A refused move ends the drag, as on the desktop, and no drop event follows.
  if (!move.isAccepted()) return false;
  QDropEvent drop(global, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  return drop.isAccepted();
}

// box is the hooked control, with list inside it; other is a sibling group box that is never
// hooked and serves to show refusals.
struct Window {
  QMainWindow main;
  QGroupBox* box;
  QTreeWidget* list;
  QGroupBox* other;
  TDropDst* drop;
  QStringList files;
  QObject* sender = nullptr;
  QPoint point;
  int calls = 0;

  Window() {
    auto* central = new QWidget(&main);
    auto* layout = new QVBoxLayout(central);
    box = new QGroupBox(QStringLiteral("ALL"), central);
    list = new QTreeWidget(box);
    auto* inner = new QVBoxLayout(box);
    inner->addWidget(list);
    other = new QGroupBox(QStringLiteral("other"), central);
    layout->addWidget(box);
    layout->addWidget(other);
    main.setCentralWidget(central);
    main.resize(400, 400);
    // Target, then control, then Loaded: the same sequence changingControlUnhooksTheFirst follows
    // when it moves the hook.
    drop = new TDropDst(&main);
    drop->SetTarget(htControl);
    drop->SetControl(box);
    drop->Loaded();
    // Only the last drop's arguments are kept; calls counts how many drops reached the handler.
    drop->OnFileDrop = [this](QObject* s, const QStringList& f, int x, int y) {
      sender = s;
      files = f;
      point = {x, y};
      ++calls;
    };
    main.show();
    // Drag events are routed only through a window that is shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&main));
  }
};

}  // namespace

class TestFileDrop : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void threeFilesInOrderWithPoint() {
    Window w;
    // The files are given out of alphabetical order, so the comparison below shows the handler
    // receives them in the order dropped, not sorted.
    const QList<QUrl> urls = {QUrl::fromLocalFile(QStringLiteral("/tmp/b.mp3")),
                              QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp3")),
                              QUrl::fromLocalFile(QStringLiteral("/tmp/c.m3u"))};
    QVERIFY(dropOn(w.box, urls, {30, 40}));
    QCOMPARE(w.calls, 1);
    QCOMPARE(w.sender, w.drop);
    QCOMPARE(w.files, QStringList({QStringLiteral("/tmp/b.mp3"), QStringLiteral("/tmp/a.mp3"),
                                   QStringLiteral("/tmp/c.m3u")}));
    // The point arrives in the hooked box's coordinates, the same ones that were passed to dropOn.
    QCOMPARE(w.point, QPoint(30, 40));
  }

  void dropOnInnerListReachesHandler() {
    Window w;
    QVERIFY(
        dropOn(w.list->viewport(), {QUrl::fromLocalFile(QStringLiteral("/tmp/x.mp3"))}, {5, 5}));
    QCOMPARE(w.calls, 1);
    // The drop lands on the list's viewport, a child of the box, yet the handler receives it with
    // the point mapped into box coordinates.
    QCOMPARE(w.point, w.list->viewport()->mapTo(w.box, QPoint(5, 5)));
  }

  void longNamesAreNotCut() {
    Window w;
    const QString name =
        QStringLiteral("/tmp/") + QString(300, QLatin1Char('n')) + QStringLiteral(".mp3");
    QVERIFY(dropOn(w.box, {QUrl::fromLocalFile(name)}, {1, 1}));
    QCOMPARE(w.files, QStringList{name});
  }

  void nonLocalUrlsAndOtherWidgetsRefused() {
    Window w;
    // A URL that is not a local file and a widget that is not hooked are both refused, and neither
    // reaches the handler.
    QVERIFY(!dropOn(w.box, {QUrl(QStringLiteral("https://example.invalid/a.mp3"))}, {1, 1}));
    QVERIFY(!dropOn(w.other, {QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp3"))}, {1, 1}));
    QCOMPARE(w.calls, 0);
  }

  void acceptDropToggles() {
    Window w;
    const QList<QUrl> urls = {QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp3"))};
    w.drop->SetAcceptDrop(false);
    QVERIFY(!w.box->acceptDrops());
    QVERIFY(!dropOn(w.box, urls, {1, 1}));
    // Turning it off twice must not stop the following true from turning it back on; acceptDrops
    // on the box follows each call.
    w.drop->SetAcceptDrop(false);
    w.drop->SetAcceptDrop(true);
    QVERIFY(w.box->acceptDrops());
    QVERIFY(dropOn(w.box, urls, {1, 1}));
    QCOMPARE(w.calls, 1);
  }

  void noHandlerFinishesDrop() {
    Window w;
    // With no handler the drop is still accepted, so the drag ends normally.
    w.drop->OnFileDrop = nullptr;
    QVERIFY(dropOn(w.box, {QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp3"))}, {1, 1}));
  }

  void throwingHandlerIsReportedAndNextDropWorks() {
    Window w;
    QStringList errors;
    w.drop->OnError = [&errors](const QString& m) { errors.append(m); };
    w.drop->OnFileDrop = [](QObject*, const QStringList&, int, int) {
      throw std::runtime_error("boom");
    };
    // The handler's exception is caught: the drop still counts as taken, and the exception's text
    // goes to OnError.
    QVERIFY(dropOn(w.box, {QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp3"))}, {1, 1}));
    QCOMPARE(errors, QStringList{QStringLiteral("boom")});
    int calls = 0;
    // A later drop with a new handler shows the failure left the hook working.
    w.drop->OnFileDrop = [&calls](QObject*, const QStringList&, int, int) { ++calls; };
    QVERIFY(dropOn(w.box, {QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp3"))}, {1, 1}));
    QCOMPARE(calls, 1);
  }

  void changingControlUnhooksTheFirst() {
    Window w;
    // Moving the control to other and calling Loaded again takes the hook off box.
    w.drop->SetControl(w.other);
    w.drop->Loaded();
    QCOMPARE(w.drop->Hooked(), w.other);
    w.box->setAcceptDrops(true);  // even accepting, the old control no longer reports
    QVERIFY(!dropOn(w.box, {QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp3"))}, {1, 1}));
    QVERIFY(dropOn(w.other, {QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp3"))}, {1, 1}));
    QCOMPARE(w.calls, 1);
  }

  void formTarget() {
    QMainWindow main;
    auto* hook = new TDropDst(&main);
    // htForm hooks the window that owns the TDropDst.
    hook->SetTarget(htForm);
    QCOMPARE(hook->Hooked(), &main);
    // Without a parent there is no window, so SetTarget(htForm) throws; the second call checks the
    // message.
    TDropDst orphan(nullptr);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, orphan.SetTarget(htForm));
    try {
      orphan.SetTarget(htForm);
    } catch (const std::runtime_error& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("The window to hook cannot be found."));
    }
  }

  void destroyedControlIsForgotten() {
    Window w;
    // Deleting the hooked control resets Hooked to null instead of leaving a pointer to the
    // deleted widget.
    delete w.box;
    QCOMPARE(w.drop->Hooked(), nullptr);
  }
};

QTEST_MAIN(TestFileDrop)
#include "test_filedrop.moc"
