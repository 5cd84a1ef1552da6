// Report lines quoting outside text.
#include "ops/reporttext.h"

namespace ops {

namespace {

constexpr std::size_t kShownBytes = 200;
constexpr std::string_view kEllipsis = "\xe2\x80\xa6";

}  // namespace

std::string shortened(std::string_view text) {
  if (text.size() <= kShownBytes) return std::string(text);
  // Steps back over UTF-8 continuation bytes so the cut lands before a character's first byte. For
  // example, if bytes 198 to 200 form one three-byte character, size moves from 200 to 198.
  std::size_t size = kShownBytes;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return std::string(text.substr(0, size)) + std::string(kEllipsis);
}

std::string refusalList(std::string_view heading, const std::vector<Refusal>& entries) {
  if (entries.empty()) return {};
  std::string text = std::string(heading) + "\n";
  // Only the path is shortened; the reason is appended whole.
  for (const Refusal& entry : entries)
    text += "  " + shortened(entry.path) + (entry.reason.empty() ? "" : ": " + entry.reason) + "\n";
  return text;
}

}  // namespace ops
