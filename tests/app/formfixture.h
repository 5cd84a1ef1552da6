// A window on a temporary player drive: settings file, drive table and disk space under the test's
// control.
#pragma once

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/mainunit.h"
#include "ops/workspace.h"

struct FormFixture {
  QTemporaryDir dir;
  std::filesystem::path root() const { return std::filesystem::path(dir.path().toStdString()); }
  std::filesystem::path player() const { return root() / "player"; }  // drive e:
  std::filesystem::path other() const { return root() / "other"; }    // drive d:
  std::filesystem::path settings() const { return root() / "trackdeck.INI"; }
  ops::DiskSpace space{100'000'000, 60'000'000};
  bool realSpace = false;
  // Called at each query of the disk space (the window's worker asks too), before it is answered.
  std::function<void()> onDiskSpace;
  std::vector<QString> messages;
  std::vector<QString> questions;
  bool answer = true;  // to every yes/no question the window asks
  int choice = 0;      // the button chosen where the window offers several
  bool dontAskAgain = false;
  std::vector<std::filesystem::path> opened;

  FormFixture() {
    std::filesystem::create_directories(player());
    std::filesystem::create_directories(other());
    std::filesystem::create_directories(root() / "bin");
  }

  TMainFormEnv env() {
    TMainFormEnv e;
    e.settingsPath = settings();
    e.executable = other() / "trackdeck";  // the program "lives" on d:
    const auto p = player(), o = other();
    e.driveTable = [p, o] { return ops::DriveEntries{{'d', o, "OTHER"}, {'e', p, "PLAYER"}}; };
    e.diskSpace = [this](const ops::DriveRef& d) {
      if (onDiskSpace) onDiskSpace();
      return realSpace ? ops::queryDiskSpace(d) : space;
    };
    e.showMessage = [this](const QString& m) { messages.push_back(m); };
    e.confirm = [this](const QString& q) {
      questions.push_back(q);
      return answer;
    };
    e.ask = [this](const QString& q, const QStringList& buttons, bool* dontAsk) {
      questions.push_back(q);
      if (dontAsk != nullptr) *dontAsk = dontAskAgain;
      return buttons.size() == 2 ? (answer ? 0 : 1) : choice;
    };
    e.openFile = [this](const std::filesystem::path& f) {
      opened.push_back(f);
      return true;
    };
    return e;
  }

  std::unique_ptr<TMainForm> form() { return std::make_unique<TMainForm>(env()); }

  void writeSettings(const std::string& text) const {
    std::ofstream(settings(), std::ios::binary) << text;
  }
  // An empty player's layout on e:, the drive the window reads at start.
  void emptyPlayerOnE() const {
    std::filesystem::create_directories(player() / "MUSIC");
    std::ofstream(player() / "H2.PL", std::ios::binary) << "0\n";
    writeSettings("[Drive]\r\nDrive=e\r\n");
  }
  std::string readSettings() const {
    std::ifstream in(settings(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

#include <QCoreApplication>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

// Sends drag enter, move and drop with file URLs to the window at a point of the widget,
// as the desktop does; true when the drop was taken.
inline bool dropFiles(QWidget* widget, const std::vector<std::filesystem::path>& files,
                      QPoint at = {10, 30}) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const auto& f : files) urls.append(QUrl::fromLocalFile(QString::fromStdString(f.string())));
  mime.setUrls(urls);
  QWindow* window = widget->window()->windowHandle();
  const QPoint point = widget->mapTo(widget->window(), at);
  QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  QDragMoveEvent move(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &move);
  if (!move.isAccepted()) return false;
  QDropEvent drop(QPointF(point), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  return drop.isAccepted();
}

// A small MP3 fixture of the repository.
inline std::filesystem::path fixture(const char* name) {
  const char* src = std::getenv("TRACKDECK_SOURCE_DIR");
  return std::filesystem::path(src != nullptr ? src : ".") / "tests" / "fixtures" / name;
}

// The window's track list as it holds it now.
inline ops::Rows trackRows(const TMainForm& form) {
  return ops::listRows(*form.Work, ops::List::Tracks);
}

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
