// The source's audio packets, read without decoding them.
#include "convert/sourcedigest.h"

#include "convert/audioinput.h"
#include "platform/sha256.h"

namespace convert {

std::string sourceAudioDigest(const std::filesystem::path& path) {
  const AudioInput input(path);
  if (!input.ok()) return {};
  const PacketPtr packet(av_packet_alloc());
  if (!packet) return {};
  platform::Sha256 sha;
  bool any = false;
  int status = 0;
  while ((status = av_read_frame(input.format(), packet.get())) >= 0) {
    if (packet->stream_index == input.streamIndex() && packet->size > 0) {
      sha.update(
          {reinterpret_cast<const char*>(packet->data), static_cast<std::size_t>(packet->size)});
      any = true;
    }
    av_packet_unref(packet.get());
  }
  // Only a stream read to its end stands for the recording.
  if (status != AVERROR_EOF || !any) return {};
  return sha.finishHex();
}

}  // namespace convert
