// A user.DOSATTRIB value is whatever another program left on the file: the
// parser must take any bytes without reading past them, and answer exactly
// the value's leading "0x" and up to eight hex digits, kept to the bits the
// attribute holds.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/attribute_store.h"
#include "platform/attributes.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "DOSATTRIB value: %s\n", what);
  std::abort();
}

constexpr uint8_t kKept =
    dos::kAttrReadOnly | dos::kAttrHidden | dos::kAttrSystem | dos::kAttrArchive;

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the value's size, so that a read past it is seen.
  const std::vector<char> value(data, data + size);
  uint8_t bits = 0xEE;
  const bool ok = dos::ParseDosAttrib(value.data(), value.size(), bits);

  bool expect = size >= 3 && data[0] == '0' && (data[1] == 'x' || data[1] == 'X');
  unsigned v = 0;
  size_t digits = 0;
  for (size_t i = 2; expect && i < size && digits < 8 && HexDigit(data[i]) >= 0; ++i, ++digits)
    v = v * 16 + static_cast<unsigned>(HexDigit(data[i]));
  expect = expect && digits > 0;

  if (ok != expect) Fail(ok ? "taken without 0x and a hex digit" : "refused a good value");
  if (!ok && bits != 0xEE) Fail("refused, yet the bits were changed");
  if (ok && bits != (v & kKept)) Fail("the bits differ from the value");
  return 0;
}
