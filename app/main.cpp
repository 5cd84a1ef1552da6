// trackdeck: the window program.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <exception>

#include "app/mainunit.h"
#include "app/translations.h"

namespace {

constexpr char kDemo[] = "--demo";

constexpr char kUsage[] =
    "Usage: trackdeck [OPTION]... [FILE]...\n"
    "\n"
    "Manage the tracks and playlists on a portable player's drive.\n"
    "MP3 files and M3U lists given are added to the track list, as if dropped on it.\n"
    "\n"
    "Options:\n"
    "  --demo         open the practice player (made at first use): a dozen short tracks\n"
    "                 to try every command on without a player\n"
    "  -h, --help     show this help\n"
    "  --version      show the version\n";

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

// --help and --version answer before any window (or display) is needed; -1 when neither is given.
int answerInfoOption(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("trackdeck %s\n", TRACKDECK_VERSION);
      return 0;
    }
  }
  return -1;
}

// The files of the arguments Qt left (a desktop passes paths, some file URLs), made absolute
// as a drop gives them; any other option is ignored with a word on stderr.
QStringList filesOf(int argc, char** argv) {
  QStringList files;
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (!optionsDone && arg == QStringLiteral("--")) {
      optionsDone = true;
    } else if (!optionsDone && arg == QLatin1String(kDemo)) {
      // The window's own option: main() opens the practice player.
    } else if (!optionsDone && arg.startsWith(QLatin1Char('-'))) {
      std::fprintf(stderr, "trackdeck: unknown option %s ignored\n", argv[i]);
    } else if (arg.startsWith(QStringLiteral("file:"))) {
      files.append(QUrl(arg).toLocalFile());
    } else {
      files.append(QFileInfo(arg).absoluteFilePath());
    }
  }
  files.removeAll(QString());  // a file URL of another host names no local file
  return files;
}

bool asksForDemo(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (std::strcmp(argv[i], kDemo) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int answered = answerInfoOption(argc, argv); answered >= 0) return answered;
  TApplication app(argc, argv);  // takes the options Qt knows out of argv
  const TTranslations translations;
  try {
    TMainFormEnv env;
    env.openFiles = filesOf(argc, argv);
    TMainForm form(std::move(env));
    form.show();
    if (asksForDemo(argc, argv)) form.OpenPracticePlayer();
    app.exec();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QStringLiteral("trackdeck"), QString::fromUtf8(e.what()));
  } catch (...) {
    QMessageBox::critical(nullptr, QStringLiteral("trackdeck"), QString());
  }
  return 0;
}
