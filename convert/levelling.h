// The gain that brings a source to the levelling target without clipping.
#pragma once

#include <vector>

#include "convert/loudness.h"

namespace convert {

// ReplayGain 2's reference level, and the true-peak ceiling levelling keeps under.
inline constexpr double kLevellingTarget = -18.0;  // LUFS
inline constexpr double kLevellingCeiling = -1.0;  // dBTP
// An MP3 encoding lets the true peak rise a few tenths of a dB over its
// input's: a conversion levels this much further under the ceiling. (A
// lossless gain change scales the decoded audio exactly and needs none.)
inline constexpr double kEncodingHeadroom = 0.5;  // dB

// target - integrated, lowered so that truePeak + gain stays at or under the
// ceiling; 0 for a loudness that is not valid.
[[nodiscard]] double levellingGain(const Loudness& loudness, double target = kLevellingTarget,
                                   double ceiling = kLevellingCeiling);

// The loudness of an album's tracks played in a row: the album tags' figures
// when every valid track carries them, else the tracks' energy averaged over
// their lengths (a track of unknown length weighs as one second); its peak the
// highest. Invalid when no track is valid.
[[nodiscard]] Loudness albumLoudness(const std::vector<Loudness>& tracks);

}  // namespace convert
