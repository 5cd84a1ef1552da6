// Which files of the computer may be read as music: never one whose read can wait forever.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace tracks {

// Why the file at path may not be read as a source (plain words), or empty
// when it is a regular file outside the kernel's own file systems. A read of
// /proc/kmsg, a fifo or a device can block for good; those are refused
// before anything opens them. A name that is not there is no refusal: the
// caller tells that apart itself.
// A source on a network mount (NFS, SMB, sshfs ...) whose server stopped
// answering would block that read for good: such a source must answer a
// first read within kNetworkAnswerTime, or it is refused as not answering.
[[nodiscard]] std::string sourceRefusal(const std::filesystem::path& path);

inline constexpr std::chrono::seconds kNetworkAnswerTime{10};

// True when the file's first bytes can be read within limit. The read is
// made by a child process, killed when the limit passes: a read stuck in
// the kernel cannot be stopped in the thread that made it.
[[nodiscard]] bool answersWithin(const std::filesystem::path& path,
                                 std::chrono::milliseconds limit);

}  // namespace tracks
