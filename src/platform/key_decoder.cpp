// Terminal bytes to DOS key codes.
//
// Terminals send cursor and function keys as escape sequences; the DOS program
// expects the keyboard's pair 0 + scan code. Two families are understood:
//  - xterm and its kin: CSI forms "ESC [ A", "ESC [ 1 ; 5 A" (modifiers are
//    ignored: Ctrl-Up is Up), "ESC [ 2 ~" .. "ESC [ 24 ~", and SS3 forms
//    "ESC O A", "ESC O P" (also with a modifier digit, "ESC O 5 P");
//  - the Linux console: "ESC [ [ A" .. "ESC [ [ E" for F1-F5 and the same
//    "ESC [ n ~" numbers.
// Anything else that has the shape of a sequence is dropped whole, so that a
// key the program does not know never arrives as stray letters.
//
// Single bytes: DEL (7Fh) is backspace 08h, as the PC keyboard sends it. A line
// feed counts as Enter (0Dh), so keys can come from a pipe or a here-document
// written with ordinary line ends; the console swallows the LF of a CR LF pair
// so that such a pair is one Enter.

#include "platform/key_decoder.h"

#include <cstddef>

namespace dos {
namespace {

constexpr unsigned char kEsc = 0x1B;

// Longest parameter run accepted inside a sequence before it is taken to be
// garbage; keeps a stream of digits after "ESC [" from being buffered forever.
constexpr int kMaxSequence = 32;

// clang-format off
enum Scan : uint8_t {
  kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F,
  kF6 = 0x40, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44,
  kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D,
  kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53,
  kF11 = 0x85, kF12 = 0x86,
};

struct Mapping {
  int code;      // the final letter, or the number before '~'
  uint8_t scan;
};

// "ESC [ A", "ESC O P" and their kin.
constexpr Mapping kLetterKeys[] = {
  {'A', kUp}, {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome}, {'F', kEnd},
  {'P', kF1}, {'Q', kF2},   {'R', kF3},    {'S', kF4},
};

// "ESC [ n ~"; 7 and 8 are rxvt's Home and End.
constexpr Mapping kTildeKeys[] = {
  {1, kHome},  {2, kIns},   {3, kDel},   {4, kEnd},   {5, kPgUp},  {6, kPgDn},
  {7, kHome},  {8, kEnd},   {11, kF1},   {12, kF2},   {13, kF3},   {14, kF4},
  {15, kF5},   {17, kF6},   {18, kF7},   {19, kF8},   {20, kF9},   {21, kF10},
  {23, kF11},  {24, kF12},
};
// clang-format on

KeyDecode Key(uint8_t code, int consumed) {
  return KeyDecode{KeyDecode::kKeys, consumed, {code, 0}, 1};
}

KeyDecode Extended(uint8_t scan, int consumed) {
  return KeyDecode{KeyDecode::kKeys, consumed, {0, scan}, 2};
}

KeyDecode Dropped(int consumed) { return KeyDecode{KeyDecode::kDropped, consumed, {0, 0}, 0}; }

KeyDecode NeedMore() { return KeyDecode{KeyDecode::kNeedMore, 0, {0, 0}, 0}; }

// An unfinished sequence: wait for the rest if it can still come, else drop
// what arrived.
KeyDecode Unfinished(int have, bool more_may_follow) {
  return more_may_follow ? NeedMore() : Dropped(have);
}

// The scan code for `code` in `table`, 0 when the key is not one we know.
template <size_t N>
uint8_t Lookup(const Mapping (&table)[N], int code) {
  for (const Mapping& m : table) {
    if (m.code == code) return m.scan;
  }
  return 0;
}

bool IsParameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// "ESC [ ...": bytes[0] is ESC, bytes[1] is '['.
KeyDecode DecodeCsi(std::string_view bytes, bool more_may_follow) {
  const int n = static_cast<int>(bytes.size());
  auto at = [&](int i) { return static_cast<unsigned char>(bytes[i]); };
  if (n < 3) return Unfinished(n, more_may_follow);
  if (at(2) == '[') {  // Linux console F1-F5
    if (n < 4) return Unfinished(n, more_may_follow);
    unsigned char c = at(3);
    if (c >= 'A' && c <= 'E') return Extended(static_cast<uint8_t>(kF1 + (c - 'A')), 4);
    return Dropped(IsFinal(c) ? 4 : 3);
  }
  int i = 2;
  while (i < n && IsParameter(at(i))) ++i;
  while (i < n && IsIntermediate(at(i))) ++i;
  if (i - 2 > kMaxSequence) return Dropped(i);
  if (i == n) return Unfinished(n, more_may_follow);
  if (!IsFinal(at(i))) return Dropped(i);  // broken off: the odd byte is a key of its own
  const int consumed = i + 1;
  const unsigned char final = at(i);
  const std::string_view params = bytes.substr(2, i - 2);
  // A private marker ("ESC [ ? ...", "ESC [ < ..." mouse reports) or an
  // intermediate byte: nothing a key sends here.
  for (char p : params) {
    unsigned char c = static_cast<unsigned char>(p);
    if (!(c >= '0' && c <= '9') && c != ';') return Dropped(consumed);
  }
  if (final == '~') {
    int number = 0;
    for (char p : params) {
      if (p == ';') break;
      number = number * 10 + (p - '0');
      if (number > 99) return Dropped(consumed);
    }
    uint8_t scan = Lookup(kTildeKeys, number);
    return scan ? Extended(scan, consumed) : Dropped(consumed);
  }
  uint8_t scan = Lookup(kLetterKeys, final);
  return scan ? Extended(scan, consumed) : Dropped(consumed);
}

// "ESC O ...": bytes[0] is ESC, bytes[1] is 'O'.
KeyDecode DecodeSs3(std::string_view bytes, bool more_may_follow) {
  const int n = static_cast<int>(bytes.size());
  auto at = [&](int i) { return static_cast<unsigned char>(bytes[i]); };
  int i = 2;
  while (i < n && at(i) >= '0' && at(i) <= '9' && i - 2 < 2) ++i;  // modifier digits
  if (i == n) return Unfinished(n, more_may_follow);
  if (!IsFinal(at(i))) return Dropped(i);
  uint8_t scan = Lookup(kLetterKeys, at(i));
  return scan ? Extended(scan, i + 1) : Dropped(i + 1);
}

}  // namespace

KeyDecode DecodeKey(std::string_view bytes, bool more_may_follow) {
  if (bytes.empty()) return NeedMore();
  const unsigned char b = static_cast<unsigned char>(bytes[0]);
  if (b == 0x7F) return Key(0x08, 1);
  if (b == 0x0A) return Key(0x0D, 1);
  if (b != kEsc) return Key(b, 1);
  if (bytes.size() == 1) return more_may_follow ? NeedMore() : Key(kEsc, 1);
  if (bytes[1] == '[') return DecodeCsi(bytes, more_may_follow);
  if (bytes[1] == 'O') return DecodeSs3(bytes, more_may_follow);
  return Key(kEsc, 1);  // ESC and then an ordinary key
}

}  // namespace dos
