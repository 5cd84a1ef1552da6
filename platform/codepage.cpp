// CP932 conversions through glibc iconv, "?" for whatever the other side lacks.
#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/asciifold.h"

namespace platform {

namespace {

// "CP932", not "SHIFT_JIS": the latter maps 0x8160, 0x817C and 0x5C to other characters.
constexpr char kCp932[] = "CP932";
constexpr char kUtf8[] = "UTF-8";

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  [[nodiscard]] bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as it can and appends it to out. Returns the errno that
  // stopped it (0 when all input was taken); in is advanced past what was used.
  int step(std::string_view& in, std::string& out) {
    char buffer[256];
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    int stop = 0;
    while (srcLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t rc = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (rc != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      stop = errno;
      break;
    }
    in.remove_prefix(in.size() - srcLeft);
    return stop;
  }

  void reset() { ::iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

// Length of the well-formed UTF-8 sequence at the start of s, 0 when malformed.
std::size_t utf8SequenceLength(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  std::size_t length = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) length = 2;
  if ((lead & 0xF0) == 0xE0) length = 3;
  if ((lead & 0xF8) == 0xF0) length = 4;
  if (length == 0 || s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Plain ASCII reads the same in both directions and in every offered code
// page: no converter needed (opening one costs more than most texts).
bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Runs the whole input through the converter; skip(rest) says how many bytes
// one "?" stands for where the converter refuses.
template <typename Skip>
std::string convert(const char* to, const char* from, std::string_view in, Skip skip) {
  std::string out;
  Converter converter(to, from);
  if (!converter.ok()) return std::string(in.size(), '?');
  out.reserve(in.size() * 3 / 2);
  while (!in.empty()) {
    const int stop = converter.step(in, out);
    if (stop == 0) break;
    out.push_back('?');
    if (stop == EINVAL) break;  // the input ends inside a character
    const std::size_t bytes = skip(in);
    in.remove_prefix(bytes < 1 ? 1 : (bytes > in.size() ? in.size() : bytes));
    converter.reset();
  }
  return out;
}

}  // namespace

std::string cp932ToUtf8(std::string_view cp932) {
  if (isAscii(cp932)) return std::string(cp932);
  // Skip only the refused byte: a stray lead byte must not swallow the line feed after it.
  return convert(kUtf8, kCp932, cp932, [](std::string_view) { return std::size_t{1}; });
}

std::string utf8ToCp932(std::string_view utf8) {
  if (isAscii(utf8)) return std::string(utf8);
  return convert(kCp932, kUtf8, utf8, utf8SequenceLength);
}

bool isTagCodePage(std::string_view id, std::string* canonical) {
  const auto sameName = [id](const CodePageName& page) {
    return equalsIgnoringAsciiCase(id, page.id);
  };
  const auto* page = std::find_if(kTagCodePages.begin(), kTagCodePages.end(), sameName);
  if (page == kTagCodePages.end()) return false;
  if (canonical != nullptr) *canonical = std::string(page->id);
  return true;
}

std::string toUtf8(std::string_view bytes, std::string_view codePage) {
  if (isAscii(bytes)) return std::string(bytes);
  const std::string from(codePage);
  return convert(kUtf8, from.c_str(), bytes, [](std::string_view) { return std::size_t{1}; });
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  const auto unitAt = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<std::uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  const auto append = [&out](std::uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  };
  constexpr std::uint32_t kReplacement = 0xFFFD;
  const std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t unit = unitAt(i);
    if (unit == 0) break;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const std::uint32_t low = unitAt(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    append(unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
  }
  return out;
}

std::string utf16UnitToCp932(char16_t unit) {
  if (unit >= 0xD800 && unit <= 0xDFFF) return "?";
  std::string utf8;
  if (unit < 0x80) {
    utf8.push_back(static_cast<char>(unit));
  } else if (unit < 0x800) {
    utf8.push_back(static_cast<char>(0xC0 | (unit >> 6)));
    utf8.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  } else {
    utf8.push_back(static_cast<char>(0xE0 | (unit >> 12)));
    utf8.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
    utf8.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  }
  return utf8ToCp932(utf8);
}

}  // namespace platform
