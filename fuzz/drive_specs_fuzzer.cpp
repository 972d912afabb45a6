// Drive mappings come from FILEWARD_DRIVES and --drive: the parser must take
// any text, give a message whenever it refuses, and keep only mappings that
// hold together; written out again in the same syntax, the mappings it took
// must parse to themselves.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "drive mappings: %s\n", what);
  std::abort();
}

// One mapping as FILEWARD_DRIVES would give it.
std::string Written(const dos::DriveSpec& d) {
  std::string text(1, d.letter);
  text += '=';
  for (char c : d.root) {
    if (c == ',' || c == '\\') text += '\\';
    text += c;
  }
  if (d.read_only) text += ":ro";
  if (!d.label.empty()) {
    text += ":label=";
    for (char c : d.label) {
      if (c == ',' || c == '\\') text += '\\';
      text += c;
    }
  }
  if (d.size) text += ":size=" + std::to_string(*d.size);
  if (d.free) text += ":free=" + std::to_string(*d.free);
  return text;
}

bool Same(const dos::DriveSpec& a, const dos::DriveSpec& b) {
  return a.letter == b.letter && a.root == b.root && a.read_only == b.read_only &&
         a.label == b.label && a.size == b.size && a.free == b.free;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<dos::DriveSpec> specs;
  std::string error;
  if (!dos::ParseDriveSpecs(text, specs, error)) {
    if (error.empty()) Fail("refused without a message");
    return 0;
  }
  std::string again_text;
  for (const dos::DriveSpec& d : specs) {
    if (d.letter < 'A' || d.letter > 'Z') Fail("a letter outside A to Z");
    if (d.root.empty()) Fail("an empty root");
    if (d.label.size() > 11) Fail("a label longer than 11 characters");
    if (!again_text.empty()) again_text += ',';
    again_text += Written(d);
  }
  std::vector<dos::DriveSpec> again;
  if (!dos::ParseDriveSpecs(again_text, again, error))
    Fail("what was taken, written out, is refused");
  if (again.size() != specs.size()) Fail("written out, a different number of mappings");
  for (size_t i = 0; i < specs.size(); ++i)
    if (!Same(specs[i], again[i])) Fail("written out, a mapping parses to another");
  // --drive gives one mapping whole: the same text, unescaped, is taken alike.
  for (const dos::DriveSpec& d : specs) {
    dos::DriveSpec one;
    if (d.root.find(',') == std::string::npos && d.label.find(',') == std::string::npos) {
      std::string raw = Written(d);
      std::string unescaped;
      for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
        unescaped += raw[i];
      }
      if (!dos::ParseDriveSpec(unescaped, one, error) || !Same(one, d))
        Fail("one mapping given whole parses to another");
    }
  }
  return 0;
}
