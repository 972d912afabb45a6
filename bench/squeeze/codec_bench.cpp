// Drives the squeezer and unsqueezer core over plain host files, the way the
// file routines do (10,000-byte blocks), for timing the codec on its own:
//   codec_bench squeeze IN OUT     codec_bench unsqueeze IN OUT
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "squeeze/decoder.h"
#include "squeeze/squeeze_encoder.h"
#include "squeeze/squeeze_header.h"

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

fw::sq::InputBuffer g_in;
fw::sq::OutputBuffer g_out;
fw::sq::SqueezeHeader g_header;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: codec_bench squeeze|unsqueeze IN OUT\n");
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
  const fw::sq::DecodeResult r = fw::sq::DecodeCodeStream(g_in, g_header.table, g_out);
  if (r.write_failed || !g_out.Flush()) return 1;
  return r.checksum == g_header.checksum ? 0 : 1;
}
