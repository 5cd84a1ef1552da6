// The tags a conversion carries from the source to the MP3.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace convert {

// UTF-8 texts; 0 for a missing track or year.
struct SourceTags {
  std::string title;
  std::string artist;
  std::string album;
  std::string genre;
  std::string comment;
  unsigned track = 0;
  unsigned year = 0;
};

// The source's tags through TagLib (Vorbis comments, MP4 atoms, APE, RIFF
// INFO, ID3v2 in WAV or AIFF, ASF); empty fields when it has none or TagLib
// does not know the file.
[[nodiscard]] SourceTags readSourceTags(const std::filesystem::path& path);

// An ID3v2.3 tag with its texts in UTF-16 and, when jpegCover is not empty, a
// front-cover picture frame. The bytes go at the start of the MP3.
[[nodiscard]] std::string renderId3v2(const SourceTags& tags, std::string_view jpegCover);

// The 128-byte ID3v1 tag for the end of the MP3: texts in CP932 ("?" for what
// it lacks), each cut to its field at a character boundary; the genre by its
// number when the list has its name.
[[nodiscard]] std::string renderId3v1(const SourceTags& tags);

}  // namespace convert
