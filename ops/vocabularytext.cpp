// The vocabulary's texts and tables, taken from the layers that own them.
#include "convert/convertoptions.h"
#include "ops/vocabulary.h"
#include "platform/asciifold.h"
#include "platform/codepage.h"
#include "platform/drivetable.h"

namespace ops {

// Passes straight to the platform layer, as does toPlayerText below, so the vocabulary and the
// platform convert text the same way.
std::string fromPlayerText(std::string_view cp932) { return platform::cp932ToUtf8(cp932); }

std::string toPlayerText(std::string_view utf8) { return platform::utf8ToCp932(utf8); }

// Copies each entry of the platform's table into the vocabulary's own pair, in the table's order.
std::vector<CodePage> tagCodePages() {
  std::vector<CodePage> pages;
  for (const platform::CodePageName& page : platform::kTagCodePages)
    pages.push_back({page.id, page.label});
  return pages;
}

std::vector<int> cbrBitrates() {
  return {convert::kCbrBitrates.begin(), convert::kCbrBitrates.end()};
}

// Off, and any value outside the three cases, leaves the switch and gets "off", so every Loudness
// has a name.
std::string_view loudnessName(Loudness loudness) {
  switch (loudness) {
    case Loudness::Track:
      return "track";
    case Loudness::Album:
      return "album";
    case Loudness::Off:
      break;
  }
  return "off";
}

// Tries each value's own name, so the words accepted are the words written, with ASCII case
// ignored: "Album" gives Album, "none" gives nullopt.
std::optional<Loudness> loudnessNamed(std::string_view name) {
  for (const Loudness l : {Loudness::Off, Loudness::Track, Loudness::Album}) {
    if (platform::equalsIgnoringAsciiCase(name, loudnessName(l))) return l;
  }
  return std::nullopt;
}

std::filesystem::path executablePath() { return platform::executablePath(); }

}  // namespace ops
