#pragma once
// Read-ahead for one open file read from its start in blocks of one size: a
// second thread reads the next blocks while the caller works on the ones it
// has, in host reads of kGroup blocks each (blocks 0 to 31, 32 to 63, ...), so
// the host's work per read overlaps with the caller's and is paid once per
// group instead of once per block.
//
// Each block the caller asks for gets the answer a FileRead of it would have
// got, on the caller's thread and at the Read that asks for it: its bytes; a
// short block or 0 where the file ends (a host read that gives fewer bytes than
// asked is the last one, as a short block read directly is); -1 with the DOS
// error set, or CriticalError thrown, at the first block of a group whose host
// read failed. The reading thread makes no call but the host read itself.
//
// The reader is one group ahead of the caller and no further: the first Read
// asks for groups 0 and 1, the first Read of a block of group g for group g + 1,
// and Stop waits for what was asked. So the number of host reads follows from
// the blocks the caller takes alone, whatever the threads' timing: a caller
// that stops before the end (the unsqueezer stops at the end symbol) has read
// at most one group it never used. Only regular files are read ahead (the file
// layer opens nothing else for reading), so reading past what the caller uses
// takes nothing away from anyone.
//
// A handle that is no host file, a read of another size, or a thread the host
// will not start, is read directly with FileRead.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace dos {

class ReadAhead {
 public:
  static constexpr uint32_t kGroup = 32;  // blocks per host read

  /// Read-ahead for `handle`, which stays open and owned by the caller, in
  /// blocks of `block_size` bytes (0: none, every read is direct). Nothing is
  /// read before the first Read.
  ReadAhead(int handle, unsigned block_size);
  ~ReadAhead() { Stop(); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  /// FileRead's answer for the next `count` bytes of the file.
  int Read(void* buf, unsigned count);

  /// Waits for the reads asked for, stops reading ahead and drops what was read
  /// ahead; call it before moving the file's position or closing the file. The
  /// next Read starts again from the position then.
  void Stop();

 private:
  static constexpr uint32_t kBuffers = 2;  // the group being taken and the next

  void Run();
  uint8_t* Group(uint32_t group) {
    return data_.get() + static_cast<size_t>(group % kBuffers) * group_size_;
  }

  int handle_;
  int fd_ = -1;  // -1: every read goes directly to the file
  unsigned block_size_;
  size_t group_size_;
  std::unique_ptr<uint8_t[]> data_;
  bool running_ = false;  // a reader thread was started and not stopped
  bool ended_ = false;    // the last block was taken: read directly
  uint32_t next_ = 0;     // the number of the next block to take
  // Between the two threads, under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  uint32_t asked_ = 0;  // groups asked for
  uint32_t read_ = 0;   // groups read
  bool stopping_ = false;
  int64_t results_[kBuffers] = {};  // ReadFromHost's result for each buffer's group
  std::thread reader_;
};

}  // namespace dos
