#include "platform/write_behind.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fs_fixture.h"
#include "platform/critical_error.h"
#include "platform/file_layer.h"

namespace {

using fw_test::ScratchDrive;

constexpr unsigned kBlock = 1000;

// Block i: its own bytes and length, so a block lost, doubled, cut or put in
// the wrong place shows in the file.
std::string BlockText(int i) {
  const unsigned length = i % 7 == 6 ? 1 + static_cast<unsigned>(i) * 13 % kBlock : kBlock;
  std::string s(length, '\0');
  for (unsigned j = 0; j < length; ++j) s[j] = static_cast<char>('A' + (i * 31 + j) % 26);
  return s;
}

std::string Blocks(int from, int to) {
  std::string all;
  for (int i = from; i < to; ++i) all += BlockText(i);
  return all;
}

class WriteBehind : public ScratchDrive {
 protected:
  int Create() {
    const int h = dos::FileCreate("D:\\OUT.DAT");
    EXPECT_GE(h, 5);
    return h;
  }
  static int Put(dos::WriteBehind& behind, int i) {
    const std::string s = BlockText(i);
    return behind.Write(s.data(), static_cast<unsigned>(s.size()));
  }
};

constexpr int kGroup = 16;  // blocks per host write

TEST_F(WriteBehind, EveryBlockLandsWholeAndInOrderInAHostWritePerGroup) {
  dos::StartCountingCalls();
  const int h = Create();
  {
    dos::WriteBehind behind(h, kBlock);
    for (int i = 0; i < 500; ++i) {
      ASSERT_EQ(Put(behind, i), static_cast<int>(BlockText(i).size())) << i;
    }
    EXPECT_EQ(behind.Finish(), 0);
  }
  EXPECT_EQ(dos::CountedCalls(dos::HostCall::kWrite), (500 + kGroup - 1) / kGroup);
  EXPECT_EQ(dos::FileClose(h), 0);
  EXPECT_EQ(Read("out.dat"), Blocks(0, 500));
}

// The first failed host write is the last: the caller hears of it at a later
// Write or at Finish, with FileWrite's error, and nothing of its group or after
// it reaches the file, also when the disk would take the next group again.
TEST_F(WriteBehind, TheFirstFailedBlockEndsTheWritingAndIsReportedLater) {
  for (const char* kind : {"ENOSPC", "EDQUOT"}) {
    for (const bool stays_full : {true, false}) {
      for (const int nth : {1, 2, 5, 19}) {  // 300 blocks: 19 groups, the last of 12
        const std::string fault = "write:" + std::to_string(nth) + (stays_full ? "+:" : ":") + kind;
        const std::string what = fault;
        const int h = Create();
        dos::StartCountingCalls();
        ASSERT_TRUE(dos::ParseFaults(fault));
        std::optional<int> refused;  // the first block Write refused
        int finish = 0;
        {
          dos::WriteBehind behind(h, kBlock);
          for (int i = 0; i < 300 && !refused; ++i) {
            if (Put(behind, i) == -1) {
              refused = i;
              EXPECT_EQ(dos::LastError(), dos::kErrDiskFull) << what;
            }
          }
          finish = behind.Finish();
          EXPECT_EQ(dos::LastError(), dos::kErrDiskFull) << what;
        }
        dos::ClearFaults();
        EXPECT_EQ(finish, -1) << what;
        const int blocks_before = (nth - 1) * kGroup;
        if (refused) {
          EXPECT_GE(*refused, blocks_before + 1) << what;  // reported after the failed group
        }
        EXPECT_EQ(dos::CountedCalls(dos::HostCall::kWrite), nth) << what;
        EXPECT_EQ(dos::FileClose(h), 0) << what;
        EXPECT_EQ(Read("out.dat"), Blocks(0, blocks_before)) << what;
      }
    }
  }
}

TEST_F(WriteBehind, ADiskErrorIsACriticalErrorOnTheCallersThread) {
  const int h = Create();
  std::optional<int> code;
  {
    dos::WriteBehind behind(h, kBlock);
    ASSERT_TRUE(dos::ParseFaults("write:3:EIO"));
    try {
      for (int i = 0; i < 300; ++i) Put(behind, i);
      behind.Finish();
    } catch (const dos::CriticalError& e) {
      code = e.code;
    }
  }  // leaving the scope after the throw waits for the writer
  dos::ClearFaults();
  EXPECT_EQ(code, dos::kWriteFault);
  dos::FileClose(h);
  EXPECT_EQ(Read("out.dat"), Blocks(0, 2 * kGroup));
}

// A critical error elsewhere (a read) unwinds past the write-behind: what was
// handed over is still written, as direct writes would have written it.
TEST_F(WriteBehind, LeavingWithoutFinishWritesWhatWasQueued) {
  const int h = Create();
  {
    dos::WriteBehind behind(h, kBlock);
    for (int i = 0; i < 100; ++i) ASSERT_GT(Put(behind, i), 0);
  }
  EXPECT_EQ(dos::FileClose(h), 0);
  EXPECT_EQ(Read("out.dat"), Blocks(0, 100));
}

TEST_F(WriteBehind, DevicesLargeBlocksAndEmptyWritesGoStraightThrough) {
  const int nul = dos::FileCreate("D:\\NUL");
  ASSERT_GE(nul, 5);
  {
    dos::WriteBehind behind(nul, kBlock);
    EXPECT_EQ(Put(behind, 0), static_cast<int>(kBlock));
    EXPECT_EQ(behind.Finish(), 0);
  }
  dos::FileClose(nul);

  // A block past the slot size is written after what is queued, in its place.
  const int h = Create();
  const std::string big(3 * kBlock + 5, 'z');
  {
    dos::WriteBehind behind(h, kBlock);
    ASSERT_GT(Put(behind, 0), 0);
    ASSERT_GT(Put(behind, 1), 0);
    EXPECT_EQ(behind.Write(big.data(), static_cast<unsigned>(big.size())),
              static_cast<int>(big.size()));
    ASSERT_GT(Put(behind, 2), 0);
    EXPECT_EQ(behind.Write("", 0), 0);
    EXPECT_EQ(behind.Finish(), 0);
    ASSERT_GT(Put(behind, 3), 0);  // after Finish, directly
  }
  dos::FileClose(h);
  EXPECT_EQ(Read("out.dat"), Blocks(0, 2) + big + BlockText(2) + BlockText(3));

  EXPECT_EQ(dos::WriteBehind(99, kBlock).Write("x", 1), -1);
  EXPECT_EQ(dos::LastError(), dos::kErrInvalidHandle);
}

}  // namespace
