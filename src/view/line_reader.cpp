#include "view/line_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/file_layer.h"

namespace fw {
namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;

// Top bit set in each byte of `x` that is zero: exact for the lowest such byte
// (the one the scan wants, the bytes are in memory order on a little-endian
// host), maybe also set above it. Big-endian hosts take the byte-wise way.
uint64_t ZeroBytes(uint64_t x) { return (x - kOnes) & ~x & kHigh; }

bool StopsLine(char c) { return c == '\n' || c == '\r' || c == 0x1A; }

// The length of the text before the first line feed, carriage return or Ctrl-Z
// among the first `n` bytes; eight bytes are tested at a time.
size_t PlainLength(const char* text, size_t n) {
  size_t i = 0;
  for (; std::endian::native == std::endian::little && i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, text + i, sizeof x);
    const uint64_t stops = ZeroBytes(x ^ ('\n' * kOnes)) | ZeroBytes(x ^ ('\r' * kOnes)) |
                           ZeroBytes(x ^ (0x1A * kOnes));
    if (stops != 0) return i + static_cast<size_t>(std::countr_zero(stops) / 8);
  }
  while (i < n && !StopsLine(text[i])) ++i;
  return i;
}

}  // namespace

bool LineReader::Fill() {
  // A failed read ends this line as the end of the file does; the next line
  // asks the file again.
  const int n = dos::FileRead(handle_, block_.data(), static_cast<unsigned>(block_.size()));
  pos_ = 0;
  len_ = n > 0 ? static_cast<size_t>(n) : 0;
  return len_ > 0;
}

int LineReader::ReadLine(char* buf, int limit) {
  const size_t room = static_cast<size_t>(limit - 1);
  size_t stored = 0;
  while (stored < room) {
    if (pos_ == len_ && !Fill()) break;
    // Copy the plain bytes up to the next byte that ends or changes the line.
    const char* from = block_.data() + pos_;
    size_t span = len_ - pos_;
    if (span > room - stored) span = room - stored;
    const size_t plain = PlainLength(from, span);
    std::memcpy(buf + stored, from, plain);
    stored += plain;
    pos_ += plain;
    if (plain == span) continue;
    const char c = block_[pos_++];
    if (c == 0x1A) break;
    if (c == '\r') continue;
    buf[stored++] = c;  // the line feed ends the line and stays in it
    break;
  }
  buf[stored] = '\0';
  return static_cast<int>(stored);
}

}  // namespace fw
