#pragma once
// What the tests of the squeeze and unsqueeze routines share: squeezed fixtures
// made in memory and the texts as the console writes them (and as the
// command-line mode writes them for a script); rows, with the files
// checked afterwards, are run by harness/transcript_rows.h.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "codec/memory_codec.h"
#include "harness/screens.h"
#include "harness/transcript.h"
#include "harness/transcript_rows.h"

namespace fw_test {

inline std::string Squeezed(const std::string& content, const std::string& name) {
  const auto v = fw::sq::SqueezeToMemory(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(content.data()), content.size()),
      name);
  return std::string(v.begin(), v.end());
}

/// `bytes` with the bytes from `at` on replaced by `with` (a damaged file).
inline std::string Patched(std::string bytes, size_t at, std::initializer_list<int> with) {
  for (int b : with) bytes[at++] = static_cast<char>(b);
  return bytes;
}

/// The message form as written: blank line, text, bell, blank line.

/// "SQ: IN  -->  OUT, " and the progress words of a squeeze that ends well.
inline std::string SqLine(const std::string& in, const std::string& out) {
  return "\n\rSQ: " + in + "  -->  " + out + ", scanning, analyzing, squeezing, done.\n\r";
}

inline std::string UsqLine(const std::string& in, const std::string& stored) {
  return "USQ: " + in + "  ->  " + stored;
}

// The same texts as the command-line mode writes them to a pipe: each a line of
// its own, ending in a line feed.

/// The squeeze line of a squeeze that ends well.
inline std::string SqScriptLine(const std::string& in, const std::string& out) {
  return "SQ: " + in + "  -->  " + out + ", scanning, analyzing, squeezing, done.\n";
}

/// The unsqueeze line.
inline std::string UsqScriptLine(const std::string& in, const std::string& stored) {
  return "USQ: " + in + "  ->  " + stored + "\n";
}

/// A message: the text alone on its line, without the bell.
inline std::string ScriptMsg(const std::string& text) { return text + "\n"; }

}  // namespace fw_test
