// The digest of a source file's own audio, for files converted on their way to the player.
#pragma once

#include <filesystem>
#include <string>

namespace convert {

// SHA-256 (64 hex digits) of the compressed packets of the file's audio
// stream, in order: its tags, cover art and container fields are left out, so
// re-tagging keeps it. Empty when the file cannot be read as audio (or the
// conversion module is not there).
[[nodiscard]] std::string sourceAudioDigest(const std::filesystem::path& path);

}  // namespace convert
