// The track summary: a row's sub-items from an MP3 file's name, stream and tags.
#include "tracks/trackinfo.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "metadata/bytesource.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/mpegaudio.h"
#include "platform/codepage.h"
#include "platform/drive.h"
#include "platform/drivefolder.h"
#include "platform/fileops.h"

namespace tracks {

namespace {

using device::SubItems;

// The file name without the text from its last "." on.
std::string nameWithoutExtension(std::string_view fileName) {
  return std::string(fileName.substr(0, fileName.rfind('.')));
}

void applyStream(SubItems& sub, const metadata::TMPEGaudio& audio, std::int64_t entrySize) {
  if (!audio.FGetValid()) {
    sub[device::kFileSize] = std::to_string(entrySize);
    return;
  }
  sub[device::kDuration] =
      std::to_string(static_cast<std::int64_t>(std::trunc(audio.FGetDuration())));
  sub[device::kBitRate] = std::to_string(audio.FGetBitRate());
  sub[device::kFileSize] = std::to_string(audio.FileSize());
  sub[device::kSampleRate] = std::to_string(audio.FGetSampleRate());
}

// Both tag kinds answer the same questions. The classic way a tag that exists
// replaces even with empty texts; the Unicode way an empty ID3v2 text keeps
// what the ID3v1 tag (or the name) gave.
template <typename Tag>
void applyTag(SubItems& sub, const Tag& tag, bool unicode, bool keepOnEmpty) {
  if (!tag.HasTag()) return;
  const metadata::TagSpellings& spelled = tag.Spellings();
  const auto put = [&](int item, const std::string& bytes, const std::string& spelling) {
    if (unicode && keepOnEmpty && spelling.empty()) return;
    const auto at = static_cast<std::size_t>(item);
    sub[at] = bytes;
    sub.unicode[at] = unicode ? spelling : std::string();
  };
  put(device::kTitle, tag.Title(), spelled.title);
  put(device::kArtist, tag.Artist(), spelled.artist);
  put(device::kAlbum, tag.Album(), spelled.album);
  put(device::kYear, tag.Year(), spelled.year);
  put(device::kGenre, tag.Genre(), spelled.genre);
  put(device::kComment, tag.Comment(), spelled.comment);
  if (tag.Track() > 0) sub[device::kTrackNumber] = std::to_string(tag.Track());
}

void applyTags(SubItems& sub, const metadata::TID3v1& v1, const metadata::TID3v2& v2,
               const metadata::TagOptions& options) {
  applyTag(sub, v1, options.unicode, false);
  applyTag(sub, v2, options.unicode, true);
}

// The summary of a file already open; fileName is its host name, which gives
// the title when the tags give none.
AudioFound summarise(SubItems& sub, metadata::ByteSource& src, std::string_view fileName,
                     const metadata::TagOptions& options) {
  metadata::TMPEGaudio audio;
  const bool analysed = audio.ReadFromSource(src, options);
  // A frame found before a later read failed (a stream shorter than a block) still counts.
  const AudioFound found = src.size() == 0              ? AudioFound::Empty
                           : audio.FirstFrame().Present ? AudioFound::Frame
                                                        : AudioFound::NoFrame;
  if (!analysed) return found;
  applyStream(sub, audio, src.size());
  const std::string name = nameWithoutExtension(fileName);
  sub[device::kTitle] = platform::utf8ToCp932(name);
  // A byte of the host name that is no UTF-8 shows as "?", as in the bytes.
  sub.unicode[device::kTitle] = options.unicode ? platform::toUtf8(name, "UTF-8") : std::string();

  // Without a frame the analyser has dropped its tags; read them again.
  if (audio.FirstFrame().Present) {
    applyTags(sub, audio.TagV1(), audio.TagV2(), options);
    return found;
  }
  metadata::TID3v1 v1;
  metadata::TID3v2 v2;
  // A failed read leaves HasTag false, which is all that matters here.
  static_cast<void>(v1.ReadFromSource(src, options));
  static_cast<void>(v2.ReadFromSource(src, options));
  applyTags(sub, v1, v2, options);
  return found;
}

}  // namespace

void ReadTrackInfo(SubItems& sub, const std::filesystem::path& path,
                   const metadata::TagOptions& options, std::string_view storedName) {
  if (storedName.empty()) {
    static_cast<void>(ReadTrackInfoFound(sub, path, options));  // only the sub-items are wanted
    return;
  }
  if (!platform::fileExists(path)) return;
  metadata::FileSource src(path);
  if (src.isOpen())
    static_cast<void>(summarise(sub, src, platform::hostNameOf(storedName), options));
}

AudioFound ReadTrackInfoFound(SubItems& sub, const std::filesystem::path& path,
                              const metadata::TagOptions& options) {
  if (!platform::fileExists(path)) return AudioFound::NoFile;
  // One open serves the analysis and both tags: this runs for every stored
  // track at each reload.
  metadata::FileSource src(path);
  if (!src.isOpen()) return AudioFound::Unreadable;
  return summarise(sub, src, path.filename().string(), options);
}

void ReadTrackInfo(SubItems& sub, const platform::DriveFolder& folder, std::string_view name,
                   const metadata::TagOptions& options) {
  std::optional<platform::FolderFile> file = folder.openFile(name);
  if (!file) return;
  metadata::FileSource src(std::move(file->fd), file->size);
  // The title of an untagged track is its name as the index spells it, not as
  // a mount that lowers the case shows the file.
  static_cast<void>(summarise(sub, src, platform::hostNameOf(name), options));
}

}  // namespace tracks
