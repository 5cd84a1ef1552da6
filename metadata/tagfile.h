// Writes of tag bytes into MP3 files: every one flushed to the medium before it reports success.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace metadata::tagfile {

// Gives the owner write permission; false when the file is missing or that fails.
[[nodiscard]] bool makePlain(const std::filesystem::path& path);

// Writes bytes at the end of the file. On failure the file may have grown by
// part of them.
[[nodiscard]] bool append(const std::filesystem::path& path, std::string_view bytes);

// Overwrites the file's first bytes; its length never changes here, so a head
// longer than the file is refused.
[[nodiscard]] bool overwriteHead(const std::filesystem::path& path, std::string_view head);

// Cuts the file to length bytes.
[[nodiscard]] bool truncate(const std::filesystem::path& path, std::int64_t length);

// Writes head, then the file's bytes from keepFrom on, to "<file>~", flushes
// it and renames it over the file. Until the rename the file is untouched; on
// any failure the "~" file is removed and the file left as it was.
[[nodiscard]] bool rebuild(const std::filesystem::path& path, std::string_view head,
                           std::int64_t keepFrom);

}  // namespace metadata::tagfile
