// Terminal bytes come from whatever is at the other end of the terminal: the
// decoder must take any bytes, always make progress once no more can come, and
// decide a key on the bytes it has seen, so that how the bytes were split by
// the reads never changes the keys.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/key_decoder.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "key decoder: %s\n", what);
  std::abort();
}

bool Same(const dos::KeyDecode& a, const dos::KeyDecode& b) {
  if (a.status != b.status || a.consumed != b.consumed || a.nkeys != b.nkeys) return false;
  for (int i = 0; i < a.nkeys; ++i)
    if (a.keys[i] != b.keys[i]) return false;
  return true;
}

// The result on its own terms, against the bytes it was given.
void CheckShape(const dos::KeyDecode& r, std::string_view bytes, bool more_may_follow) {
  const int size = static_cast<int>(bytes.size());
  switch (r.status) {
    case dos::KeyDecode::kNeedMore:
      if (!bytes.empty() && !more_may_follow) Fail("waits for bytes that cannot come");
      if (r.consumed != 0 || r.nkeys != 0) Fail("a wait that consumes or gives keys");
      break;
    case dos::KeyDecode::kKeys:
      if (r.consumed < 1 || r.consumed > size) Fail("keys from no bytes or too many");
      if (r.nkeys != 1 && r.nkeys != 2) Fail("neither one key nor two");
      if (r.nkeys == 2 && r.keys[0] != 0) Fail("a two-code key that is not extended");
      break;
    case dos::KeyDecode::kDropped:
      if (r.consumed < 1 || r.consumed > size) Fail("a drop of no bytes or too many");
      if (r.nkeys != 0) Fail("a drop with keys");
      break;
    default:
      Fail("no such status");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  // The whole input as one stream that then ends: every step moves on.
  std::string_view rest = all;
  while (!rest.empty()) {
    const dos::KeyDecode r = dos::DecodeKey(rest, false);
    CheckShape(r, rest, false);
    rest.remove_prefix(static_cast<size_t>(r.consumed));
  }
  // Each start of the input, as a read may have delivered it: a decision made
  // on it stands whatever follows.
  for (size_t cut = 0; cut <= size && cut <= 16; ++cut) {
    const std::string_view head = all.substr(0, cut);
    const dos::KeyDecode waiting = dos::DecodeKey(head, true);
    CheckShape(waiting, head, true);
    CheckShape(dos::DecodeKey(head, false), head, false);
    if (waiting.status != dos::KeyDecode::kNeedMore && !Same(waiting, dos::DecodeKey(all, true)))
      Fail("a decision changed by the bytes after it");
  }
  return 0;
}
