// What the assembler wizard's last page says when a join ends, and where the data is then:
// "Finished!" only for a whole result, with the file or folder it made, otherwise what
// happened and where the data lies.
#include <QLabel>

#include <cerrno>
#include <functional>
#include <memory>
#include <ostream>

#include "app/core/testing/faulty_io.h"
#include "app/core/testing/row_name.h"
#include "app/ui/common/uc_progress_panel.h"
#include "app/ui/tests/assembler_fixture.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using testing::AssemblerLastPageTest;
using testing::RandomBytes;
using testing::ReadAll;
using testing::ScriptedPrompter;

// "@" in a text stands for the destination folder.
std::string At(std::string text, const std::string& dest) {
    // Each '@' is replaced by `dest`, and the search resumes just past the inserted text, so an
    // '@' inside `dest` is never replaced again; for example, "@/x" with dest "/t" becomes "/t/x".
    for (size_t at = 0; (at = text.find('@', at)) != std::string::npos; at += dest.size())
        text.replace(at, 1, dest);
    return text;
}

// A way a join ends: the set it joins, how the user answers, and what the last page then says.
class EachWayAJoinEnds;
// One row of the table: `prepare` runs before the wizard exists, `answers` and `password` are
// queued before the join, and `heading` and `text` are compared with the last page once the join
// returns.
struct EndCase {
    const char* what;
    // Makes the set in a folder of its own, may put files into the destination `dest`, and
    // returns the first piece.
    std::function<std::string(EachWayAJoinEnds& t, const std::string& dest)> prepare;
    // Queued into the ScriptedPrompter in this order, one for each message box or input the join
    // shows; an empty list means the row expects no question.
    std::vector<Answer> answers;
    const char* password;  // nullptr: none is asked
    int cancelAt;          // the chunk after which Cancel is clicked; 0 never
    // The expected heading of the last page; `text` is the expected body, with '@' standing for
    // the destination folder as At expands it.
    const char* heading;
    const char* text;
};

// Googletest finds this by argument-dependent lookup and prints a failing row as its `what` rather
// than as raw bytes.
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.what; }

// Runs each row of kEndCases as its own test; `prepare` gets the fixture itself, so it can reach
// `work`, the helpers and `fault`.
class EachWayAJoinEnds : public AssemblerLastPageTest,
                         public ::testing::WithParamInterface<EndCase> {
public:
    using AssemblerLastPageTest::work;
    // Paths set in SetUp: `report` holds 70000 random bytes, `plain` holds 30000, and `enc` is
    // `plain` encrypted with the passphrase "secret".
    std::string report, plain, enc;
    // Set only by the rows that need a failing read or write; the test resets it right after the
    // join, so the fault covers the join alone and none of the checks.
    std::unique_ptr<testing::FaultyIo> fault;

    // The set of `source` of the own format, stored as `name`.
    std::string Own(const std::string& source, const std::string& name, int32_t compression = 0,
                    int32_t encryption = 0) {
        // Every own-format set is made in the folder "set"; `compression` and `encryption` are
        // passed through as the set's kinds, and 0 gives a plain set.
        return SplitInto(source, name, "set", compression, encryption);
    }
    std::string Cab() { return SplitInto(MakeCab(1), "backup.cab", "set", 1); }
    // Pieces 1, 2 and 4 of a bare set of pieces of 20000 bytes, in a folder of its own.
    std::string Gap(const std::string& folder) {
        // With 20000-byte pieces, piece 4 starts at 60000 and substr clamps it to the 10000 bytes
        // left; piece 3 (40000 to 60000) is never written, so piece 3 is missing.
        const std::string data = ReadAll(report);
        for (int i : {1, 2, 4})
            work.Write(folder + "/movie.avi.00" + std::to_string(i),
                       data.substr(static_cast<size_t>(i - 1) * 20000, 20000));
        return work.File(folder + "/movie.avi.001");
    }
    // The whole bare set of four pieces, piece `cut` (when not 0) cut to 5000 bytes.
    std::string Bare(const std::string& folder, int cut) {
        // For cut 2, piece 2 keeps only bytes 20000 to 25000, while pieces 1 and 3 keep 20000
        // bytes each and piece 4 keeps 10000; with cut 0 the four pieces give back all 70000
        // bytes.
        const std::string data = ReadAll(report);
        for (int i = 1; i <= 4; ++i)
            work.Write(folder + "/movie.avi.00" + std::to_string(i),
                       data.substr(static_cast<size_t>(i - 1) * 20000, i == cut ? 5000 : 20000));
        return work.File(folder + "/movie.avi.001");
    }

protected:
    // The base SetUp runs before anything is written into `work`.
    void SetUp() override {
        AssemblerLastPageTest::SetUp();
        report = work.Write("report.doc", RandomBytes(70000, 21));
        plain = work.Write("plain.bin", RandomBytes(30000, 22));
        // The encryption uses the same plug-in handle as the rows that set the encryption kind to
        // 2.
        enc = TeaEncrypt(LoadTea(), plain, "secret");
    }
};

using Ends = EachWayAJoinEnds;

// Each row is one way a join ends; rows that use `dest` put a file or a fault into it before the
// join.
const EndCase kEndCases[] = {
    {"whole",
     [](Ends& t, const std::string&) { return t.Own(t.report, "report.doc"); },
     {},
     nullptr,
     0,
     "Finished!",
     "The file has been joined as \"@/report.doc\"."},
    {"whole, unpacked",
     [](Ends& t, const std::string&) { return t.Cab(); },
     {},
     nullptr,
     0,
     "Finished!",
     "The files have been unpacked into \"@\"."},
    {"whole, bare",
     [](Ends& t, const std::string&) { return t.Bare("bare", 0); },
     {},
     nullptr,
     0,
     "Finished!",
     "The file has been joined as \"@/movie.avi\". Bare pieces carry no checksums, so the "
     "result could not be checked against the original."},
    {"a bare piece cut short",
     [](Ends& t, const std::string&) { return t.Bare("short", 2); },
     {},
     nullptr,
     0,
     "Not completed",
     "The joined data may be short: piece 2 is shorter than the pieces after it; it may be "
     "damaged or still being copied, so the file \"@/movie.avi\" may not match the "
     "original."},
    {"piece 3 damaged",
     [](Ends& t, const std::string&) {
         // The name of piece 3 is that of piece 1 with its last character turned into '3'.
         const std::string first = t.Own(t.report, "report.doc");
         const std::string third = first.substr(0, first.size() - 1) + "3";
         std::string bytes = ReadAll(third);
         // Flipping the lowest bit of the last byte keeps the size but makes the piece's CRC-32
         // differ from the stored one.
         bytes.back() ^= 1;
         // work.Write takes a path relative to the work folder, so the absolute path is made
         // relative first.
         t.work.Write(fs::relative(third, t.work.Path()).string(), bytes);
         return first;
     },
     {Answer::OK},
     nullptr,
     0,
     "Not completed",
     "Piece 3 failed its CRC-32 check, so the file \"@/report.doc\" does not match the "
     "original."},
    {"stopped and saved",
     [](Ends& t, const std::string&) { return t.Own(t.report, "report.doc"); },
     {Answer::Yes},
     nullptr,
     1,
     "Stopped",
     "The progress has been saved as the unfinished task \"job\"."},
    {"stopped without saving",
     [](Ends& t, const std::string&) { return t.Own(t.report, "report.doc"); },
     {Answer::No},
     nullptr,
     1,
     "Stopped",
     "The assemble was stopped, and nothing has been kept."},
    {"a write error",
     [](Ends& t, const std::string& dest) {
         // The fault is attached to the partial output file in the destination, so the join's own
         // writes are the ones that fail.
         t.fault = std::make_unique<testing::FaultyIo>(testing::FaultyIo::Kind::Write,
                                                       dest + "/report.doc.part", 30000);
         t.fault->FailWith(EROFS);  // not a want of room, which is asked about
         return t.Own(t.report, "report.doc");
     },
     {Answer::OK},
     nullptr,
     0,
     "Stopped",
     "An error stopped the assemble: Unable to write to @/report.doc.part: Read-only file "
     "system."},
    {"a full disk, stopped without saving",
     [](Ends& t, const std::string& dest) {
         // Without FailWith the write fails as a full disk, which the assembler asks about; Cancel
         // answers that question and No answers the saving question, so nothing is kept.
         t.fault = std::make_unique<testing::FaultyIo>(testing::FaultyIo::Kind::Write,
                                                       dest + "/report.doc.part", 30000);
         return t.Own(t.report, "report.doc");
     },
     {Answer::Cancel, Answer::No},
     nullptr,
     0,
     "Stopped",
     "The assemble was stopped, and nothing has been kept."},
    {"No to replacing a file before the join",
     [](Ends& t, const std::string& dest) {
         // The user's own report.doc is already in the destination, so the question to replace it
         // comes before any data is joined, and No ends the join there.
         t.work.Write(fs::relative(dest, t.work.Path()).string() + "/report.doc", "mine");
         return t.Own(t.report, "report.doc");
     },
     {Answer::No},
     nullptr,
     0,
     "Stopped",
     "The assemble did not complete: the message shown before this one says why."},
    {"a missing piece",
     [](Ends& t, const std::string&) { return t.Gap("gap"); },
     {Answer::Cancel},
     nullptr,
     0,
     "Stopped",
     "The assemble did not complete: the message shown before this one says why."},
    {"a missing piece, the pieces before it joined",
     [](Ends& t, const std::string&) { return t.Gap("gap and OK"); },
     {Answer::OK},
     nullptr,
     0,
     "Not completed",
     "Piece 3 is missing, so the file \"@/movie.avi\" holds only pieces 1 to 2."},
    {"a length other than the header's",
     [](Ends& t, const std::string&) {
         // The header stores the length as 8 little-endian bytes; 70000 is 0x011170.
         const std::string first = t.Own(t.report, "report.doc");
         std::string bytes = ReadAll(first);
         const std::string length("\x70\x11\x01\0\0\0\0\0", 8);  // 70000
         const size_t at = bytes.find(length);
         // The match must lie in the first 200 bytes, so that it is the header's field and not the
         // same bytes by chance in the data.
         EXPECT_LT(at, 200u);
         // Raising the low byte from 0x70 to 0x71 makes the header say 70001 while the data stays
         // 70000 bytes.
         bytes[at] = '\x71';
         t.work.Write(fs::relative(first, t.work.Path()).string(), bytes);
         return first;
     },
     {Answer::OK},
     nullptr,
     0,
     "Not completed",
     "The joined data holds 70000 bytes, but the series' header gives 70001 bytes, so the "
     "file \"@/report.doc\" does not match the original."},
    {"a piece that could not be read in full",
     [](Ends& t, const std::string&) {
         // Piece 3 is written in full and piece 4 removed, leaving three whole pieces with no gap,
         // so only the read fault on piece 2 spoils the result.
         const std::string first = t.Gap("unread");
         t.work.Write("unread/movie.avi.003", ReadAll(t.report).substr(40000, 20000));
         fs::remove(t.work.File("unread/movie.avi.004"));
         t.fault = std::make_unique<testing::FaultyIo>(
             testing::FaultyIo::Kind::Read, t.work.File("unread/movie.avi.002"), 100, 200);
         return first;
     },
     {Answer::OK},
     nullptr,
     0,
     "Not completed",
     "Piece 2 could not be read in full, and zeros stand in for what could not be read, so "
     "the file \"@/movie.avi\" does not match the original."},
    {"no decryptor",
     [](Ends& t, const std::string&) { return t.Own(t.plain, "plain.bin", 0, 7); },
     {Answer::OK},
     nullptr,
     0,
     "Not completed",
     "No plug-in could decrypt the data: it is kept, still encrypted, as \"@/plain.bin\"."},
    {"passphrase refused",
     [](Ends& t, const std::string&) { return t.Own(t.enc, "plain.bin", 0, 2); },
     {Answer::Cancel, Answer::OK},
     "wrong",
     0,
     "Not completed",
     "The data was not decrypted: it is kept, still encrypted, as \"@/plain.bin.eid2.enc\"."},
    {"unknown compressor",
     [](Ends& t, const std::string&) { return t.Own(t.plain, "plain.bin", 3); },
     {Answer::OK},
     nullptr,
     0,
     "Not completed",
     "The data was packed by an unknown compressor: it is kept as the archive "
     "\"@/plain.bin\"."},
    {"No to replacing a file after the join",
     [](Ends& t, const std::string& dest) {
         t.work.Write(fs::relative(dest, t.work.Path()).string() + "/plain.bin", "mine");
         return t.Own(t.plain, "plain.bin", 3);
     },
     {Answer::OK, Answer::No, Answer::OK},
     nullptr,
     0,
     "Not completed",
     "\"@/plain.bin\" was not replaced: the data is kept as \"@/plain (2).bin\"."},
};

TEST_P(EachWayAJoinEnds, IsToldOnTheLastPage) {
    const EndCase& c = GetParam();
    // Every row joins into "out" under the work folder, which is made before `prepare` so a row
    // can put a file into it.
    const std::string dest = work.File("out");
    fs::create_directories(dest);
    const std::string first = c.prepare(*this, dest);
    ScriptedPrompter p;
    for (Answer a : c.answers) p.Answer(a);
    // The task name is typed only when the row clicks Cancel and answers Yes to saving; it matches
    // the name the last page reports.
    if (c.cancelAt > 0 && c.answers[0] == Answer::Yes) p.Type("job");
    if (c.password != nullptr) windows.TypePassword(c.password);
    ucAssembler w(nullptr, &windows, host);
    // A 16384-byte segment makes the 70000-byte report take five chunks (four full ones and 3056
    // bytes), so clicking Cancel after chunk 1 stops the join partway.
    w.SetSegmentSize(16384);
    // The hook runs at each DoEvents of the join; p and w are captured by reference and outlive
    // Join.
    p.OnDoEvents([&p, &w, &c] {
        if (p.doEventsCount == c.cancelAt)
            w.fProgpan()->findChild<QPushButton*>("cmdCancel")->click();
    });
    Join(w, first, dest);
    fault.reset();
    EXPECT_TRUE(w.fFinished()->isVisibleTo(&w));
    EXPECT_EQ(Heading(w), c.heading);
    EXPECT_EQ(Text(w), At(c.text, dest));
    // Every ending, even a stopped or failed one, must leave the temporary folder empty.
    EXPECT_TRUE(fs::is_empty(tmp.Path()));
    // Only the "stopped and saved" row makes this task; removing it keeps it out of the later
    // rows, and on other rows the file is absent and the call does nothing.
    fs::remove(home.File("Unfinished Tasks/job.uft"));
}

// Each element of kEndCases becomes one instance of IsToldOnTheLastPage.
INSTANTIATE_TEST_SUITE_P(AssemblerLastPage, EachWayAJoinEnds, ::testing::ValuesIn(kEndCases),
                         testing::RowNamed());

}  // namespace
}  // namespace kb
