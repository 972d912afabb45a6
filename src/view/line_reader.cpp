#include "view/line_reader.h"

#include <cstring>

#include "platform/file_layer.h"

namespace fw {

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
    size_t plain = 0;
    while (plain < span && from[plain] != '\n' && from[plain] != '\r' && from[plain] != 0x1A)
      ++plain;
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
