// What a file holds, as far as converting it to MP3 is concerned.
#pragma once

#include <filesystem>
#include <string>

namespace convert {

struct AudioProbe {
  enum class Kind {
    Mpeg,         // MPEG audio already: added as it is, never converted
    Convertible,  // decodable audio of another kind
    Unusable,     // see problem
  };
  Kind kind = Kind::Unusable;
  double seconds = 0;  // 0 when the file does not say
  std::string codec;   // the decoder's short name ("flac", "aac" ...)
  std::string
      problem;  // plain words: "not an audio file", "no decoder for ...", the system's error
};

// Opens the file and its audio stream's decoder; reads no audio. When the
// converter is not at hand (trackdeck-cli without its module), MPEG audio is
// still recognised and anything else is Unusable with the reason.
[[nodiscard]] AudioProbe probeAudio(const std::filesystem::path& path);

}  // namespace convert
