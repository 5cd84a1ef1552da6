// The gains a write levels its pending rows by, and where they are remembered.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ops/vocabulary.h"
#include "tracks/trackrow.h"

namespace platform {
class Drive;
}

namespace ops {

class SyncMemory;

// By source path (a pending row's caption). A source without a gain is
// written as it is.
struct Levels {
  std::map<std::string, double> gainDb;
  std::vector<std::string> unmeasured;  // "path: why", written as they are
  bool cancelled = false;
};

// The gains that bring the pending rows to -18 LUFS without a true peak over
// -1 dBTP: each row by its own loudness, or (Album) the rows of one album
// (one album tag, one folder) by their album's. A row's loudness comes from
// the memory, by its audio's identity, else from the source's gain tags or
// its audio, all cores at once; measuring reports as converting does, and
// false from it cancels. Off gives no gains.
[[nodiscard]] Levels levelsFor(const tracks::Rows& rows, Loudness mode,
                               const ConvertProgress& measuring = {});

// The gain of each stored track written levelled, by its name, while its file
// is still the one written (its size and time).
[[nodiscard]] std::map<std::string, double> levelledTracks(const platform::Drive& drive);
// Remembers the gain a stored track was written with.
void rememberLevelled(const platform::Drive& drive, const std::string& name, double gainDb);

// "-4.5 dB", "+3.0 dB".
[[nodiscard]] std::string gainText(double gainDb);

}  // namespace ops
