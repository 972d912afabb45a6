/*
 * Feeds terminal byte sequences to dos::DecodeKey and checks the DOS key codes that come out. Each
 * call looks at the front of the input and reports a status, the bytes it consumed and the codes
 * for at most one key, so a caller must remove the consumed bytes and call again. The second
 * argument says whether more bytes may still arrive; it decides if an unfinished sequence is
 * waited for or settled at once. The table test drains whole inputs through DecodeAll, and the
 * others look at single calls.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Decodes a whole input the way the console does, with nothing more to come
// after it, and lists the DOS codes produced.
std::vector<int> DecodeAll(std::string bytes) {
  std::vector<int> keys;
  while (!bytes.empty()) {
    dos::KeyDecode d = dos::DecodeKey(bytes, false);
    EXPECT_NE(d.status, dos::KeyDecode::kNeedMore) << "at the end of input nothing can be awaited";
    EXPECT_GT(d.consumed, 0);
    // EXPECT_GT does not stop the test, so without this break a call that consumes nothing would
    // loop for ever.
    if (d.consumed <= 0) break;
    // A dropped sequence adds no codes, so in the table it shows only by its absence: "\x1b[99~x"
    // leaves just 'x'.
    for (int i = 0; i < d.nkeys; ++i) keys.push_back(d.keys[i]);
    bytes.erase(0, d.consumed);
  }
  return keys;
}

struct Case {
  const char* name;
  // A std::string rather than a C string, so that the NUL case can hold its single zero byte.
  std::string bytes;
  std::vector<int> keys;
};

// Extended keys give two codes, a zero and then the scan code: Up is 0, 0x48. Unknown sequences
// must vanish up to and including their final byte, or their tail would appear as typed letters. A
// control byte inside a sequence ends it but is itself kept, so "\x1b[1\rx" gives Enter and 'x'.
// The literal for ESC then 'b' is split in two because "\x1bb" would be read as one hex escape.
TEST(KeyDecoder, BytesBecomeDosKeys) {
  const Case cases[] = {
      {"plain letters", "aZ1", {'a', 'Z', '1'}},
      {"DEL is backspace", "\x7f", {0x08}},
      {"CR is Enter", "\r", {0x0D}},
      {"LF is Enter too", "\n", {0x0D}},
      {"Ctrl-C and Ctrl-Z are codes", "\x03\x1a", {3, 26}},
      {"NUL stays", std::string(1, '\0'), {0}},
      {"high byte stays", "\xe9", {0xE9}},
      {"lone ESC at the end", "\x1b", {0x1B}},
      {"ESC then a letter",
       "\x1b"
       "b",
       {0x1B, 'b'}},
      {"ESC ESC", "\x1b\x1b", {0x1B, 0x1B}},
      {"Up", "\x1b[A", {0, 0x48}},
      {"Down", "\x1b[B", {0, 0x50}},
      {"Right", "\x1b[C", {0, 0x4D}},
      {"Left", "\x1b[D", {0, 0x4B}},
      {"Home CSI H", "\x1b[H", {0, 0x47}},
      {"End CSI F", "\x1b[F", {0, 0x4F}},
      {"Up in SS3 form", "\x1bOA", {0, 0x48}},
      {"Home in SS3 form", "\x1bOH", {0, 0x47}},
      {"End in SS3 form", "\x1bOF", {0, 0x4F}},
      {"F1 SS3", "\x1bOP", {0, 0x3B}},
      {"F4 SS3", "\x1bOS", {0, 0x3E}},
      {"F1 with modifier in SS3", "\x1bO5P", {0, 0x3B}},
      {"Ctrl-Up modifier ignored", "\x1b[1;5A", {0, 0x48}},
      {"Shift-F3 modifier ignored", "\x1b[1;2R", {0, 0x3D}},
      {"Home tilde", "\x1b[1~", {0, 0x47}},
      {"Ins", "\x1b[2~", {0, 0x52}},
      {"Del", "\x1b[3~", {0, 0x53}},
      {"End tilde", "\x1b[4~", {0, 0x4F}},
      {"PgUp", "\x1b[5~", {0, 0x49}},
      {"PgDn", "\x1b[6~", {0, 0x51}},
      {"rxvt Home", "\x1b[7~", {0, 0x47}},
      {"rxvt End", "\x1b[8~", {0, 0x4F}},
      {"F1 tilde", "\x1b[11~", {0, 0x3B}},
      {"F5", "\x1b[15~", {0, 0x3F}},
      {"F6", "\x1b[17~", {0, 0x40}},
      {"F10", "\x1b[21~", {0, 0x44}},
      {"F11", "\x1b[23~", {0, 0x85}},
      {"F12", "\x1b[24~", {0, 0x86}},
      {"Ctrl-Del modifier ignored", "\x1b[3;5~", {0, 0x53}},
      {"linux console F1", "\x1b[[A", {0, 0x3B}},
      {"linux console F5", "\x1b[[E", {0, 0x3F}},
      {"unknown tilde number dropped", "\x1b[99~x", {'x'}},
      {"F13 dropped", "\x1b[25~x", {'x'}},
      {"unknown final dropped", "\x1b[Zx", {'x'}},
      {"mouse report dropped whole", "\x1b[<0;12;5Mx", {'x'}},
      {"private marker dropped whole", "\x1b[?1;2cx", {'x'}},
      {"unknown SS3 dropped", "\x1bOjx", {'x'}},
      {"unknown linux form dropped", "\x1b[[Zx", {'x'}},
      {"sequence broken by a control byte", "\x1b[1\rx", {0x0D, 'x'}},
      {"unfinished sequence at the end dropped", "a\x1b[1;5", {'a'}},
      {"keys after a sequence", "\x1b[Aq\x1b[B", {0, 0x48, 'q', 0, 0x50}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << c.name;
  }
}

// With more input possible, each prefix must be left untouched: zero consumed lets the caller
// append the next bytes and offer the whole sequence again.
TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  const char* partial[] = {"\x1b",     "\x1b[",  "\x1bO",  "\x1b[1", "\x1b[1;",
                           "\x1b[1;5", "\x1b[2", "\x1b[[", "\x1bO5"};
  for (const char* p : partial) {
    dos::KeyDecode d = dos::DecodeKey(p, true);
    // The message skips the ESC byte so that it prints legibly.
    EXPECT_EQ(d.status, dos::KeyDecode::kNeedMore) << p + 1;
    EXPECT_EQ(d.consumed, 0);
  }
}

TEST(KeyDecoder, LoneEscAgainstEscBracketB) {
  // Nothing more can come: the ESC key.
  dos::KeyDecode lone = dos::DecodeKey("\x1b", false);
  // An assertion, because the key values read next mean something only with this status.
  ASSERT_EQ(lone.status, dos::KeyDecode::kKeys);
  EXPECT_EQ(lone.nkeys, 1);
  EXPECT_EQ(lone.keys[0], 0x1B);
  EXPECT_EQ(lone.consumed, 1);
  // The same ESC with the rest of the sequence: Down.
  dos::KeyDecode seq = dos::DecodeKey("\x1b[B", true);
  ASSERT_EQ(seq.status, dos::KeyDecode::kKeys);
  EXPECT_EQ(seq.nkeys, 2);
  EXPECT_EQ(seq.keys[0], 0);
  EXPECT_EQ(seq.keys[1], 0x50);
  EXPECT_EQ(seq.consumed, 3);
  // Only the first key is taken from a longer input.
  dos::KeyDecode first = dos::DecodeKey("\x1b[Bxyz", true);
  // The letters "xyz" stay in the input for later calls.
  EXPECT_EQ(first.consumed, 3);
}

// The 202 bytes never reach a final byte. A short prefix such as "\x1b[1" is waited for, but at
// this length the decoder must give up even though more may come, or the caller's buffer would
// grow without end. The test asks only that more than the two-byte introducer is consumed, not for
// an exact limit.
TEST(KeyDecoder, EndlessParametersAreNotBufferedForever) {
  std::string bytes = "\x1b[" + std::string(200, '1');
  dos::KeyDecode d = dos::DecodeKey(bytes, true);
  EXPECT_EQ(d.status, dos::KeyDecode::kDropped);
  EXPECT_GT(d.consumed, 2);
}

}  // namespace
