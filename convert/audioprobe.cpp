// Probing with FFmpeg linked in: the window, the tests and the module.
#include "convert/audioprobe.h"

#include "convert/audioinput.h"

namespace convert {

AudioProbe probeAudio(const std::filesystem::path& path) {
  const AudioInput input(path);
  AudioProbe probe;
  probe.seconds = input.seconds();
  probe.codec = input.codecName();
  if (input.isMpeg())
    probe.kind = AudioProbe::Kind::Mpeg;
  else if (input.ok())
    probe.kind = AudioProbe::Kind::Convertible;
  else
    probe.problem = input.problem();
  return probe;
}

}  // namespace convert
