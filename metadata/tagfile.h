// Writes of tag bytes into MP3 files: every one flushed to the medium before it reports success.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace metadata::tagfile {

// Gives the owner write permission; false when the file is missing or that fails.
[[nodiscard]] bool makePlain(const std::filesystem::path& path);

// Overwrites the file's first bytes; its length never changes here, so a head
// longer than the file is refused.
[[nodiscard]] bool overwriteHead(const std::filesystem::path& path, std::string_view head);

// Writes head, then the file's bytes from keepFrom on, to "<file>~", flushes
// it and renames it over the file. Until the rename the file is untouched; on
// any failure the "~" file is removed and the file left as it was.
[[nodiscard]] bool rebuild(const std::filesystem::path& path, std::string_view head,
                           std::int64_t keepFrom);

}  // namespace metadata::tagfile
