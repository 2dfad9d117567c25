/*
 * Test helpers built on RandomBytes, ReadAll and the platform's big-file position call.
 */
#include "app/core/testing/test_bytes.h"

#include <cstdio>

#include "app/core/testing/temp_folder.h"
#include "platform/twlib.h"

namespace kb::testing {

std::string RandomString(size_t n, uint32_t seed) {
    const auto v = RandomBytes(n, seed);
    return std::string(v.begin(), v.end());
}

void FlipByte(const std::string& path, int64_t at) {
    std::string bytes = ReadAll(path);
    // A negative offset wraps through size_t: at = -1 on a 10-byte file gives i = 9.
    const size_t i = at < 0 ? bytes.size() + static_cast<size_t>(at) : static_cast<size_t>(at);
    // XOR with 0x40 always changes the byte.
    bytes[i] = static_cast<char>(bytes[i] ^ 0x40);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

bool SlotOpen(int16_t slot) {
    int64_t pos = 0;
    return platform::bigfileGetPos(slot, pos) == 0;
}

}  // namespace kb::testing
