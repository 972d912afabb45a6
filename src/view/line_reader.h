#pragma once
// The text line reader shared by the viewer and printing. A line ends after its
// line feed, at a Ctrl-Z (used up, not stored), at the end of the file, or when
// limit - 1 bytes are stored; carriage returns are dropped. So a long line comes
// in pieces, and a Ctrl-Z where a line begins reads as the end of the file.

#include <array>
#include <cstddef>

namespace fw {

class LineReader {
 public:
  /// Reads the open file `handle` from where it stands. The reader takes bytes
  /// ahead in blocks, so nothing else may read the handle while it is in use.
  explicit LineReader(int handle) : handle_(handle) {}

  /// Reads one line into `buf` (room for `limit` bytes, limit >= 2) and ends it
  /// with a NUL. Returns the number of bytes stored: 0 when nothing was (the
  /// end of the file, a Ctrl-Z at the start, or a read that failed).
  int ReadLine(char* buf, int limit);

 private:
  // Refills the block; false at the end of the file or when the read failed.
  bool Fill();

  int handle_;
  size_t pos_ = 0;
  size_t len_ = 0;
  std::array<char, 32768> block_{};
};

}  // namespace fw
