// The track summary: a row's sub-items from an MP3 file's name, stream and tags.
#include "tracks/trackinfo.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "metadata/bytesource.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/mpegaudio.h"
#include "platform/codepage.h"
#include "platform/fileops.h"

namespace tracks {

namespace {

using device::SubItems;

// The name without folder and without the text from its last "." on.
std::string titleFromName(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return platform::utf8ToCp932(name);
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

// Both tag kinds answer the same questions; a tag that exists replaces even with empty texts.
template <typename Tag>
void applyTag(SubItems& sub, const Tag& tag) {
  if (!tag.HasTag()) return;
  sub[device::kTitle] = tag.Title();
  sub[device::kArtist] = tag.Artist();
  sub[device::kAlbum] = tag.Album();
  sub[device::kYear] = tag.Year();
  sub[device::kGenre] = tag.Genre();
  sub[device::kComment] = tag.Comment();
  if (tag.Track() > 0) sub[device::kTrackNumber] = std::to_string(tag.Track());
}

}  // namespace

void ReadTrackInfo(SubItems& sub, const std::filesystem::path& path) {
  static_cast<void>(ReadTrackInfoFound(sub, path));  // only the sub-items are wanted here
}

AudioFound ReadTrackInfoFound(SubItems& sub, const std::filesystem::path& path) {
  if (!platform::fileExists(path)) return AudioFound::NoFile;
  // One open serves the analysis and both tags: this runs for every stored
  // track at each reload.
  metadata::FileSource src(path);
  if (!src.isOpen()) return AudioFound::Unreadable;
  metadata::TMPEGaudio audio;
  const bool analysed = audio.ReadFromSource(src);
  // A frame found before a later read failed (a stream shorter than a block) still counts.
  const AudioFound found = src.size() == 0              ? AudioFound::Empty
                           : audio.FirstFrame().Present ? AudioFound::Frame
                                                        : AudioFound::NoFrame;
  if (!analysed) return found;
  applyStream(sub, audio, src.size());
  sub[device::kTitle] = titleFromName(path);

  // Without a frame the analyser has dropped its tags; read them again.
  if (audio.FirstFrame().Present) {
    applyTag(sub, audio.TagV1());
    applyTag(sub, audio.TagV2());
    return found;
  }
  metadata::TID3v1 v1;
  metadata::TID3v2 v2;
  // A failed read leaves HasTag false, which is all that matters here.
  static_cast<void>(v1.ReadFromSource(src));
  static_cast<void>(v2.ReadFromSource(src));
  applyTag(sub, v1);
  applyTag(sub, v2);
  return found;
}

}  // namespace tracks
