// What the front ends and the operations say to each other: plain data, and
// text in UTF-8 unless a field says it holds the player's own bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ops {

// A letter of the drive table and the folder it stands for.
struct DriveEntry {
  char letter = 0;               // 'a' .. 'z'
  std::filesystem::path folder;  // the folder the letter stands for
  std::string volumeName;        // may be empty
};
using DriveEntries = std::vector<DriveEntry>;

// The drive an operation acts on: its letter and its root folder.
struct DriveRef {
  char letter = 0;
  std::filesystem::path root;  // empty: no drive

  [[nodiscard]] bool valid() const { return !root.empty(); }
  friend bool operator==(const DriveRef&, const DriveRef&) = default;
};

// How tracks' tags are read: in full Unicode, and what raw tag bytes are spelled in.
struct TagSettings {
  bool unicode = true;
  std::string codePage = "CP932";  // one of tagCodePages()
};

struct LabelFont {
  std::string face;  // empty: the default Japanese face
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};

// What the labels of tracks and playlists are drawn with.
struct LabelSettings {
  std::string format = "%1 - %4";  // the player's bytes (CP932)
  LabelFont font;
};

// How files of other formats become MP3s.
// Levelling as tracks are written: none, each track brought to the target
// loudness, or each album brought there by one gain for all its tracks.
enum class Loudness { Off, Track, Album };

struct ConvertSettings {
  bool cbr = false;        // a constant rate instead of a variable one
  int quality = 2;         // VBR: 0 (best, largest) to 9
  int bitrate = 192;       // CBR, kbit/s: one of cbrBitrates()
  bool keepCover = false;  // the source's picture, at most 300x300, as a JPEG
  Loudness loudness = Loudness::Off;
};

// Why a write is refused on a folder that is not a player's drive: a front end
// may offer to make it one.
inline constexpr char kNoLayout[] =
    "the folder holds no player layout (no H2.PL and no MUSIC folder)";

// Whether a folder without the player's layout may become a player's drive.
enum class Layout { Existing, MakeIfMissing };

// The two lists of the window: the drive's tracks, and the playlist shown.
enum class List { Tracks, Playlist };

enum class Direction { Up, Down };

// What the volume holding a drive tells of its room.
struct DiskSpace {
  std::int64_t size = -1;  // -1: the volume cannot be queried; 0: it does not say
  std::int64_t free = -1;
  std::int64_t block = 0;  // the unit a file takes room in; 0: unknown
};

// The drive's room against what the track list needs.
struct Space {
  std::int64_t size = -1;  // -1: the drive cannot be queried; 0: it does not say its size
  std::int64_t free = -1;
  std::int64_t total = 0;  // in use now plus every pending track

  [[nodiscard]] bool sizeUnknown() const { return size == 0; }
  [[nodiscard]] bool fits() const { return sizeUnknown() || (size > 0 && total < size); }
};

// The texts of a row, by column.
enum Column : int {
  kTitle = 0,
  kArtist = 1,
  kAlbum = 2,
  kFileSize = 3,
  kTrackNumber = 4,
  kYear = 5,
  kGenre = 6,
  kStatus = 7,
  kDuration = 8,
  kBitRate = 9,
  kComment = 10,
  kSampleRate = 11,
};
inline constexpr std::size_t kColumnCount = 12;

// A row of the track list or of the shown playlist, as a front end shows it.
struct Row {
  // A stored row: its name on the player (TRACK001.MP3). A pending row: the
  // source's path on this computer.
  std::string caption;
  std::array<std::string, kColumnCount> texts;
  bool pending = false;  // not on the player yet
  bool convert = false;  // pending, and written as the MP3 it is converted to
  bool selected = false;
  // A stored track written levelled: the gain it carries ("-4.5 dB"); else empty.
  std::string gain;
};
using Rows = std::vector<Row>;

// One thing an operation left out, and why.
struct Refusal {
  std::string path;    // a path on this computer, or a name on the player
  std::string reason;  // plain English
};

// What every operation tells, besides its own figures: why it stopped or was
// refused as a whole, what it left out and why, and whether the drive changed.
struct Outcome {
  std::string error;             // empty: the operation ran
  std::vector<Refusal> refused;  // left out, with the reason each
  bool driveChanged = false;     // anything on the drive is not as it was

  [[nodiscard]] bool ok() const { return error.empty(); }
};

// done of count items, and bytes of the whole; false cancels.
using WriteProgress =
    std::function<bool(int done, int count, std::int64_t bytesDone, std::int64_t bytesTotal)>;

// One file of the conversion before a write: the file'th (from 1) of count,
// its host path, how far it is, and how far the whole batch is (0 to 1).
struct ConvertStep {
  int file = 0;
  int count = 0;
  std::string source;
  double fraction = 0;
  double overall = 0;
};
// Returning false cancels the write.
using ConvertProgress = std::function<bool(const ConvertStep&)>;

// Text between the player's code page (CP932) and UTF-8; what does not
// convert becomes "?".
[[nodiscard]] std::string fromPlayerText(std::string_view cp932);
[[nodiscard]] std::string toPlayerText(std::string_view utf8);

struct CodePage {
  std::string_view id;     // the iconv name
  std::string_view label;  // for a menu
};
// The code pages raw tag bytes may be read in.
[[nodiscard]] std::vector<CodePage> tagCodePages();
// The rates a constant-rate conversion may use, kbit/s.
[[nodiscard]] std::vector<int> cbrBitrates();
// "off", "track", "album": the words of the settings file and the command line.
[[nodiscard]] std::string_view loudnessName(Loudness loudness);
[[nodiscard]] std::optional<Loudness> loudnessNamed(std::string_view name);

// The running program's path.
[[nodiscard]] std::filesystem::path executablePath();

}  // namespace ops
