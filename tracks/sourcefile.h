// Which files of the computer may be read as music: never one whose read can wait forever.
#pragma once

#include <filesystem>
#include <string>

namespace tracks {

// Why the file at path may not be read as a source (plain words), or empty
// when it is a regular file outside the kernel's own file systems. A read of
// /proc/kmsg, a fifo or a device can block for good; those are refused
// before anything opens them. A name that is not there is no refusal: the
// caller tells that apart itself.
[[nodiscard]] std::string sourceRefusal(const std::filesystem::path& path);

}  // namespace tracks
