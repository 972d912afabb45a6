#pragma once
// Block streams that log every read and write in one shared event list, so two
// decoders can be compared not only by their output but by when they read and
// wrote; the sink can be told to fail its nth write, as a full disk does.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "codec/block_stream.h"

namespace fw_test {

struct EventLog {
  std::vector<std::string> events;  // "R<count>" and "W<count>" in order
};

class RecordingSource : public fw::sq::BlockSource {
 public:
  RecordingSource(std::span<const uint8_t> bytes, EventLog& log) : bytes_(bytes), log_(log) {}
  int ReadBlock(uint8_t* buf, unsigned count) override {
    size_t n = bytes_.size() - pos_;
    if (n > count) n = count;
    if (n > 0) std::memcpy(buf, bytes_.data() + pos_, n);
    pos_ += n;
    log_.events.push_back("R" + std::to_string(n));
    return static_cast<int>(n);
  }
  bool Rewind() override {
    pos_ = 0;
    log_.events.push_back("rewind");
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  EventLog& log_;
};

class RecordingSink : public fw::sq::BlockSink {
 public:
  RecordingSink(EventLog& log, int fail_nth_write = 0) : log_(log), fail_nth_(fail_nth_write) {}
  bool WriteBlock(const uint8_t* buf, unsigned count) override {
    ++writes_;
    log_.events.push_back("W" + std::to_string(count));
    if (writes_ == fail_nth_) return false;
    bytes.insert(bytes.end(), buf, buf + count);
    return true;
  }
  std::vector<uint8_t> bytes;

 private:
  EventLog& log_;
  int fail_nth_;
  int writes_ = 0;
};

}  // namespace fw_test
