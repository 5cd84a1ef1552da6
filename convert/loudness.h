// How loud a source is: its EBU R128 integrated loudness and true peak, measured or from its gain
// tags.
#pragma once

#include <filesystem>
#include <string>

#include "convert/transcoder.h"

namespace convert {

struct Loudness {
  // False when the audio could not be measured (problem says why), was
  // silent throughout, or the measuring was cancelled.
  bool valid = false;
  bool cancelled = false;
  std::string problem;
  // Taken from the source's ReplayGain or R128 tags rather than decoded: the
  // peak is then the tags' sample peak, a little under the true peak.
  bool fromTags = false;
  double integrated = 0;  // LUFS
  double truePeak = 0;    // dBTP
  // The audio's length, the weight of the track in an album's loudness; 0 when unknown.
  double seconds = 0;
  // The album's figures as the source's album tags state them.
  bool albumFromTags = false;
  double albumIntegrated = 0;  // LUFS
  double albumPeak = 0;        // dBTP; the track's own peak when the tags give none
};

// The source's loudness from its well-formed gain tags (ReplayGain in Vorbis
// comments, ID3v2 TXXX frames, APE or MP4 freeform items; R128 gains), else
// from its audio, every channel at the stream's own rate (a mono stream
// counted as it plays, on both sides). Progress and cancel as for a
// conversion. Invalid when the conversion module is not there.
[[nodiscard]] Loudness measureLoudness(const std::filesystem::path& path,
                                       const ConvertControl& control = {});

}  // namespace convert
