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

struct Mapping {
  int code;  // the final letter, or the number before '~'
  uint8_t scan;
};

// clang-format off
// "ESC [ A", "ESC O P" and their kin.
constexpr Mapping kLetterKeys[] = {
  {'A', kScanUp}, {'B', kScanDown}, {'C', kScanRight}, {'D', kScanLeft}, {'H', kScanHome},
  {'F', kScanEnd}, {'P', kScanF1},  {'Q', kScanF2},    {'R', kScanF3},   {'S', kScanF4},
};

// "ESC [ n ~"; 7 and 8 are rxvt's Home and End.
constexpr Mapping kTildeKeys[] = {
  {1, kScanHome},  {2, kScanIns},  {3, kScanDel},  {4, kScanEnd},  {5, kScanPgUp},
  {6, kScanPgDn},  {7, kScanHome}, {8, kScanEnd},  {11, kScanF1},  {12, kScanF2},
  {13, kScanF3},   {14, kScanF4},  {15, kScanF5},  {17, kScanF6},  {18, kScanF7},
  {19, kScanF8},   {20, kScanF9},  {21, kScanF10}, {23, kScanF11}, {24, kScanF12},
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
    if (c >= 'A' && c <= 'E') return Extended(static_cast<uint8_t>(kScanF1 + (c - 'A')), 4);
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
