/*
 * Runs the squeezer and the unsqueezer over memory-backed streams and hands back the collected
 * bytes. Both directions go through the same two static buffers, attached anew in each call, so
 * only one call may run at a time.
 */
#include "codec/memory_codec.h"

#include "codec/decoder.h"
#include "codec/memory_streams.h"
#include "codec/squeeze_encoder.h"

namespace fw::sq {

namespace {
// Static, as the routines' buffers are: the codec never allocates its buffers.
InputBuffer g_in;
OutputBuffer g_out;
}  // namespace

std::vector<uint8_t> SqueezeToMemory(std::span<const uint8_t> bytes, std::string_view name) {
  MemorySource source(bytes);
  MemorySink sink;
  SqueezeStream(source, sink, name, g_in, g_out, nullptr);
  return std::move(sink.bytes);
}

MemoryUnsqueeze UnsqueezeFromMemory(std::span<const uint8_t> squeezed) {
  MemoryUnsqueeze result;
  MemorySource source(squeezed);
  g_in.Attach(&source);
  result.header = ReadSqueezeHeader(g_in, result.info);
  // Leaves the output empty and checksum_ok false.
  if (result.header != HeaderStatus::kOk) return result;
  MemorySink sink;
  g_out.Attach(&sink);
  Decoder decoder;
  const DecodeResult decoded = decoder.Decode(g_in, result.info.table, g_out);
  // Decode keeps the last partial block in the buffer, so this must come before the sink's bytes
  // are moved out.
  g_out.Flush();
  result.output = std::move(sink.bytes);
  result.checksum = decoded.checksum;
  result.checksum_ok = decoded.checksum == result.info.checksum;
  return result;
}

}  // namespace fw::sq
