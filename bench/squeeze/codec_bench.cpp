// Drives the squeezer and unsqueezer core over plain host files, the way the
// file routines do (10,000-byte blocks), for timing the codec on its own:
//   codec_bench squeeze IN OUT     codec_bench unsqueeze IN OUT
// and the decoder alone, without any system call in the timed part:
//   codec_bench decode IN [THREADS [SEGMENT_BLOCKS]]
// (THREADS: the threads the decoder may use, the caller's included, default 1;
// SEGMENT_BLOCKS: its segment size in blocks) reads the squeezed file into memory, unsqueezes it 25
// times into a sink that drops the blocks, and prints the fastest time in seconds; the squeezer
// alone the same way over a plain file held in memory:
//   codec_bench encode IN
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "codec/decoder.h"
#include "codec/memory_streams.h"
#include "codec/squeeze_encoder.h"
#include "codec/squeeze_header.h"

namespace {

class FdSource : public fw::sq::BlockSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  int ReadBlock(uint8_t* buf, unsigned count) override {
    return static_cast<int>(read(fd_, buf, count));
  }
  bool Rewind() override { return lseek(fd_, 0, SEEK_SET) == 0; }

 private:
  int fd_;
};

class FdSink : public fw::sq::BlockSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  bool WriteBlock(const uint8_t* buf, unsigned count) override {
    return write(fd_, buf, count) == static_cast<ssize_t>(count);
  }

 private:
  int fd_;
};

class DropSink : public fw::sq::BlockSink {
 public:
  bool WriteBlock(const uint8_t*, unsigned) override { return true; }
};

fw::sq::InputBuffer g_in;
fw::sq::OutputBuffer g_out;
fw::sq::SqueezeHeader g_header;

// The decoder alone: the fastest of 25 runs over the file held in memory.
int DecodeInMemory(const char* path, unsigned threads, unsigned segment_blocks) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  double best = 1e9;
  fw::sq::Decoder decoder;  // its tables filled in every run, as in one unsqueeze
  if (segment_blocks != 0) decoder.set_segment_shape({segment_blocks, 2048, 0});
  for (int run = 0; run < 25; ++run) {
    fw::sq::MemorySource source(bytes);
    DropSink sink;
    const auto start = std::chrono::steady_clock::now();
    g_in.Attach(&source);
    if (fw::sq::ReadSqueezeHeader(g_in, g_header) != fw::sq::HeaderStatus::kOk) return 1;
    g_out.Attach(&sink);
    const fw::sq::DecodeResult r = decoder.Decode(g_in, g_header.table, g_out, {threads, nullptr});
    if (r.write_failed || !g_out.Flush() || r.checksum != g_header.checksum) return 1;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  std::printf("%.4f\n", best);
  return 0;
}

// The squeezer alone: the fastest of 15 runs over the file held in memory
// (both passes read it from memory), the squeezed blocks dropped.
int EncodeInMemory(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  double best = 1e9;
  for (int run = 0; run < 15; ++run) {
    fw::sq::MemorySource source(bytes);
    DropSink sink;
    const auto start = std::chrono::steady_clock::now();
    if (fw::sq::SqueezeStream(source, sink, "BENCH.DAT", g_in, g_out, nullptr) !=
        fw::sq::EncodeStatus::kDone) {
      return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  std::printf("%.4f\n", best);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && argc <= 5 && std::strcmp(argv[1], "decode") == 0) {
    const auto threads = argc >= 4 ? static_cast<unsigned>(std::atoi(argv[3])) : 1u;
    const auto blocks = argc == 5 ? static_cast<unsigned>(std::atoi(argv[4])) : 0u;
    return DecodeInMemory(argv[2], threads, blocks);
  }
  if (argc == 3 && std::strcmp(argv[1], "encode") == 0) return EncodeInMemory(argv[2]);
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: codec_bench squeeze|unsqueeze IN OUT, or codec_bench decode|encode IN\n");
    return 2;
  }
  const int in = open(argv[2], O_RDONLY);
  const int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return 2;
  FdSource source(in);
  FdSink sink(out);
  if (std::strcmp(argv[1], "squeeze") == 0) {
    return fw::sq::SqueezeStream(source, sink, "BENCH.DAT", g_in, g_out, nullptr) ==
                   fw::sq::EncodeStatus::kDone
               ? 0
               : 1;
  }
  g_in.Attach(&source);
  if (fw::sq::ReadSqueezeHeader(g_in, g_header) != fw::sq::HeaderStatus::kOk) return 1;
  g_out.Attach(&sink);
  fw::sq::Decoder decoder;
  const fw::sq::DecodeResult r = decoder.Decode(g_in, g_header.table, g_out);
  if (r.write_failed || !g_out.Flush()) return 1;
  return r.checksum == g_header.checksum ? 0 : 1;
}
