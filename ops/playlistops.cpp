// The playlists' operations on a drive, each under the drive's lock.
#include "ops/playlistops.h"
#include "ops/workspacestate.h"

#include "device/indexfile.h"
#include "device/labelfont.h"
#include "ops/drivelog.h"
#include "ops/writesession.h"
#include "platform/codepage.h"
#include "platform/transliteration.h"
#include "playlists/playlistname.h"
#include "playlists/playlistview.h"

namespace ops {

namespace {

// The system's own words for a refused write, after what was being written.
std::string refused(const std::string& what, const std::string& why) {
  // Gives "the drive refused " plus what, and appends " (why)" only when why is non-empty:
  // refused("ROOT.PL", "disk full") gives "the drive refused ROOT.PL (disk full)", and an empty
  // why gives just "the drive refused ROOT.PL".
  return "the drive refused " + what + (why.empty() ? std::string() : " (" + why + ")");
}

// The name arrives as the player's code page bytes. It is turned back into UTF-8 and fitted again
// only to get the plain words of its problem, with "?" as the unmappable mode.
std::string nameProblem(const std::string& name) {
  playlists::PlaylistName fitted =
      playlists::fitPlaylistName(platform::cp932ToUtf8(name), platform::Unmappable::Question);
  fitted.substituted = false;  // bytes already in the code page hold nothing it lacks
  return "the playlist name cannot be stored: " + fitted.problem();
}

// The lock, with the root list as it was read: another program's change to
// it would make the catalogue's slots name other playlists.
std::shared_ptr<WriteSession> lockCatalogue(Workspace& ws, bool init, std::string& why) {
  // The lock comes first and the root list is read under it, so no other writer can change ROOT.PL
  // between this check and the write that follows. On any refusal the lock is not returned and why
  // holds the reason.
  auto lock = lockFor(ws, init, why);
  if (!lock) return nullptr;
  const IndexRead root = readIndex(ws.drive, device::kRootListPath, device::IndexKind::RootList);
  if (root.exists && !root.readable) {
    why = unreadableIndexMessage("ROOT.PL", root);
    return nullptr;
  }
  // ws.base.rootList is what this program last read or wrote. Each successful root change below
  // resets it with rootLines, so only a change made elsewhere fails this comparison.
  if (root.names != ws.base.rootList) {
    why = kChanged;
    return nullptr;
  }
  // The lock's identity is recorded in the workspace only after both checks have passed.
  ws.identity = lock->identity();
  return lock;
}

// One line per slot in slot order, a backslash before the file name: a slot whose file is
// LIST001.PL gives "\LIST001.PL". The result becomes ws.base.rootList, which lockCatalogue
// compares with the names read from ROOT.PL.
std::vector<std::string> rootLines(const playlists::Catalogue& cat) {
  std::vector<std::string> lines;
  for (int slot = 0; slot < cat.count(); ++slot)
    lines.push_back("\\" + playlists::fileNameOf(cat.PlaylistPath[static_cast<std::size_t>(slot)]));
  return lines;
}

// A refusal: error set and driveChanged left false.
PlaylistResult failed(std::string why) {
  PlaylistResult result;
  result.error = std::move(why);
  return result;
}

// A success that changed the drive, with no error.
PlaylistResult written() {
  PlaylistResult result;
  result.driveChanged = true;
  return result;
}

// What the file of the slot held when last read or written; nullptr when unknown.
const std::vector<std::string>* baseEntries(const Workspace& ws, int slot) {
  // The map is keyed by the slot's file name, not its slot number, so a reordered catalogue still
  // finds each file's entries.
  const auto it = ws.base.playlists.find(
      playlists::fileNameOf(ws.catalogue.PlaylistPath[static_cast<std::size_t>(slot)]));
  return it == ws.base.playlists.end() ? nullptr : &it->second;
}

// Drops a leading drive letter and colon, so "E:\PLAYLIST\LIST001.PL" becomes
// "\PLAYLIST\LIST001.PL". A path of two characters or fewer, or one without ':' second, is
// returned as it is.
std::string pathFromRoot(const std::string& devicePath) {
  return devicePath.size() > 2 && devicePath[1] == ':' ? devicePath.substr(2) : devicePath;
}

}  // namespace

PlaylistName playlistNameFor(std::string_view utf8, const TagSettings& tags) {
  // Classic mode stores "?" as earlier versions did, byte for byte.
  const playlists::PlaylistName fitted = playlists::fitPlaylistName(
      utf8, tags.unicode ? platform::Unmappable::Transliterate : platform::Unmappable::Question);
  // The stored bytes, the problem in words (empty when whole), and whether transliteration was the
  // only change.
  return {fitted.stored, fitted.problem(), fitted.onlyTransliterated()};
}

void showPlaylist(Workspace& ws, int row) {
  playlists::selectPlaylist(ws.catalogue, ws.view, row, ws.drive, ws.tags);
}

namespace {

PlaylistResult addPlaylist(Workspace& ws, const std::string& name, const device::LabelFont& font,
                           bool init) {
  std::string why;
  const auto lock = lockCatalogue(ws, init, why);
  if (!lock) return failed(why);
  // Each result other than Created returns before any base is touched. The new playlist is taken
  // to be the catalogue's last slot.
  switch (playlists::newPlaylist(ws.catalogue, ws.drive, name, font, &why)) {
    case playlists::NewResult::Created:
      break;
    case playlists::NewResult::Full:
      return failed("the drive holds " + std::to_string(playlists::MaxPlaylists) +
                    " playlists already");
    case playlists::NewResult::NoFreeNumber:
      return failed("no playlist number is free: LIST001.PL to LIST999.PL all exist");
    case playlists::NewResult::EmptyName:
      return failed("the playlist name is empty");
    case playlists::NewResult::BadName:
      return failed(nameProblem(name));
    case playlists::NewResult::WriteFailed:
      return failed(refused("the new playlist", why));
  }
  ws.base.rootList = rootLines(ws.catalogue);
  // The new file is recorded as holding no entries. writeChangedPlaylists then skips it while it
  // stays empty and expects its file to read empty once entries are added.
  ws.base.playlists[playlists::fileNameOf(
      ws.catalogue.PlaylistPath[static_cast<std::size_t>(ws.catalogue.count() - 1)])] = {};
  return written();
}

PlaylistResult renamePlaylist(Workspace& ws, const std::string& name,
                              const device::LabelFont& font) {
  std::string why;
  // The name is checked only after the lock and root list are confirmed. The bases are left as
  // they were, since only the label is replaced.
  const auto lock = lockCatalogue(ws, false, why);
  if (!lock) return failed(why);
  if (!playlists::isStorableName(name)) return failed(nameProblem(name));
  if (!playlists::replaceName(ws.catalogue, ws.drive, name, font, &why))
    return failed(refused("the playlist's label", why));
  return written();
}

PlaylistResult removePlaylist(Workspace& ws) {
  std::string why;
  const auto lock = lockCatalogue(ws, false, why);
  if (!lock) return failed(why);
  // The file name is taken before killPlaylist, while the slot still names it. killPlaylist works
  // on the copy next, so ws.catalogue is kept unchanged when it fails.
  const int slot = ws.catalogue.selected;
  if (slot < 0 || slot >= ws.catalogue.count()) return failed("no playlist is selected");
  const std::string file =
      playlists::fileNameOf(ws.catalogue.PlaylistPath[static_cast<std::size_t>(slot)]);
  playlists::Catalogue next = ws.catalogue;
  if (!playlists::killPlaylist(next, ws.drive, &why)) return failed(refused("ROOT.PL", why));
  ws.catalogue = std::move(next);
  ws.base.rootList = rootLines(ws.catalogue);
  ws.base.playlists.erase(file);
  return written();
}

PlaylistResult reorderPlaylists(Workspace& ws, bool up) {
  // The move is tried on a copy before any lock. UP on the first playlist or DOWN on the last
  // gives an empty result, ok with nothing changed, and no lock is taken.
  playlists::Catalogue next = ws.catalogue;
  if (!(up ? playlists::moveUp(next) : playlists::moveDown(next))) return {};
  std::string why;
  const auto lock = lockCatalogue(ws, false, why);
  if (!lock) return failed(why);
  if (!playlists::WriteRootList(next, ws.drive, &why)) return failed(refused("ROOT.PL", why));
  ws.catalogue = std::move(next);
  ws.base.rootList = rootLines(ws.catalogue);
  return written();
}

PlaylistResult writeChangedPlaylists(Workspace& ws) {
  // The view is put back into its slot first, so the selected playlist's edits are among the
  // entries compared below.
  playlists::selectPlaylist(ws.catalogue, ws.view, ws.catalogue.selected, ws.drive, ws.tags);
  std::string why;
  const auto lock = lockCatalogue(ws, false, why);
  if (!lock) return failed(why);
  std::vector<int> changed;
  // First pass, nothing written: every slot whose entries differ from its base (or that has no
  // base) must still read on the drive as its base, an unknown base counting as empty. One
  // mismatch refuses the whole write.
  for (int slot = 0; slot < ws.catalogue.count(); ++slot) {
    const auto& entries = ws.catalogue.PlaylistEntries[static_cast<std::size_t>(slot)];
    const std::vector<std::string>* base = baseEntries(ws, slot);
    if (base != nullptr && *base == entries) continue;
    const std::string path =
        pathFromRoot(ws.catalogue.PlaylistPath[static_cast<std::size_t>(slot)]);
    const IndexRead now = readIndex(ws.drive, path, device::IndexKind::Playlist);
    const std::vector<std::string> known = base != nullptr ? *base : std::vector<std::string>{};
    if (now.names != known) return failed(kChanged);
    changed.push_back(slot);
  }
  std::string problems;
  PlaylistResult result;
  // Second pass: a failed file is added to problems and the rest are still written. The result can
  // carry both driveChanged and an error, and each written file's base becomes its new entries.
  for (int slot : changed) {
    // The lock is checked before each file. A lost lock stops the writing there.
    if (!lock->check().empty()) return failed(kGone);
    const std::string file =
        playlists::fileNameOf(ws.catalogue.PlaylistPath[static_cast<std::size_t>(slot)]);
    if (playlists::writePlaylistFile(ws.catalogue, slot, ws.drive, &why)) {
      ws.base.playlists[file] = ws.catalogue.PlaylistEntries[static_cast<std::size_t>(slot)];
      result.driveChanged = true;
    } else {
      problems += (problems.empty() ? "" : "; ") + refused(file, why);
    }
  }
  result.error = problems;
  return result;
}

// Each operation's entry in the drive log, whichever way it ended.
PlaylistResult logged(const Workspace& ws, std::string_view operation, PlaylistResult result) {
  // The result is passed through unchanged after it is recorded.
  DriveLog(ws.drive).record(operation, result);
  return result;
}

}  // namespace

PlaylistResult createPlaylist(Workspace& ws, const std::string& name, const LabelFont& font,
                              Layout layout) {
  // MakeIfMissing becomes lockFor's init flag. The other operations always lock without it.
  return logged(ws, "playlist new",
                addPlaylist(ws, name, toLabelFont(font), layout == Layout::MakeIfMissing));
}

PlaylistResult replacePlaylistName(Workspace& ws, const std::string& name, const LabelFont& font) {
  return logged(ws, "playlist rename", renamePlaylist(ws, name, toLabelFont(font)));
}

PlaylistResult deletePlaylist(Workspace& ws) {
  return logged(ws, "playlist rm/kill", removePlaylist(ws));
}

PlaylistResult movePlaylist(Workspace& ws, Direction direction) {
  const bool up = direction == Direction::Up;
  return logged(ws, up ? "playlist up" : "playlist down", reorderPlaylists(ws, up));
}

PlaylistResult writePlaylists(Workspace& ws) {
  return logged(ws, "playlist write", writeChangedPlaylists(ws));
}

bool dropOnView(Workspace& ws, List from) {
  // Without a playlist selected since load the view belongs to no slot, so the drop is refused
  // before anything is copied.
  if (!ws.catalogue.selectedSinceLoad) return false;
  // A copy: rows of the view dropped on itself are appended to the list being read.
  const tracks::Rows source = rowsOf(ws, from);
  return playlists::dropRows(ws.view, source);
}

}  // namespace ops
