// Levelling gains: plain arithmetic on loudness figures, free of the decoders.
#include "convert/levelling.h"

#include <algorithm>
#include <cmath>

namespace convert {

// For example, integrated -25 LUFS with a true peak of -3 dBTP wants 7 dB to reach -18, but the -1
// dBTP ceiling leaves only 2 dB, so the gain is 2.
double levellingGain(const Loudness& loudness, double target, double ceiling) {
  if (!loudness.valid || !std::isfinite(loudness.integrated)) return 0;
  double gain = target - loudness.integrated;
  // A non-finite peak puts no bound on the gain, which is then the plain distance to the target.
  if (std::isfinite(loudness.truePeak)) gain = std::min(gain, ceiling - loudness.truePeak);
  return gain;
}

Loudness albumLoudness(const std::vector<Loudness>& tracks) {
  const auto valid = [](const Loudness& track) { return track.valid; };
  // An empty list, or one with no valid track, also counts as tagged; the album then comes out
  // invalid.
  const bool tagged = std::all_of(tracks.begin(), tracks.end(), [&](const Loudness& track) {
    return !valid(track) || track.albumFromTags;
  });
  Loudness album;
  double energy = 0;
  double weight = 0;
  for (const Loudness& track : tracks) {
    if (!valid(track)) continue;
    const double level = tagged ? track.albumIntegrated : track.integrated;
    const double peak = tagged ? track.albumPeak : track.truePeak;
    // Gated loudness adds as mean energy; a whole album's gating is near enough.
    const double seconds = track.seconds > 0 ? track.seconds : 1;
    // For example, 60 s at -20 and 60 s at -10 give (0.6 + 6) / 120 = 0.055, which is -12.6 LUFS:
    // the louder track dominates.
    energy += seconds * std::pow(10.0, level / 10);
    weight += seconds;
    // The first valid track sets the peak outright, since the default 0 dBTP would otherwise stay
    // above any real peak.
    album.truePeak = album.valid ? std::max(album.truePeak, peak) : peak;
    album.seconds += track.seconds;
    album.fromTags = tagged;
    album.valid = true;
  }
  if (!album.valid) {
    album.problem = "no track of the album could be measured";
    return album;
  }
  album.integrated = 10 * std::log10(energy / weight);
  album.albumFromTags = tagged;
  album.albumIntegrated = album.integrated;
  album.albumPeak = album.truePeak;
  return album;
}

}  // namespace convert
