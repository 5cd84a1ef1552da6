// What a conversion is expected to write, known before it starts.
#pragma once

#include <cstdint>

#include "convert/convertoptions.h"

namespace convert {

// The average bit rate an encoding gives, kbit/s: exact for CBR, typical for
// VBR (music varies; a pure tone comes out smaller).
[[nodiscard]] int expectedKbps(const ConvertOptions& options);

// The MP3's expected size in bytes for that many seconds of audio, tags
// included; 0 for an unknown (non-positive) duration. A VBR encoding takes
// sampledKbps, the rate measured on the source's own audio, when it is
// known (positive), else the typical rate of its quality.
[[nodiscard]] std::int64_t estimateMp3Bytes(double seconds, const ConvertOptions& options,
                                            double sampledKbps = 0);

}  // namespace convert
