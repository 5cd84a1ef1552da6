// A digest of an MP3's audio frames, blind to its tags, to tell one recording from another.
#pragma once

#include <filesystem>
#include <string>

namespace metadata {

class ByteSource;

// SHA-256 (64 hex digits) of the MPEG audio frames between a leading ID3v2 tag
// and the trailing APE and ID3v1 tags. A first frame that carries a Xing, Info
// or VBRI header is left out (taggers rewrite it), and so is whatever lies
// between frames (padding, junk, stray tags). Re-tagging a file keeps its
// digest; any change to the audio changes it. Empty when no frame was found or
// a read failed.
[[nodiscard]] std::string audioDigest(ByteSource& src);
// audioDigest of a file; empty when it cannot be opened.
[[nodiscard]] std::string audioDigestOfFile(const std::filesystem::path& path);

}  // namespace metadata
