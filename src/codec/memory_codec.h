#pragma once
// The codec on byte vectors: squeeze into memory and unsqueeze from memory, with
// the same steps and decisions as the file routines but no files, no console and
// no stored-name rules. Used by the tests, the fuzzer and the benchmark.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "codec/squeeze_header.h"

namespace fw::sq {

/// The squeezed form of `bytes` stored under `name`.
std::vector<uint8_t> SqueezeToMemory(std::span<const uint8_t> bytes, std::string_view name);

struct MemoryUnsqueeze {
  HeaderStatus header = HeaderStatus::kNotSqueezed;
  SqueezeHeader info;           // valid when header is kOk
  std::vector<uint8_t> output;  // what would be on disk afterwards
  uint16_t checksum = 0;        // running checksum of the output
  bool checksum_ok = false;
};

/// Unsqueezes `squeezed`. When the header is refused nothing is decoded.
MemoryUnsqueeze UnsqueezeFromMemory(std::span<const uint8_t> squeezed);

}  // namespace fw::sq
