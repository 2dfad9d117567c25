// The last page's words for every way a join can end: "Finished!" only for a whole result,
// naming the file or folder it made; otherwise what happened, what is wrong with the data and
// where it lies. The window test of the same page checks that each end of a real join reaches
// these words.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/ui/assembler/assembler_flow_outcome.h"

namespace kb {
namespace {

using J = AssembleOutcome::Join;
using K = Placement::Kind;

// One table row: a name that becomes the test's suffix, the outcome handed to LastPageOf, and the
// heading and text that page must show.
struct Row {
    const char* name;
    AssembleOutcome outcome;
    const char* heading;
    const char* text;
};

// gtest finds this overload by argument-dependent lookup and prints a failing row by its name
// instead of dumping the struct's bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Builds an outcome whose join ran to its end; with the defaults (no flaws, not bare)
// Joined(kFile) is the plain whole result, while bare marks pieces that carry no checksums.
AssembleOutcome Joined(Placement placement, JoinFlaws flaws = {}, bool bare = false) {
    AssembleOutcome o;
    o.join = J::Joined;
    o.placement = std::move(placement);
    o.flaws = std::move(flaws);
    o.bare = bare;
    return o;
}

// Builds an outcome for a join that did not run to its end; the task name and error reason default
// to empty and no placement is set, since these rows never name a file.
AssembleOutcome Ended(J join, std::string task = "", std::string reason = "") {
    AssembleOutcome o;
    o.join = join;
    o.task = std::move(task);
    o.reason = std::move(reason);
    return o;
}

// Flaws with only the failed pieces filled in, so every other flaw stays at its default and cannot
// add words to the expected text.
JoinFlaws Failed(std::vector<int32_t> pieces) {
    JoinFlaws f;
    f.failedPieces = std::move(pieces);
    return f;
}

// Flaws with only the short pieces filled in; the rows pair it with bare = true, as short pieces
// are reported for bare series.
JoinFlaws Short(std::vector<int32_t> pieces) {
    JoinFlaws f;
    f.shortPieces = std::move(pieces);
    return f;
}

// Flaws naming one missing piece; with piece 2 missing the text says "only piece 1", with piece 4
// "only pieces 1 to 3".
JoinFlaws Missing(int32_t piece) {
    JoinFlaws f;
    f.missingPiece = piece;
    return f;
}

// The placement most rows share: joined in place as "/d/f", with no second path.
const Placement kFile{K::InPlace, "/d/f", ""};
// Twelve pieces, two more than the ten a message names, so the expected text lists 1 to 10 and
// then "and 2 more".
const std::vector<int32_t> kTwelve = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The headings split three ways: "Finished!" only for the three whole results, "Not completed"
// when a join ended but the file is flawed or not where asked, and "Stopped" for joins that did
// not run to their end.
const Row kRows[] = {
    // Whole results.
    {"JoinedInPlace", Joined(kFile), "Finished!", "The file has been joined as \"/d/f\"."},
    {"Unpacked", Joined({K::Unpacked, "/d", ""}), "Finished!",
     "The files have been unpacked into \"/d\"."},
    {"JoinedFromBarePieces", Joined(kFile, {}, true), "Finished!",
     "The file has been joined as \"/d/f\". Bare pieces carry no checksums, so the result could "
     "not be checked against the original."},
    // What a join found wrong with its result.
    {"OnePieceFailedItsCheck", Joined(kFile, Failed({3})), "Not completed",
     "Piece 3 failed its CRC-32 check, so the file \"/d/f\" does not match the original."},
    {"TwoPiecesFailedTheirChecks", Joined(kFile, Failed({2, 3})), "Not completed",
     "Pieces 2 and 3 failed their CRC-32 checks, so the file \"/d/f\" does not match the "
     "original."},
    {"AtMostTenFailedPiecesAreNamed", Joined(kFile, Failed(kTwelve)), "Not completed",
     "Pieces 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 2 more failed their CRC-32 checks, so the file "
     "\"/d/f\" does not match the original."},
    {"FailedPiecesAndAFileNotReplaced",
     Joined({K::NotReplaced, "/d/f (2)", "/d/f"}, Failed(kTwelve)), "Not completed",
     "Pieces 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 2 more failed their CRC-32 checks, so the data "
     "does not match the original.\n\"/d/f\" was not replaced: the data is kept as \"/d/f (2)\"."},
    {"FailedPiecesInAnUnpackedArchive", Joined({K::Unpacked, "/d", ""}, Failed({2})),
     "Not completed",
     "Piece 2 failed its CRC-32 check, so the files unpacked into \"/d\" may not match the "
     "original."},
    {"PiecesNotReadInFull",
     Joined(kFile,
            [] {
                // Pieces 2 and 4 are unread but only 4 failed its check, so the text names both as
                // unread and only piece 4 as failed.
                JoinFlaws f;
                f.unreadPieces = {2, 4};
                f.failedPieces = {4};
                return f;
            }()),
     "Not completed",
     "Pieces 2 and 4 could not be read in full, and zeros stand in for what could not be read. "
     "Piece 4 failed its CRC-32 check, so the file \"/d/f\" does not match the original."},
    {"ALengthOtherThanTheHeaders",
     Joined(kFile,
            [] {
                // Lengths one byte apart, the smallest mismatch, still give "Not completed".
                JoinFlaws f;
                f.joinedLength = 70000;
                f.headerLength = 70001;
                return f;
            }()),
     "Not completed",
     "The joined data holds 70000 bytes, but the series' header gives 70001 bytes, so the file "
     "\"/d/f\" does not match the original."},
    {"PieceTwoMissing", Joined(kFile, Missing(2)), "Not completed",
     "Piece 2 is missing, so the file \"/d/f\" holds only piece 1."},
    {"PieceFourMissing", Joined(kFile, Missing(4)), "Not completed",
     "Piece 4 is missing, so the file \"/d/f\" holds only pieces 1 to 3."},
    {"APieceMissingAndTheDataKeptElsewhere", Joined({K::NotMoved, "/t/f", "/d/f"}, Missing(3)),
     "Not completed",
     "Piece 3 is missing, so the data does not match the original.\nThe data could not be moved "
     "to \"/d/f\": it is kept as \"/t/f\"."},
    {"OneBarePieceShort", Joined(kFile, Short({2}), true), "Not completed",
     "The joined data may be short: piece 2 is shorter than the pieces after it; it may be "
     "damaged or still being copied, so the file \"/d/f\" may not match the original."},
    {"TwoBarePiecesShort", Joined(kFile, Short({2, 5}), true), "Not completed",
     "The joined data may be short: pieces 2 and 5 are shorter than the pieces after them; they "
     "may be damaged or still being copied, so the file \"/d/f\" may not match the original."},
    // Joined whole, but not where the user asked for it.
    {"NoDecryptor", Joined({K::NoDecryptor, "/d/f", ""}), "Not completed",
     "No plug-in could decrypt the data: it is kept, still encrypted, as \"/d/f\"."},
    {"NotDecrypted", Joined({K::NotDecrypted, "/d/f.eid2.enc", ""}), "Not completed",
     "The data was not decrypted: it is kept, still encrypted, as \"/d/f.eid2.enc\"."},
    {"NoRoomToDecrypt", Joined({K::NoRoomToDecrypt, "/d/f", "/t"}), "Not completed",
     "The temporary folder \"/t\" had no room to decrypt the data: it is kept, still encrypted, "
     "as \"/d/f\"."},
    {"UnknownCompressor", Joined({K::UnknownCompressor, "/d/f", ""}), "Not completed",
     "The data was packed by an unknown compressor: it is kept as the archive \"/d/f\"."},
    {"NotUnpacked", Joined({K::NotUnpacked, "/d/f.cab", ""}), "Not completed",
     "The archive could not be unpacked in full: it is kept as the archive \"/d/f.cab\"."},
    {"NotReplaced", Joined({K::NotReplaced, "/d/f (2)", "/d/f"}), "Not completed",
     "\"/d/f\" was not replaced: the data is kept as \"/d/f (2)\"."},
    {"NotMoved", Joined({K::NotMoved, "/t/f", "/d/f"}), "Not completed",
     "The data could not be moved to \"/d/f\": it is kept as \"/t/f\"."},
    {"NotProcessed", Joined({K::NotProcessed, "/d/f", ""}), "Not completed",
     "The data could not be processed: it is kept as \"/d/f\"."},
    {"NotMovedOutOfTheTemporaryFolder", Joined({K::NotMoved, "/t/f", "/d/f", true}),
     "Not completed",
     "The data could not be moved to \"/d/f\": it is kept as \"/t/f\". It is still in the "
     "temporary folder, which the system may empty, so move it elsewhere before you end this "
     "session."},
    // Joins that did not run to their end.
    {"SavedAsTask", Ended(J::SavedAsTask, "job"), "Stopped",
     "The progress has been saved as the unfinished task \"job\"."},
    {"StoppedWithoutSaving", Ended(J::Stopped), "Stopped",
     "The assemble was stopped, and nothing has been kept."},
    {"BackToItsTask", Ended(J::BackToTask, "job"), "Stopped",
     "The assemble was stopped: the unfinished task \"job\" is kept as it was, to be resumed "
     "later."},
    {"AnError", Ended(J::Error, "", "Unable to write to /d/f.part: Read-only file system"),
     "Stopped",
     "An error stopped the assemble: Unable to write to /d/f.part: Read-only file system."},
    {"AnErrorEndingInAFullStop", Ended(J::Error, "", "Disk full."), "Stopped",
     "An error stopped the assemble: Disk full."},
    {"NotJoined", Ended(J::NotJoined), "Stopped",
     "The assemble did not complete: the message shown before this one says why."},
};

// The fixture adds nothing: each test instance reads its row through GetParam().
class LastPageWords : public ::testing::TestWithParam<Row> {};

TEST_P(LastPageWords, SayHowTheJoinEnded) {
    // The page is built once and both of its fields are checked against the same row.
    const LastPage page = LastPageOf(GetParam().outcome);
    EXPECT_EQ(page.heading, GetParam().heading);
    EXPECT_EQ(page.text, GetParam().text);
}

// Each test is named after its row's name, so names must stay unique and be valid identifiers,
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(EveryOutcome, LastPageWords, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
}  // namespace kb
