// trackdeck-cli label: shows a label file, or renders a text as a track label.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "cli/commands.h"
#include "cli/help.h"
#include "ops/labels.h"

namespace {

// Every bitmap is printed with 16 rows, whatever its width.
constexpr int kRows = 16;
// Each bitmap pixel becomes an 8-by-8 block in the PNG.
constexpr int kPngScale = 8;
constexpr char kInk = '#';
constexpr char kBlank = '.';

constexpr char kLabelUsage[] =
    "usage: trackdeck-cli label [--png PNG] FILE\n"
    "       trackdeck-cli label --text TEXT [--font FACE] [--bold] [--italic] [--png PNG]\n"
    "Show a label file, or draw a text as a track's label.\n"
    "  --text TEXT   draw TEXT as add draws a track's label\n"
    "  --font FACE   the face (default: MS PGothic's stand-in); the settings are not read\n"
    "  --bold, --italic\n"
    "                the style of the face\n"
    "  --png PNG     also write the bitmap, eight times enlarged, as a PNG image\n";

// Exactly one of `file` and `text` is set after a successful `parse`. `fontGiven` records any of
// `--font`, `--bold` and `--italic`, so that they can be refused together with FILE.
struct LabelArgs {
  std::optional<std::string> file;
  std::optional<std::string> text;
  std::optional<std::string> png;
  ops::LabelFont font;
  bool fontGiven = false;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "trackdeck-cli label: %s\n", message.c_str());
  return 1;
}

// Parses the arguments; an error message when they do not make one command.
std::optional<std::string> parse(const cli::Args& args, LabelArgs& out) {
  // A value option takes the next argument as it is, even one starting with '-', so "--text -x"
  // draws "-x".
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--text" || arg == "--font" || arg == "--png") {
      if (!hasValue) return arg + " needs a value";
      const std::string& value = args[++i];
      if (arg == "--text") out.text = value;
      if (arg == "--png") out.png = value;
      if (arg == "--font") {
        out.font.face = value;
        out.fontGiven = true;
      }
    } else if (arg == "--bold") {
      // Sets both the bold flag and `fontGiven` through the chained assignment.
      out.font.bold = out.fontGiven = true;
    } else if (arg == "--italic") {
      out.font.italic = out.fontGiven = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option '" + arg + "'";
    } else if (out.file) {
      return "more than one FILE given";
    } else {
      out.file = arg;
    }
  }
  // These checks run only after every argument is read, so order on the command line does not
  // matter.
  if (out.file && out.text) return "give either FILE or --text TEXT, not both";
  if (!out.file && !out.text) return "give a label FILE or --text TEXT";
  if (out.file && out.fontGiven) return "--font, --bold and --italic go with --text";
  return std::nullopt;
}

// Texts come from the drive: keep control bytes away from the terminal.
std::string printable(std::string utf8) {
  for (char& c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return utf8;
}

// A zero-width bitmap prints a marker instead of 16 empty lines.
void printArt(const ops::LabelImage& bitmap) {
  if (bitmap.width == 0) {
    std::puts("(empty bitmap)");
    return;
  }
  for (int y = 0; y < kRows; ++y) {
    std::string line;
    for (int x = 0; x < bitmap.width; ++x) line += bitmap.ink(x, y) ? kInk : kBlank;
    std::puts(line.c_str());
  }
}

// Track and playlist records name their four texts differently. The index `i` reaches into
// four-name tables.
void printRecord(const ops::LabelContent& label) {
  std::printf("kind: %s\n", label.track ? "track" : "playlist");
  std::printf("width: %d\n", label.image.width);
  std::printf("bytes per second: %u\n", static_cast<unsigned>(label.bytesPerSecond));
  std::printf("duration: %u s\n", static_cast<unsigned>(label.duration));
  std::printf("sample rate: %u Hz\n", static_cast<unsigned>(label.sampleRate));
  std::printf("bit rate: %u bit/s\n", static_cast<unsigned>(label.bitRate));
  constexpr const char* kTrackFields[] = {"title", "artist", "album", "comment"};
  constexpr const char* kPlaylistFields[] = {"name", "text 2", "text 3", "text 4"};
  for (std::size_t i = 0; i < label.texts.size(); ++i) {
    const char* name = label.track ? kTrackFields[i] : kPlaylistFields[i];
    std::printf("%s: %s\n", name, printable(label.texts[i]).c_str());
  }
}

// The image is moved out of the read result into the caller's bitmap, which `runLabel` then prints
// and may save.
int showFile(const std::string& file, ops::LabelImage& bitmap) {
  ops::LabelFileRead read = ops::readLabelFile(file);
  if (!read.error.empty()) return fail(read.error);
  printRecord(read.label);
  bitmap = std::move(read.label.image);
  return 0;
}

int renderText(const LabelArgs& args, ops::LabelImage& bitmap) {
  // Fonts are prepared before the engine is asked for a problem, so the check sees the prepared
  // state.
  ops::prepareLabelFonts();
  if (const std::string problem = ops::labelEngineProblem(); !problem.empty())
    return fail("no font engine available (" + problem + ")");
  bitmap = ops::drawLabel(*args.text, args.font);
  const ops::LabelCell cell = ops::labelCellOf(args.font);
  // With no `--font`, the face reported is the default label face.
  const std::string face = args.font.face.empty() ? ops::defaultLabelFace() : args.font.face;
  std::printf("font: %s, %.2f px\n", face.c_str(), cell.pixelSize);
  std::printf("width: %d\n", bitmap.width);
  return 0;
}

}  // namespace

int cli::runLabel(const Args& args) {
  if (cli::helpAsked(args)) return cli::showHelp(kLabelUsage);
  LabelArgs parsed;
  if (const auto error = parse(args, parsed)) {
    std::fprintf(stderr, "trackdeck-cli label: %s\n%s", error->c_str(), kLabelUsage);
    return 2;
  }
  ops::LabelImage bitmap;
  // `parse` has ensured that exactly one of FILE and `--text` was given.
  const int status = parsed.file ? showFile(*parsed.file, bitmap) : renderText(parsed, bitmap);
  if (status != 0) return status;
  // The text art is printed before the PNG is tried, so a PNG that cannot be written still exits 1
  // after the art.
  printArt(bitmap);
  if (parsed.png) {
    if (bitmap.width == 0) return fail("the label is empty; no PNG written");
    if (!ops::saveLabelPng(bitmap, *parsed.png, kPngScale))
      return fail("cannot write '" + *parsed.png + "'");
  }
  return 0;
}
