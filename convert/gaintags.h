// The loudness a source's ReplayGain and R128 tags state.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "convert/loudness.h"

namespace convert {

// Tag names in upper case and their first values.
using GainTags = std::map<std::string, std::string>;

// The loudness the tags state, converted from their reference to LUFS: valid
// (and fromTags) only when a track gain and a track peak are well formed; the
// album's figures when an album gain is. Malformed values count as absent.
[[nodiscard]] Loudness loudnessFromGainTags(const GainTags& tags);

// loudnessFromGainTags of the tags TagLib reads from any tag the file holds;
// invalid when it has none or TagLib does not know the file.
[[nodiscard]] Loudness loudnessFromTags(const std::filesystem::path& path);

}  // namespace convert
