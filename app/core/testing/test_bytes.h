#pragma once
// Small helpers the core tests share: deterministic data to split and join, a file changed by
// one byte behind the program's back, and whether a file slot is still open.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kb::testing {

// `n` deterministic pseudo-random bytes, the same for the same seed (RandomBytes as a string).
std::string RandomString(size_t n, uint32_t seed);

// Changes the byte at `at` of the file at `path` (counted from its end when negative), leaving
// its length as it was.
void FlipByte(const std::string& path, int64_t at);

// Whether the big-file slot holds an open file.
bool SlotOpen(int16_t slot);

}  // namespace kb::testing
