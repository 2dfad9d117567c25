#pragma once
// Checks of a series that the per-piece CRC cannot make: whether a piece sits where its record
// says, whether the joined file has the length the header gives, whether a first piece that
// reads as bare data is in fact the program's own first piece with a damaged header, whether
// a bare series goes on past a missing piece, where a bare series starts, and which of its
// pieces are short. The first four report in a box of their own; what to do next is the
// caller's.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/core/fragment_format.h"

namespace kb {

// A record still holding the placeholder written while its piece was being written.
bool IsUnfinishedRecord(const PieceRecord& record);

// Whether the record names its piece as piece `number` of `count`.
bool RecordNamesPiece(const PieceRecord& record, int32_t number, int32_t count);

// After piece `number` of `count` has been joined from `piece`, with `crc` the CRC-32 of its
// data: a record left unfinished, a CRC that differs and a record naming another place or
// another count each show a critical box. Joining goes on; false when the piece failed.
bool CheckPieceRecord(const std::string& piece, const PieceRecord& record, int32_t number,
                      int32_t count, uint32_t crc);

// A joined file whose length differs from the header's shows a critical box; false then.
bool CheckJoinedLength(const std::string& output, int64_t length, int64_t expected);

// True, after a box saying so, when `firstPiece`, which does not read as the program's own
// first piece, is one with a damaged header, which would be joined as bare data with its
// headers and records inside the output. It is one when it opens with the counted format text
// differing from it in at most a few bytes, or when `secondPiece` (the next piece by name; ""
// or a missing file for none) opens with a record of piece 2 whose CRC-32 matches the data
// after it. The second piece is read through slot 1, which must be free.
bool RefuseDamagedHeader(const std::string& firstPiece, const std::string& secondPiece);

// A bare series is counted up to the first missing name. When piece `count` + 1 is missing
// but one of the next few numbers of the same names exists (`piece` names piece i), a box
// names the missing piece; true when the user stops there rather than join the `count` pieces.
// `missing` becomes the number of that piece, 0 when no later piece is there.
bool StopAtMissingPiece(int32_t count, const std::function<std::string(int32_t)>& piece,
                        int32_t& missing);

// Whether piece 0 of a bare series (`zero`, found there) is its start rather than a stray file
// of another series of the same base name beside one numbered from 1 (`one`, then `two`). It
// is when it plainly belongs: no piece 1 is there; or both are bare, and piece 0 is the piece
// the user chose (`zeroChosen`), or as long as piece 1 (every piece but the last is), or as
// long as piece 2 when piece 1 is shorter than that (piece 1 is then a short piece, told as a
// flaw of the join); or, with piece 1 the last, longer than it, or shorter by the one byte of a
// series cut into two equal parts. A piece 0 is never taken in front of an own-format piece 1,
// whose series it would join as bare data.
bool ZeroStartsSeries(const std::string& zero, const std::string& one, const std::string& two,
                      bool zeroChosen);

// The middle pieces of a bare series, by number, that are shorter than a piece after them, or
// empty: damaged, or still being copied. `lengths` holds each piece's length as joined (-1
// where it is not known, which is then not compared). The first piece is not judged: a split
// may give it a size of its own. A last piece longer than the equal pieces before it by less
// than a byte a piece holds the remainder of a series cut into a set number of pieces; it
// makes the others no shorter.
std::vector<int32_t> ShortPieces(const std::vector<int64_t>& lengths);

// Whether one of the few pieces numbered after `count` (`piece` names piece i) is there: a
// resumed bare series whose count was fixed with such a gap lacks them.
bool PiecesAfter(int32_t count, const std::function<std::string(int32_t)>& piece);

}  // namespace kb
