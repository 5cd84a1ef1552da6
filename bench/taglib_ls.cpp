// The tag-library peer: what `trackdeck-cli ls DRIVE` prints, read through TagLib.
//
// usage: bench_taglib DRIVE
//
// Each track named by DRIVE/H2.PL is opened as an MPEG file with its audio
// properties (the reload analyses the stream too), then the root list, the
// playlists and their labels are read. Single-byte texts (ID3v1, Latin-1
// ID3v2 frames, labels) are CP932 on the player, so they are converted from
// it; a file with no tag is titled by its name, as the reload does.
#include <iconv.h>
#include <sys/stat.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// CP932 bytes to UTF-8; an unconvertible byte becomes '?'.
std::string fromCp932(std::string bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  iconv_t cd = ::iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
  std::string out(bytes.size() * 3 + 4, '\0');
  char* in = bytes.data();
  std::size_t inLeft = bytes.size();
  char* to = out.data();
  std::size_t outLeft = out.size();
  while (inLeft > 0) {
    if (::iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1)) break;
    *to++ = '?';
    --outLeft;
    ++in;
    --inLeft;
  }
  ::iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

TagLib::String cp932String(const TagLib::ByteVector& data) {
  const std::string text = fromCp932(std::string(data.data(), data.size()));
  return TagLib::String(text, TagLib::String::UTF8).stripWhiteSpace();
}

class Cp932V1 : public TagLib::ID3v1::StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override { return cp932String(data); }
};

class Cp932V2 : public TagLib::ID3v2::Latin1StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override { return cp932String(data); }
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> indexLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = bytes.find('\n');
  while (at != std::string::npos && at + 1 < bytes.size()) {
    const std::size_t end = bytes.find('\n', at + 1);
    std::string line =
        bytes.substr(at + 1, (end == std::string::npos ? bytes.size() : end) - at - 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    at = end;
  }
  return lines;
}

std::string utf8(const TagLib::String& s) { return s.to8Bit(true); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench_taglib DRIVE\n", stderr);
    return 2;
  }
  static const Cp932V1 v1Handler;
  static const Cp932V2 v2Handler;
  TagLib::ID3v1::Tag::setStringHandler(&v1Handler);
  TagLib::ID3v2::Tag::setLatin1StringHandler(&v2Handler);

  const std::string root = argv[1];
  const std::vector<std::string> names = indexLines(readFile(root + "/H2.PL"));
  std::printf("Tracks: %zu\n", names.size());
  for (const std::string& name : names) {
    const std::string path = root + "/MUSIC/" + name;
    TagLib::MPEG::File file(path.c_str(), true, TagLib::AudioProperties::Average);
    std::string title, artist, album;
    if (file.isValid() && (file.hasID3v2Tag() || file.hasID3v1Tag() || file.hasAPETag())) {
      TagLib::Tag* tag = file.tag();
      title = utf8(tag->title());
      artist = utf8(tag->artist());
      album = utf8(tag->album());
    } else if (file.isValid()) {
      title = name.substr(0, name.rfind('.'));
    }
    std::printf("  %s\t%s\t%s\t%s\n", name.c_str(), title.c_str(), artist.c_str(), album.c_str());
  }

  const std::vector<std::string> lists = indexLines(readFile(root + "/ROOT.PL"));
  std::vector<std::string> out;
  int slot = 0;
  for (const std::string& line : lists) {
    if (line.size() < 2 || line[0] != '\\') continue;
    const std::string file = line.substr(1);
    std::vector<std::string> entries;
    struct stat st {};
    for (const std::string& entry : indexLines(readFile(root + "/PLAYLIST/" + file))) {
      if (::stat((root + "/MUSIC/" + entry).c_str(), &st) == 0) entries.push_back(entry);
    }
    const std::string label =
        readFile(root + "/PLAYLIST/" + file.substr(0, file.rfind('.')) + ".inf");
    const std::string name = label.size() > 192 ? fromCp932(label.substr(192, 80)) : file;
    out.push_back("  " + std::to_string(++slot) + "\t" + name + "\t" + file + "\t" +
                  std::to_string(entries.size()) + " entries\n");
    for (const std::string& entry : entries) out.push_back("    " + entry + "\n");
  }
  std::printf("Playlists: %d\n", slot);
  for (const std::string& line : out) std::fputs(line.c_str(), stdout);
  return 0;
}
