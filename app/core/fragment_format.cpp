/*
 * Encodes the records of the piece format as byte strings and writes each of them in a single
 * write. It also reads them back field by field from a slot. Encoding and decoding share the
 * little-endian helpers. Readers take fixed-size blocks with ReadExact between the counted
 * strings, which ReadStringBF reads on its own, so each read stops at the record's end.
 */
#include "app/core/fragment_format.h"

#include "app/core/big_file.h"
#include "app/core/kb_error.h"
#include "app/core/little_endian.h"

namespace kb {

namespace {

void PutText(std::string& out, const std::string& text) {
    // The same limit as WriteStringBF. The source names WriteFragmentHeader whichever encoder
    // calls it.
    if (text.size() > 32767)
        throw KbError(err::Overflow, "WriteFragmentHeader",
                      "Text of " + std::to_string(text.size()) +
                          " bytes is too long to be stored (at most 32767).");
    AppendLE(out, static_cast<int16_t>(text.size()));
    out += text;
}

// Reads one value and moves the cursor past it, so successive calls walk a buffer in field order.
template <typename T>
T Get(const uint8_t*& p) {
    const T value = LoadLE<T>(p);
    p += sizeof(T);
    return value;
}

// Reads exactly n bytes (n is a small fixed record size) or raises.
void ReadExact(int16_t slot, uint8_t* buf, int32_t n, const char* source, const char* what) {
    if (bigfileRead(buf, n, slot) != n)
        throw KbError(err::DeviceIO, source,
                      std::string("Unable to read the ") + what + ": the file ends first.");
}

void WriteAll(int16_t slot, const std::string& bytes, const char* source) {
    if (bigfileWrite(bytes.data(), static_cast<int32_t>(bytes.size()), slot) !=
        static_cast<int32_t>(bytes.size()))
        throw KbError(err::DeviceIO, source, "Unable to write to file.");
}

}  // namespace

// 78 is the 50-byte common header plus the 28 fixed bytes of Format4Header (4 + 2 + 12 + 2 + 8,
// counting the two length prefixes). With a stored name "a.bin" and the template "%f.%N" the
// result is 88.
int64_t FirstPieceHeaderSize(const std::string& storedName, const std::string& namingTemplate) {
    return 78 + static_cast<int64_t>(storedName.size()) +
           static_cast<int64_t>(namingTemplate.size());
}

std::string EncodeCommonHeader(const FragmentCommonHeader& h) {
    std::string out;
    // The magic's 2-byte length and its 36 bytes, then the version and the five reserved values:
    // 50 bytes in all.
    PutText(out, h.magic);
    AppendLE(out, h.version);
    for (int16_t r : h.reserved) AppendLE(out, r);
    return out;
}

std::string EncodeFormat4Header(const Format4Header& h) {
    std::string out;
    AppendLE(out, h.pieceCount);
    PutText(out, h.storedName);
    AppendLE(out, h.plainCrc);
    AppendLE(out, h.encryptionId);
    AppendLE(out, h.compressionId);
    PutText(out, h.namingTemplate);
    AppendLE(out, h.sourceLength);
    return out;
}

std::string EncodePieceRecord(const PieceRecord& r) {
    std::string out;
    AppendLE(out, r.pieceNumber);
    AppendLE(out, r.pieceCount);
    AppendLE(out, r.crc);
    return out;
}

void WriteFragmentHeader(int16_t slot, const FragmentCommonHeader& common, const Format4Header& h) {
    WriteAll(slot, EncodeCommonHeader(common) + EncodeFormat4Header(h), "WriteFragmentHeader");
}

void WritePieceRecord(int16_t slot, const PieceRecord& r) {
    WriteAll(slot, EncodePieceRecord(r), "WritePieceRecord");
}

FragmentCommonHeader ReadCommonHeader(int16_t slot) {
    FragmentCommonHeader h;
    h.magic = ReadStringBF(slot);
    uint8_t buf[12];
    // The version plus the five reserved values, 12 bytes.
    ReadExact(slot, buf, 12, "ReadCommonHeader", "fragment header");
    const uint8_t* p = buf;
    h.version = Get<int16_t>(p);
    for (int16_t& r : h.reserved) r = Get<int16_t>(p);
    return h;
}

Format4Header ReadFormat4Header(int16_t slot) {
    constexpr const char* kSource = "ReadFormat4Header";
    Format4Header h;
    // Sized for the largest fixed block. p is reset to its start before each block is decoded.
    uint8_t buf[12];
    const uint8_t* p = buf;
    // The reads go in this order: the count, the stored name, then the CRC, encryption and
    // compression ids together, then the template, then the 64-bit length.
    ReadExact(slot, buf, 4, kSource, "fragment header");
    h.pieceCount = Get<int32_t>(p);
    h.storedName = ReadStringBF(slot);
    ReadExact(slot, buf, 12, kSource, "fragment header");
    p = buf;
    h.plainCrc = Get<uint32_t>(p);
    h.encryptionId = Get<int32_t>(p);
    h.compressionId = Get<int32_t>(p);
    h.namingTemplate = ReadStringBF(slot);
    ReadExact(slot, buf, 8, kSource, "fragment header");
    p = buf;
    h.sourceLength = Get<int64_t>(p);
    return h;
}

PieceRecord ReadPieceRecord(int16_t slot) {
    uint8_t buf[kPieceRecordSize];
    ReadExact(slot, buf, kPieceRecordSize, "ReadPieceRecord", "piece record");
    const uint8_t* p = buf;
    PieceRecord r;
    r.pieceNumber = Get<int32_t>(p);
    r.pieceCount = Get<int32_t>(p);
    r.crc = Get<uint32_t>(p);
    return r;
}

}  // namespace kb
