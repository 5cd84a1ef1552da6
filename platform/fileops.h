// File and folder services on host paths: existence, size, copy, safe writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

namespace fs = std::filesystem;

// A regular file (after links). A folder is not a file.
[[nodiscard]] bool fileExists(const fs::path& path);
[[nodiscard]] bool folderExists(const fs::path& path);
// Any directory entry at all, links included (a dangling link counts).
[[nodiscard]] bool entryExists(const fs::path& path);
// A regular file whose name does not start with a dot: what a search for
// ordinary files finds (hidden files, folders and devices are not found).
[[nodiscard]] bool isOrdinaryFile(const fs::path& path);
// Size of a regular file; nullopt when there is none.
[[nodiscard]] std::optional<std::int64_t> fileSize(const fs::path& path);

// Gives the owner write permission ("reset attributes to plain").
bool makeWritable(const fs::path& path);
// Creates the folder and every missing parent; true when it exists afterwards.
bool forceDirectories(const fs::path& path);
bool removeFile(const fs::path& path);

// Called after each block with the bytes copied so far; false cancels.
using CopyProgress = std::function<bool(std::int64_t copied)>;

// Copies src over dst (replacing it), as a plain 0644 file, flushed to the
// medium before it returns true (unless flush is false: the caller flushes a
// whole batch at once, and the copy's writeback is only started). On failure dst is removed and
// false returned; errno-style reason in *why when given.
[[nodiscard]] bool copyFile(const fs::path& src, const fs::path& dst,
                            const CopyProgress& progress = {}, std::string* why = nullptr,
                            bool flush = true);

// Copies src into a new hidden temporary file of the folder (".NAME.tmp-XXXXXX",
// NAME a fixed ASCII stem or the target's name: a FAT drive refuses many a
// host file's name, and a long one leaves no room for the rest), not flushed; its path, or nullopt
// with no file left. The caller flushes the batch and renames it into place.
[[nodiscard]] std::optional<fs::path> copyToTemporary(const fs::path& src, const fs::path& folder,
                                                      std::string_view name,
                                                      const CopyProgress& progress = {},
                                                      std::string* why = nullptr);

// Creates or truncates the file, writes the bytes in one piece and flushes it.
// False (and the file removed) when not every byte reached the medium.
[[nodiscard]] bool writeFileWhole(const fs::path& path, std::string_view bytes,
                                  std::string* why = nullptr);

// Writes the bytes under a temporary name in the same folder, flushes it,
// renames it over path and flushes the folder: a reader sees the old file or
// the new one, never a torn one. On failure the old file is left as it was.
[[nodiscard]] bool writeFileAtomic(const fs::path& path, std::string_view bytes,
                                   std::string* why = nullptr);

// Writes the bytes into a new hidden temporary file beside path (as
// copyToTemporary does), not flushed; its path, or nullopt with no file left.
// The caller flushes the batch and renames it into place.
[[nodiscard]] std::optional<fs::path> writeTemporary(const fs::path& path, std::string_view bytes,
                                                     std::string* why = nullptr);

// Renames from over to, replacing what is there (a file already flushed).
[[nodiscard]] bool renameOver(const fs::path& from, const fs::path& to, std::string* why = nullptr);

// Renames from over nothing: false with EEXIST in errno when to exists, so a
// stored file is never replaced. File systems without the no-replace flag
// get a check and a plain rename (the caller holds the drive's lock).
[[nodiscard]] bool renameNoReplace(const fs::path& from, const fs::path& to,
                                   std::string* why = nullptr);

// Creates the file, which must not exist, with the bytes, flushed: written
// under a temporary name and renamed without replacing anything, so the name
// never stands on a torn file. False, with no file left, on failure; EEXIST
// in errno when the name was taken.
[[nodiscard]] bool createFileExclusive(const fs::path& path, std::string_view bytes,
                                       std::string* why = nullptr);

// True for the name of a temporary file this tool leaves when it is killed
// mid-write (".NAME.tmp-XXXXXX").
[[nodiscard]] bool isTemporaryName(std::string_view name);

// Flushes a file's data (and size) to the medium.
bool flushFile(const fs::path& path);

// Flushes the folder's entries: a file created or renamed in it keeps its name
// after a power loss only then (its data needs its own flush).
bool syncFolder(const fs::path& folder);

// Flushes the whole file system that holds the path (one call for a batch of files).
bool syncFileSystem(const fs::path& path);

// At most maxBytes from the start of the file; nullopt when it does not open
// or is not a regular file (a folder, fifo or device).
[[nodiscard]] std::optional<std::string> readFileHead(const fs::path& path, std::size_t maxBytes);

}  // namespace platform
