// SHA-256 against the published test vectors, fed whole and in uneven pieces.
#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Vector {
  std::string input;
  const char* digest;
};

// The input is fed in slices of the given size, the last one possibly shorter. Empty input means
// update is never called, so finishHex must handle a hash of zero bytes.
std::string hexInPieces(const std::string& input, std::size_t piece) {
  platform::Sha256 sha;
  for (std::size_t at = 0; at < input.size(); at += piece)
    sha.update(std::string_view(input).substr(at, piece));
  return sha.finishHex();
}

TEST(Sha256, MatchesTheKnownVectors) {
  const Vector vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Vector& v : vectors) {
    // 64 bytes is SHA-256's block size, so 63 and 64 test the block edges. Using the input size
    // plus one sends the whole input in a single update.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64},
                                    std::size_t{1000}, v.input.size() + 1}) {
      EXPECT_EQ(hexInPieces(v.input, piece), v.digest)
          << "input of " << v.input.size() << " bytes, pieces of " << piece;
    }
  }
}

TEST(Sha256, StartsAfreshAfterFinish) {
  platform::Sha256 sha;
  sha.update("junk");
  (void)sha.finish();
  sha.update("abc");
  EXPECT_EQ(sha.finishHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
