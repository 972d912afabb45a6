#include "platform/read_ahead.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fs_fixture.h"
#include "platform/critical_error.h"
#include "platform/file_layer.h"

namespace {

using fw_test::ScratchDrive;

constexpr unsigned kBlock = 1000;

std::string FileText(size_t length) {
  std::string s(length, '\0');
  for (size_t i = 0; i < length; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / kBlock) % 26);
  return s;
}

class ReadAhead : public ScratchDrive {
 protected:
  int Open(size_t length) {
    Touch("in.dat", FileText(length));
    const int h = dos::FileOpen("D:\\IN.DAT", dos::kOpenRead);
    EXPECT_GE(h, 5);
    return h;
  }
  // Reads block after block until one comes back short, as the squeezer does;
  // the bytes, and how many host reads that took.
  struct Pass {
    std::string bytes;
    long host_reads = 0;
    int last = 0;  // the last Read's answer
  };
  static Pass ReadToEnd(int h, bool ahead) {
    dos::StartCountingCalls();
    const long before = dos::CountedCalls(dos::HostCall::kRead);
    Pass pass;
    dos::ReadAhead reader(h, ahead ? kBlock : 0);
    char buf[kBlock];
    do {
      pass.last = reader.Read(buf, kBlock);
      if (pass.last > 0) pass.bytes.append(buf, static_cast<size_t>(pass.last));
    } while (pass.last == static_cast<int>(kBlock));
    reader.Stop();
    pass.host_reads = dos::CountedCalls(dos::HostCall::kRead) - before;
    return pass;
  }
};

constexpr size_t kGroup = dos::ReadAhead::kGroup;

// The same blocks and answers as direct reads, for files ending inside a block,
// at a block's end, at a group's end, empty, and longer than both buffers; one
// host read per group of blocks, the last the first that comes back short.
TEST_F(ReadAhead, GivesTheBlocksDirectReadsGiveInAHostReadPerGroup) {
  for (const size_t length : {size_t{0}, size_t{1}, size_t{kBlock}, size_t{kBlock} * kGroup,
                              size_t{kBlock} * 70, size_t{kBlock} * 200 + 17}) {
    const int h = Open(length);
    const Pass direct = ReadToEnd(h, false);
    ASSERT_EQ(dos::FileSeek(h, 0, dos::kSeekSet), 0);
    const Pass ahead = ReadToEnd(h, true);
    EXPECT_EQ(ahead.bytes, FileText(length)) << length;
    EXPECT_EQ(direct.bytes, FileText(length)) << length;
    EXPECT_EQ(ahead.last, direct.last) << length;
    EXPECT_EQ(direct.host_reads, static_cast<long>(length / kBlock + 1)) << length;
    EXPECT_EQ(ahead.host_reads, static_cast<long>(length / (kBlock * kGroup) + 1)) << length;
    dos::FileClose(h);
  }
}

// A caller that stops early (the unsqueezer at its end symbol) has had one
// group read that it did not use, however the threads ran.
TEST_F(ReadAhead, ACallerThatStopsEarlyCostsOneGroupMoreWhateverTheTiming) {
  struct Case {
    unsigned blocks_taken;
    long host_reads;
  };
  for (const Case c : {Case{1, 2}, Case{32, 2}, Case{33, 3}, Case{70, 4}}) {
    for (int round = 0; round < 20; ++round) {
      const int h = Open(kBlock * 100);
      dos::StartCountingCalls();
      {
        dos::ReadAhead reader(h, kBlock);
        char buf[kBlock];
        for (unsigned i = 0; i < c.blocks_taken; ++i) {
          ASSERT_EQ(reader.Read(buf, kBlock), static_cast<int>(kBlock));
        }
      }
      EXPECT_EQ(dos::CountedCalls(dos::HostCall::kRead), c.host_reads) << c.blocks_taken;
      dos::FileClose(h);
    }
  }
}

// A failed host read reaches the caller at the Read of the first block of its
// group, with FileRead's answer, and is the last host read.
TEST_F(ReadAhead, AFailureArrivesAtTheFirstBlockOfItsGroup) {
  for (const int nth : {1, 2, 3, 5}) {
    for (const char* fault : {"EACCES", "EIO"}) {
      const std::string what = "read:" + std::to_string(nth) + ":" + fault;
      const int h = Open(size_t{kBlock} * 150);
      dos::StartCountingCalls();
      const long before = dos::CountedCalls(dos::HostCall::kRead);
      ASSERT_TRUE(dos::ParseFaults(what));
      std::string got;
      int reads = 0, answer = 0;
      std::optional<int> critical;
      {
        dos::ReadAhead reader(h, kBlock);
        char buf[kBlock];
        try {
          do {
            ++reads;
            answer = reader.Read(buf, kBlock);
            if (answer > 0) got.append(buf, static_cast<size_t>(answer));
          } while (answer == static_cast<int>(kBlock));
        } catch (const dos::CriticalError& e) {
          critical = e.code;
        }
      }
      dos::ClearFaults();
      const size_t blocks_before = kGroup * static_cast<size_t>(nth - 1);
      EXPECT_EQ(reads, static_cast<int>(blocks_before) + 1) << what;
      EXPECT_EQ(got, FileText(kBlock * blocks_before)) << what;
      if (std::string(fault) == "EIO") {
        EXPECT_EQ(critical, dos::kReadFault) << what;
      } else {
        EXPECT_EQ(answer, -1) << what;
        EXPECT_EQ(dos::LastError(), dos::kErrAccessDenied) << what;
      }
      EXPECT_EQ(dos::CountedCalls(dos::HostCall::kRead) - before, nth) << what;
      dos::FileClose(h);
    }
  }
}

// Stopped, moved and read again (the squeezer's second pass), and reads of
// another size, which go directly.
TEST_F(ReadAhead, StopsForASeekAndReadsOtherSizesDirectly) {
  const int h = Open(size_t{kBlock} * 90 + 5);
  dos::ReadAhead reader(h, kBlock);
  char buf[kBlock];
  ASSERT_EQ(reader.Read(buf, kBlock), static_cast<int>(kBlock));
  ASSERT_EQ(reader.Read(buf, kBlock), static_cast<int>(kBlock));
  reader.Stop();
  ASSERT_EQ(dos::FileSeek(h, 0, dos::kSeekSet), 0);
  std::string again;
  for (int n; (n = reader.Read(buf, kBlock)) > 0;) again.append(buf, static_cast<size_t>(n));
  EXPECT_EQ(again, FileText(size_t{kBlock} * 90 + 5));
  reader.Stop();
  ASSERT_EQ(dos::FileSeek(h, 3, dos::kSeekSet), 3);
  ASSERT_EQ(reader.Read(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), FileText(7).substr(3));
  dos::FileClose(h);

  const int nul = dos::FileOpen("D:\\NUL", dos::kOpenRead);
  dos::ReadAhead device(nul, kBlock);
  EXPECT_EQ(device.Read(buf, kBlock), 0);
  dos::FileClose(nul);
}

}  // namespace
