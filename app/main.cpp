// trackdeck: the window program.
#include <QApplication>
#include <QMessageBox>

#include <exception>

#include "app/mainunit.h"

namespace {

// Errors that escape an event handler are shown and the program goes on.
class TApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      QMessageBox::critical(nullptr, QStringLiteral("trackdeck"), QString::fromUtf8(e.what()));
    } catch (...) {
      QMessageBox::critical(nullptr, QStringLiteral("trackdeck"), QString());
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  try {
    TMainForm form;
    form.show();
    app.exec();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QStringLiteral("trackdeck"), QString::fromUtf8(e.what()));
  } catch (...) {
    QMessageBox::critical(nullptr, QStringLiteral("trackdeck"), QString());
  }
  return 0;
}
