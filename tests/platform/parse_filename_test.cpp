// The file-name parser that fills a child's default FCBs, and the tail and FCBs
// that EXEC hands over.

#include "platform/parse_filename.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/drives.h"
#include "platform/exec.h"

namespace {

// The name and extension are fixed fields padded with blanks, so their lengths are given and the
// padding shows in the result. The drive prints as a number, with 3 for C: and 0 when the text
// names none.
std::string Fields(const dos::Fcb& f) {
  return std::to_string(f.drive) + ":" + std::string(f.name, 8) + "." + std::string(f.ext, 3);
}

class ParseFileName : public ::testing::Test {
 protected:
  // Only C: is mapped, which is what makes Q: a missing drive in the table below.
  void SetUp() override {
    dos::DriveSpec c;
    c.letter = 'C';
    c.root = "/";
    std::string error;
    ASSERT_TRUE(dos::InitDrives({c}, "/", error)) << error;
  }
};

// `stop` is where the parser leaves `pos`. In "ABCDEFGHIJ.TXTX rest" the fields are cut to 8 and 3
// characters, yet the position moves past all 15 characters of the name.
TEST_F(ParseFileName, OneNameEachCall) {
  const struct {
    const char* text;
    int option;
    const char* fields;
    int result;
    size_t stop;
  } rows[] = {
      {"a.txt b.doc", 1, "0:A       .TXT", 0, 5},
      {"  \tin.txt", 1, "0:IN      .TXT", 0, 9},
      {"  in.txt", 0, "0:        .   ", 0, 0},  // no skipping without option bit 0
      {"c:foo.bar", 1, "3:FOO     .BAR", 0, 9},
      {"Q:FOO", 1, "17:FOO     .   ", 0xFF, 5},  // no such drive: the name still parsed
      {"*.*", 1, "0:????????.???", 1, 3},
      {"AB?.C*", 1, "0:AB?     .C??", 1, 6},
      {"ABCDEFGHIJ.TXTX rest", 1, "0:ABCDEFGH.TXT", 0, 15},
      {" , next", 1, "0:NEXT    .   ", 0, 7},  // one separator and the blanks after it
      {"+b", 1, "0:B       .   ", 0, 2},
      {"/c FOO.BAT", 1, "0:        .   ", 0, 0},  // a switch is no name
      {"NAME.", 1, "0:NAME    .   ", 0, 5},
      {"", 1, "0:        .   ", 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    size_t pos = 0;
    dos::Fcb fcb;
    EXPECT_EQ(dos::ParseFileName(r.text, pos, r.option, fcb), r.result);
    EXPECT_EQ(Fields(fcb), r.fields);
    EXPECT_EQ(pos, r.stop);
  }
}

TEST_F(ParseFileName, ExecBlockHoldsTheTailAndTheFirstTwoNames) {
  dos::ExecBlock b;
  ASSERT_TRUE(dos::BuildExecBlock("\tIN.TXT  c:out.dat third", b));
  // The count covers the 24 characters of the tail, leading tab included, but not the carriage
  // return that follows at index 25.
  EXPECT_EQ(b.tail[0], 24);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b.tail[1]), 24),
            "\tIN.TXT  c:out.dat third");
  EXPECT_EQ(b.tail[25], 0x0D);
  EXPECT_EQ(Fields(b.fcb1), "0:IN      .TXT");
  EXPECT_EQ(Fields(b.fcb2), "3:OUT     .DAT");

  // The same block is used again, so names left from the first call would show up in the FCBs.
  ASSERT_TRUE(dos::BuildExecBlock("", b));
  EXPECT_EQ(b.tail[0], 0);
  EXPECT_EQ(b.tail[1], 0x0D);
  EXPECT_EQ(Fields(b.fcb1), "0:        .   ");
  EXPECT_EQ(Fields(b.fcb2), "0:        .   ");
}

TEST_F(ParseFileName, ATailLongerThan126IsRefusedNotCut) {
  dos::ExecBlock b;
  // The count, 126 characters and the carriage return fill indexes 0 to 127.
  ASSERT_TRUE(dos::BuildExecBlock(std::string(126, 'x'), b));
  EXPECT_EQ(b.tail[0], 126);
  EXPECT_EQ(b.tail[127], 0x0D);
  dos::ExecBlock before = b;
  // A different letter is used so that even a partial write over the old tail would show.
  EXPECT_FALSE(dos::BuildExecBlock(std::string(127, 'y'), b));
  EXPECT_EQ(b.tail, before.tail) << "left as it was";
  EXPECT_EQ(dos::Exec("C:\\BIN\\SH", std::string(127, 'y')), -1);
}

}  // namespace
