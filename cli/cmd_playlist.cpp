// trackdeck-cli ls and playlist.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/driveargs.h"
#include "cli/json.h"
#include "cli/progressline.h"
#include "device/labelfont.h"
#include "device/subitems.h"
#include "ops/importops.h"
#include "ops/playlistops.h"
#include "ops/trackops.h"
#include "ops/workspace.h"
#include "ops/writesession.h"
#include "platform/codepage.h"
#include "platform/drive.h"
#include "platform/drivetable.h"
#include "playlists/catalogue.h"
#include "tracks/trackrow.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

int usageError(const char* message) {
  std::fprintf(stderr, "trackdeck-cli: %s\n", message);
  return kUsageError;
}

std::optional<platform::Drive> openDrive(const std::string& arg) {
  auto drive = cli::parseDriveArg(arg);
  if (!drive)
    std::fprintf(stderr, "trackdeck-cli: unknown drive or missing folder '%s'\n", arg.c_str());
  return drive;
}

// Texts of the drive are CP932.
std::string jsonText(std::string_view cp932) {
  return cli::jsonString(platform::cp932ToUtf8(cp932));
}

template <typename Range, typename Fn>
std::string jsonArray(const Range& items, Fn&& each) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ',';
    first = false;
    out += each(item);
  }
  return out + "]";
}

// A row's texts as shown: their full spelling where a Unicode read kept one.
std::vector<std::string> shownFields(const device::SubItems& sub) {
  std::vector<std::string> fields;
  for (std::size_t i = 0; i < sub.size(); ++i) fields.push_back(device::shownText(sub, i));
  return fields;
}

std::string lsJson(const tracks::Rows& rows, const playlists::Catalogue& cat) {
  const std::string tracksJson = jsonArray(rows, [](const tracks::TrackRow& row) {
    return "{\"caption\":" + jsonText(row.caption) +
           ",\"fields\":" + jsonArray(shownFields(row.sub), cli::jsonString) + "}";
  });
  std::vector<int> slots(static_cast<std::size_t>(cat.count()));
  for (int slot = 0; slot < cat.count(); ++slot) slots[static_cast<std::size_t>(slot)] = slot;
  const std::string playlistsJson = jsonArray(slots, [&cat](int slot) {
    return "{\"name\":" + jsonText(cat.names[slot]) +
           ",\"file\":" + jsonText(playlists::fileNameOf(cat.PlaylistPath[slot])) +
           ",\"entries\":" + jsonArray(cat.PlaylistEntries[slot], jsonText) + "}";
  });
  return "{\"tracks\":" + tracksJson + ",\"playlists\":" + playlistsJson + "}\n";
}

std::string utf8(std::string_view cp932) { return platform::cp932ToUtf8(cp932); }

// Drive text as a terminal may show it.
std::string shown(std::string_view utf8Text) { return cli::escapedText(utf8Text); }

void printLsText(const tracks::Rows& rows, const playlists::Catalogue& cat) {
  std::printf("Tracks: %zu\n", rows.size());
  for (const tracks::TrackRow& row : rows) {
    std::printf("  %s\t%s\t%s\t%s\n", shown(utf8(row.caption)).c_str(),
                shown(device::shownText(row.sub, device::kTitle)).c_str(),
                shown(device::shownText(row.sub, device::kArtist)).c_str(),
                shown(device::shownText(row.sub, device::kAlbum)).c_str());
  }
  std::printf("Playlists: %d\n", cat.count());
  for (int slot = 0; slot < cat.count(); ++slot) {
    const auto& entries = cat.PlaylistEntries[slot];
    std::printf("  %d\t%s\t%s\t%zu entries\n", slot + 1, shown(utf8(cat.names[slot])).c_str(),
                shown(playlists::fileNameOf(cat.PlaylistPath[slot])).c_str(), entries.size());
    for (const std::string& entry : entries) std::printf("    %s\n", shown(utf8(entry)).c_str());
  }
}

// Arguments of one playlist command: the words, and --font FACE anywhere.
struct Words {
  std::vector<std::string> words;
  std::optional<std::string> font;
  bool init = false;
  bool copyDuplicates = false;
};

std::optional<Words> splitOptions(const cli::Args& args) {
  Words out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--init") {
      out.init = true;
    } else if (args[i] == "--copy-duplicates") {
      out.copyDuplicates = true;
    } else if (args[i] == "--font") {
      if (i + 1 == args.size()) return std::nullopt;
      out.font = args[++i];
    } else {
      out.words.push_back(args[i]);
    }
  }
  return out;
}

std::optional<int> parsePositive(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

// The drive, locked and read for a playlist command.
std::optional<ops::Workspace> openSession(const std::string& driveArg, bool init = false) {
  auto drive = openDrive(driveArg);
  if (!drive) return std::nullopt;
  std::string why;
  auto ws = ops::lockAndLoad(*drive, init, why);
  if (!ws) {
    if (why == ops::kNoLayout) why += "; give --init to make it a player's drive";
    std::fprintf(stderr, "trackdeck-cli: %s\n", why.c_str());
  } else if (const std::string notice = ops::loadNotice(*ws); !notice.empty()) {
    std::fprintf(stderr, "trackdeck-cli: %s\n", notice.c_str());
  }
  return ws;
}

std::optional<int> slotOf(const ops::Workspace& s, const std::string& text) {
  const auto n = parsePositive(text);
  if (!n || *n > s.catalogue.count()) {
    std::fprintf(stderr, "trackdeck-cli: no playlist %s on the drive (it holds %d)\n", text.c_str(),
                 s.catalogue.count());
    return std::nullopt;
  }
  return *n - 1;
}

int report(const ops::PlaylistResult& result) {
  if (result.ok) return 0;
  std::fprintf(stderr, "trackdeck-cli: %s\n", result.error.c_str());
  return kFailed;
}

// The window's label font from the settings, as New and Replace there use it.
device::LabelFont labelFont(const Words& w) {
  device::LabelFont font = cli::labelSettings().font;
  if (w.font) font.face = *w.font;
  return font;
}

// The name in the label's code page, or nullopt (said why) when it cannot be stored as typed.
std::optional<std::string> storableName(const std::string& typed) {
  const playlists::PlaylistName name = ops::playlistNameFor(typed);
  if (name.whole()) return name.stored;
  std::fprintf(
      stderr,
      "trackdeck-cli: the playlist name cannot be stored as typed: %s (it would be \"%s\")\n",
      name.problem().c_str(), platform::cp932ToUtf8(name.stored).c_str());
  return std::nullopt;
}

int playlistNew(const Words& w) {
  if (w.words.size() != 3) return usageError("usage: playlist new [--init] DRIVE NAME");
  if (w.words[2].empty()) return usageError("the playlist name is empty");
  const auto name = storableName(w.words[2]);
  if (!name) return kFailed;
  auto s = openSession(w.words[1], w.init);
  if (!s) return kFailed;
  if (const int status = report(ops::newPlaylist(*s, *name, labelFont(w), w.init)); status != 0)
    return status;
  std::printf("%d\t%s\n", s->catalogue.count(),
              playlists::fileNameOf(s->catalogue.PlaylistPath[s->catalogue.count() - 1]).c_str());
  return 0;
}

int playlistRename(const Words& w) {
  if (w.words.size() != 4) return usageError("usage: playlist rename DRIVE N NAME");
  if (w.words[3].empty()) return usageError("the playlist name is empty");
  const auto name = storableName(w.words[3]);
  if (!name) return kFailed;
  auto s = openSession(w.words[1]);
  if (!s) return kFailed;
  const auto slot = slotOf(*s, w.words[2]);
  if (!slot) return kFailed;
  s->catalogue.selected = *slot;
  return report(ops::replacePlaylistName(*s, *name, labelFont(w)));
}

int playlistRemove(const Words& w) {
  if (w.words.size() != 3) return usageError("usage: playlist rm DRIVE N");
  auto s = openSession(w.words[1]);
  if (!s) return kFailed;
  const auto slot = slotOf(*s, w.words[2]);
  if (!slot) return kFailed;
  s->catalogue.selected = *slot;
  return report(ops::killPlaylist(*s));
}

int playlistMove(const Words& w, bool up) {
  if (w.words.size() != 3) return usageError("usage: playlist up|down DRIVE N");
  auto s = openSession(w.words[1]);
  if (!s) return kFailed;
  const auto slot = slotOf(*s, w.words[2]);
  if (!slot) return kFailed;
  s->catalogue.selected = *slot;
  const ops::PlaylistResult result = ops::movePlaylist(*s, up);
  if (!result.ok && result.error.empty()) {
    std::fprintf(stderr, "trackdeck-cli: playlist %s is already the %s one\n", w.words[2].c_str(),
                 up ? "first" : "last");
    return kFailed;
  }
  return report(result);
}

// The stored row of the track list named name, case aside, whose track is on the drive.
tracks::TrackRow* findStoredTrack(tracks::Rows& rows, const platform::Drive& drive,
                                  const std::string& name) {
  const auto sameName = [&name](const tracks::TrackRow& row) {
    return std::equal(row.caption.begin(), row.caption.end(), name.begin(), name.end(),
                      [](char a, char b) {
                        return std::toupper(static_cast<unsigned char>(a)) ==
                               std::toupper(static_cast<unsigned char>(b));
                      });
  };
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const tracks::TrackRow& row) {
    return !row.pending() && sameName(row) && playlists::trackFileOf(drive, row.caption);
  });
  return it == rows.end() ? nullptr : &*it;
}

int playlistAdd(const Words& w) {
  if (w.words.size() < 4) return usageError("usage: playlist add DRIVE N TRACKnnn.MP3...");
  auto s = openSession(w.words[1]);
  if (!s) return kFailed;
  const auto slot = slotOf(*s, w.words[2]);
  if (!slot) return kFailed;
  std::vector<tracks::TrackRow*> picked;
  for (std::size_t i = 3; i < w.words.size(); ++i) {
    tracks::TrackRow* row = findStoredTrack(s->tracks, s->drive, w.words[i]);
    if (row == nullptr) {
      std::fprintf(stderr, "trackdeck-cli: %s is not a stored track of the drive\n",
                   w.words[i].c_str());
      return kFailed;
    }
    picked.push_back(row);
  }
  ops::selectPlaylist(*s, *slot);
  // One drop per name keeps the order given and lets a track appear twice.
  for (tracks::TrackRow* row : picked) {
    row->selected = true;
    (void)ops::dropOnView(*s, true);
    row->selected = false;
  }
  return report(ops::writePlaylists(*s));
}

int playlistDrop(const Words& w) {
  if (w.words.size() < 4) return usageError("usage: playlist drop DRIVE N POSITION...");
  auto s = openSession(w.words[1]);
  if (!s) return kFailed;
  const auto slot = slotOf(*s, w.words[2]);
  if (!slot) return kFailed;
  ops::selectPlaylist(*s, *slot);
  for (std::size_t i = 3; i < w.words.size(); ++i) {
    const auto position = parsePositive(w.words[i]);
    if (!position || *position > static_cast<int>(s->view.size())) {
      std::fprintf(stderr, "trackdeck-cli: playlist %s has no entry %s (it holds %zu)\n",
                   w.words[2].c_str(), w.words[i].c_str(), s->view.size());
      return kFailed;
    }
    s->view[static_cast<std::size_t>(*position - 1)].selected = true;
  }
  // Kill on the view: the rows go, no file of the drive is touched.
  (void)ops::killSelected(*s, false);
  return report(ops::writePlaylists(*s));
}

int playlistImport(const Words& w, const metadata::TagOptions& tags) {
  if (w.words.size() != 3 && w.words.size() != 4)
    return usageError("usage: playlist import [--init] [--copy-duplicates] DRIVE LIST [NAME]");
  const std::string name = w.words.size() == 4 ? w.words[3] : ops::importName(w.words[2]);
  if (name.empty()) return usageError("the playlist name is empty");
  if (!storableName(name)) return kFailed;
  auto s = openSession(w.words[1], w.init);
  if (!s) return kFailed;
  // The import takes the lock itself once its files are read and converted:
  // a source that reads slowly, or never, must not keep the drive locked.
  s->held.reset();
  s->tags = tags;
  ops::ImportOptions options;
  options.tags = tags;
  options.copyDuplicates = w.copyDuplicates;
  options.label = cli::labelSettings();
  options.label.font = labelFont(w);
  options.init = w.init;
  ops::ImportReport report;
  {
    cli::ProgressLine progress;
    report = ops::importPlaylist(*s, w.words[2], name, platform::DriveTable::load(false), options,
                                 progress.callback(), progress.converting());
  }
  if (report.created) {
    std::printf("Playlist %d \"%s\": %d track%s, %d written, %d already on the player\n",
                report.playlist, utf8(report.name).c_str(), report.entries,
                report.entries == 1 ? "" : "s", report.written, report.reused);
  }
  if (const std::string message = report.message(); !message.empty())
    std::fprintf(stderr, "trackdeck-cli playlist import: %s", message.c_str());
  // Entries left out are said, but the playlist the user asked for is there.
  return report.created && report.error.empty() ? 0 : kFailed;
}

}  // namespace

int cli::runLs(const Args& args, const metadata::TagOptions& tags) {
  bool json = false;
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    if (arg == "--json")
      json = true;
    else
      words.push_back(arg);
  }
  if (words.size() != 1) return usageError("usage: ls [--json] DRIVE");
  const auto drive = openDrive(words[0]);
  if (!drive) return kFailed;
  ops::LoadOptions options;
  options.tags = tags;
  const ops::Workspace ws = ops::loadWorkspace(*drive, options);
  if (json)
    std::fputs(lsJson(ws.tracks, ws.catalogue).c_str(), stdout);
  else
    printLsText(ws.tracks, ws.catalogue);
  if (const std::string notice = ops::loadNotice(ws); !notice.empty())
    std::fprintf(stderr, "trackdeck-cli: %s\n", notice.c_str());
  if (ws.unreadable.empty()) return 0;
  std::fprintf(stderr, "trackdeck-cli: %s\n", ws.unreadable.c_str());
  return kFailed;
}

int cli::runPlaylist(const Args& args, const metadata::TagOptions& tags) {
  const auto w = splitOptions(args);
  if (!w) return usageError("--font needs a face name");
  if (w->words.size() < 2)
    return usageError("usage: playlist new|rename|rm|up|down|add|drop|import DRIVE ...");
  const std::string& verb = w->words[0];
  if (verb == "new") return playlistNew(*w);
  if (verb == "rename") return playlistRename(*w);
  if (verb == "rm") return playlistRemove(*w);
  if (verb == "up") return playlistMove(*w, true);
  if (verb == "down") return playlistMove(*w, false);
  if (verb == "add") return playlistAdd(*w);
  if (verb == "drop") return playlistDrop(*w);
  if (verb == "import") return playlistImport(*w, tags);
  std::fprintf(stderr, "trackdeck-cli: unknown playlist command '%s'\n", verb.c_str());
  return kUsageError;
}
