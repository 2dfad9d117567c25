// Stopping a join, its task file, and resuming it with a new object.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <ostream>
#include <random>

#include "app/core/active_assembler.h"
#include "app/core/assembler_task_record.h"
#include "app/core/big_file.h"
#include "app/core/kb_error.h"
#include "app/core/paths.h"
#include "app/core/temp_manager.h"
#include "app/core/testing/fake_disks.h"
#include "app/core/testing/row_name.h"
#include "app/core/testing/scripted_prompter.h"
#include "app/core/testing/temp_folder.h"
#include "app/core/testing/test_bytes.h"
#include "app/core/tests/assembler_join_fixture.h"
#include "app/core/tests/assembler_listener_fake.h"
#include "app/core/tests/series_fixtures.h"
#include "platform/twlib.h"

namespace kb {
namespace {

using testing::JoinAndStop;
using testing::LeBytes;
using testing::RandomString;
using testing::ReadAll;
using testing::ScriptedAssemblerListener;
using testing::ScriptedPrompter;
using testing::SlotOpen;
using testing::TempFolder;

// Three separate temporary folders keep the pieces, the joined output and the saved task apart, so
// a test can empty or inspect one without touching the others. task() always names the same file,
// so each stop overwrites it and each resume reads the latest save.
struct JoinFolders {
    TempFolder src, dest, tasks;
    std::string task() const { return tasks.File("job.uft"); }
};

// Starts a join that stops at interval `cancelAt`, then resumes it with new objects (stopping
// again at `againAt` of each resumed run, 0: not) until it completes. Returns the output.
std::string StopAndResume(JoinFolders& s, const std::string& first, int32_t segment, int cancelAt,
                          int againAt, int* resumes) {
    {
        // First run on a fresh object. Setting saveAs makes the stop at `cancelAt` save a task
        // rather than discard the output. A result of 0 means the join finished before that
        // interval was reached, so no resume is needed.
        ScriptedAssemblerListener ev;
        ev.cancelAtInterval = cancelAt;
        ev.saveAs = s.task();
        ActiveAssembler a;
        a.SetListener(&ev);
        a.SetFileToAssemble(first);
        a.SetDestinationFolder(s.dest.Path());
        a.SegmentSize = segment;
        std::string d = s.dest.Path();
        if (a.Assemble(d) == 0) return ReadAll(a.BigFile);
    }
    // Each resume uses a new object and listener, so nothing carries over except the task file.
    // The bound of 100 stops a task that never completes; that case returns "" and fails the
    // caller's comparison. *resumes ends as the number of the run that completed.
    for (*resumes = 1; *resumes < 100; ++*resumes) {
        ScriptedAssemblerListener ev;
        ev.cancelAtInterval = againAt;
        ev.saveAs = s.task();
        ActiveAssembler a;
        a.SetListener(&ev);
        a.SegmentSize = 1;  // restored from the task
        EXPECT_TRUE(a.SetResumeInfo(s.task()));
        // `d` starts as a folder the task never used. The check after Assemble() shows that a
        // resume writes the task's own destination back into the caller's string.
        std::string d = "/elsewhere";
        const int16_t r = a.Assemble(d);
        EXPECT_EQ(d, s.dest.Path());
        // A resumed run must not be counted as a new start by the listener.
        EXPECT_EQ(ev.starts, 0);
        if (r == 0) return ReadAll(a.BigFile);
    }
    return "";
}

// Rounds alternate between own-format (even) and bare (odd) pieces. The segment cycles through
// 256, 1000 and 333, so chunk edges fall at different places relative to piece edges.
TEST(AssemblerResume, StoppedAtRandomChunksAndResumedByNewObjects) {
    ScriptedPrompter p;
    std::mt19937 rng(42);
    for (int round = 0; round < 12; ++round) {
        JoinFolders s;
        const bool raw = round % 2 == 1;
        const std::string data = RandomString(7000 + round * 37, round + 1);
        const int32_t segment = std::vector<int32_t>{256, 1000, 333}[round % 3];
        std::vector<std::string> pieces;
        if (raw) {
            pieces = testing::WriteRawSeries(s.src, data, 2000, [](int32_t i) {
                return "Take Two - " + std::to_string(i) + ".frg";
            });
        } else {
            testing::Format4Options o;
            o.firstData = 1500;
            o.data = 2000;
            pieces = testing::WriteFormat4Series(s.src, data, o, testing::Dotted3("data"));
        }
        // Example: round 0 has 7000 bytes in 256-byte segments, so chunks is 27. Drawing cancelAt
        // from 1..27 makes sure the first stop falls inside the join.
        const int chunks =
            static_cast<int>(data.size()) / segment;  // a few chunks fewer than the join has
        int resumes = 0;
        const int cancelAt = std::uniform_int_distribution<int>(1, chunks)(rng);
        // Only rounds 0, 4 and 8 stop again during the resumes. Those rounds go through several
        // saved tasks in a row.
        const int againAt = round % 4 == 0 ? std::uniform_int_distribution<int>(1, 5)(rng) : 0;
        const std::string out = StopAndResume(s, pieces[0], segment, cancelAt, againAt, &resumes);
        EXPECT_EQ(out, data) << "round " << round << " cancel " << cancelAt << " again " << againAt;
        // cancelAt never exceeds the number of chunks, so every round must have stopped at least
        // once.
        EXPECT_GE(resumes, 1);
    }
    // One prompter serves all rounds; no round may show any message box.
    EXPECT_TRUE(p.boxes.empty());
}

// Names of 251 to 255 bytes are legal, but the name and ".part" are not: the join works under
// a shorter unfinished name, which a stop saves and a resume takes up again.
TEST(AssemblerResume, ASetWithALongNameJoinsAndResumesUnderAShorterUnfinishedName) {
    ScriptedPrompter p;
    // 250 bytes plus ".part" is exactly 255 and still fits. At 251 and 255 the plain ".part" form
    // would be too long, so a shorter unfinished name has to be used.
    for (size_t length : {250u, 251u, 255u}) {
        SCOPED_TRACE(length);
        JoinFolders s;
        // The whole name is `length` bytes: length − 4 copies of 'r' plus ".pdf".
        const std::string name = std::string(length - 4, 'r') + ".pdf";
        const std::string data = RandomString(6000, static_cast<uint32_t>(length));
        testing::Format4Options o;
        o.name = name;
        o.firstData = 1500;
        o.data = 2000;
        const auto pieces = testing::WriteFormat4Series(
            s.src, data, o, testing::Dotted3(std::string(length - 4, 'r')));
        int resumes = 0;
        // Segment 500, stopped once at interval 3, and never stopped again. Exactly one resume
        // must complete the join.
        EXPECT_EQ(StopAndResume(s, pieces[0], 500, 3, 0, &resumes), data);
        EXPECT_EQ(resumes, 1);
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(s.dest.Path()))
            left.push_back(e.path().filename().string());
        // After completion the destination holds only the final name. No unfinished file of either
        // form is left behind.
        EXPECT_EQ(left, std::vector<std::string>{name});
    }
    EXPECT_TRUE(p.boxes.empty());
    // Both unfinished forms lead to the final name.
    const std::string longName = std::string(251, 'r') + ".pdf";
    // Checks the naming helpers directly. A 255-byte name gets a shortened unfinished form, and
    // FinalNameOf maps both that form and the plain ".part" form back to the stored name.
    const std::string shorter = UnfinishedNameOf("/tmp/" + longName);
    EXPECT_LE(GetFileNameFromPath(shorter).size(), 255u);
    EXPECT_EQ(FinalNameOf(shorter, longName), "/tmp/" + longName);
    EXPECT_EQ(FinalNameOf("/tmp/" + longName + ".part", longName), "/tmp/" + longName);
    EXPECT_EQ(FinalNameOf("/tmp/report.doc.part", "report.doc"), "/tmp/report.doc");
    EXPECT_EQ(UnfinishedNameOf("/tmp/report.doc"), "/tmp/report.doc.part");
}

// No saveAs is set, so the cancel has nowhere to save. Assemble() returns 1 and the partial output
// is removed, leaving the destination empty.
TEST(AssemblerResume, CancelWithoutATaskNameDeletesTheOutput) {
    ScriptedPrompter p;
    JoinFolders s;
    auto pieces =
        testing::WriteFormat4Series(s.src, RandomString(4000, 5), {}, testing::Dotted3("data"));
    ScriptedAssemblerListener ev;
    ev.cancelAtInterval = 3;
    ActiveAssembler a;
    a.SetListener(&ev);
    a.SetFileToAssemble(pieces[0]);
    a.SetDestinationFolder(s.dest.Path());
    a.SegmentSize = 300;
    std::string d = s.dest.Path();
    EXPECT_EQ(a.Assemble(d), 1);
    EXPECT_TRUE(std::filesystem::is_empty(s.dest.Path()));
}

// Stopped at disk requests on both sides of a resume: the last, shorter piece is taken with
// its own length and ends without a CRC box.
TEST(AssemblerResume, APackedSetResumedGoesOnInTheTemporaryArchiveItRegistersAgain) {
    ScriptedPrompter p;
    JoinFolders s;
    // TMPDIR points at the task folder, so the temporary archive is created there; the prefix
    // check below relies on this.
    testing::ScopedEnv tmp("TMPDIR", s.tasks.Path());
    const std::string data = RandomString(3000, 5);
    testing::Format4Options o;
    o.compression = 2;
    o.encryption = 9;
    o.plainCrc = 0x89ABCDEF;
    auto pieces = testing::WriteFormat4Series(s.src, data, o, testing::Dotted3("data"));
    std::string archive;
    {
        ScriptedAssemblerListener ev;
        ev.cancelAtInterval = 5;
        ev.saveAs = s.task();
        ActiveAssembler a;
        a.SetListener(&ev);
        a.SetFileToAssemble(pieces[0]);
        a.SetDestinationFolder(s.dest.Path());
        a.SegmentSize = 256;
        std::string d = s.dest.Path();
        ASSERT_EQ(a.Assemble(d), 1);
        // The plain-data CRC comes from the pieces' header. After the resume it must be restored
        // from the task, not recomputed.
        EXPECT_EQ(a.PlainDataCRC, 0x89ABCDEFu);
        // For a compressed and enciphered set, BigFile names the temporary archive, not a file in
        // the destination. This is why the destination stays empty below.
        archive = a.BigFile;
    }
    // As after a restart of the program: nothing is registered until the task is resumed.
    TempManager::Instance().UnmarkTempFile("AssEncArchive");
    ActiveAssembler a;
    ASSERT_TRUE(a.SetResumeInfo(s.task()));
    std::string d;
    // `d` is empty; the destination comes from the task.
    ASSERT_EQ(a.Assemble(d), 0);
    EXPECT_EQ(a.BigFile, archive);
    EXPECT_EQ(a.CompressionID, 2);
    EXPECT_EQ(a.EncryptionID, 9);
    // The decryption after the resume checks against the value the task kept.
    EXPECT_EQ(a.PlainDataCRC, 0x89ABCDEFu);
    // The resume registers the archive again under the same key and at the same path as the first
    // run.
    EXPECT_EQ(TempManager::Instance().GetTempFilePath("AssEncArchive"), archive);
    // rfind with position 0 only matches at the start. This checks that the archive path starts
    // with the task folder followed by "kbt".
    EXPECT_EQ(archive.rfind(s.tasks.Path() + "/kbt", 0), 0u) << archive;
    // The archive ends up holding the plain data.
    EXPECT_EQ(ReadAll(archive), data);
    EXPECT_TRUE(std::filesystem::is_empty(s.dest.Path()));
    // Removes the registration so later tests start without it.
    TempManager::Instance().RemoveTempFile("AssEncArchive", true);
    EXPECT_TRUE(p.boxes.empty());
}

// The fake removable drive makes a missing piece lead to a disk request through the listener's
// onDisk. Only piece 1 is placed in the source folder; the other pieces stay on the shelf until
// asked for.
TEST(AssemblerResume, StoppedAtDiskRequestsAndResumed) {
    ScriptedPrompter p;
    testing::FakeDisks disks;
    disks.kind = platform::DriveKind::Removable;
    JoinFolders s;
    TempFolder shelf;
    const std::string data = RandomString(5300, 9);
    testing::Format4Options o;
    // 5300 bytes in 2000-byte pieces makes three pieces: 2000, 2000 and 1300 bytes.
    o.data = 2000;
    o.firstData = 2000;
    testing::Namer name = testing::Dotted3("data");
    auto pieces = testing::WriteFormat4Series(shelf, data, o, name);
    s.src.Write("data.001", ReadAll(pieces[0]));
    std::vector<int32_t> asked;
    // The first request for any piece cancels and saves the task. A repeated request copies that
    // piece from the shelf into the source folder. `asked` records every request in order.
    auto onDisk = [&](int32_t n, bool& cancel, std::string& save) {
        asked.push_back(n);
        if (std::count(asked.begin(), asked.end(), n) == 1) {
            cancel = true;  // every piece's first request is cancelled and saved
            save = s.task();
            return;
        }
        s.src.Write(name(n), ReadAll(pieces[n - 1]));
    };
    std::string out;
    // Trace: run 0 asks for piece 2 and stops. Run 1 asks for 2 again and gets it, then asks for 3
    // and stops. Run 2 asks for 3 again, gets it and completes. That gives three runs and the
    // requests {2, 2, 3, 3}.
    for (int run = 0; run < 4 && out.empty(); ++run) {
        ScriptedAssemblerListener ev;
        ev.onDisk = onDisk;
        ActiveAssembler a;
        a.SetListener(&ev);
        if (run == 0) {
            a.SetFileToAssemble(s.src.File("data.001"));
            a.SetDestinationFolder(s.dest.Path());
            a.SegmentSize = 700;
        } else {
            ASSERT_TRUE(a.SetResumeInfo(s.task()));
        }
        std::string d = s.dest.Path();
        if (a.Assemble(d) == 0) out = ReadAll(a.BigFile);
    }
    EXPECT_EQ(asked, (std::vector<int32_t>{2, 2, 3, 3}));
    EXPECT_EQ(out, data);
    // The streamed text is only evaluated when the expectation fails, and then boxes[0] exists.
    EXPECT_TRUE(p.boxes.empty()) << p.boxes[0].text;
}

TEST(AssemblerResume, ABareSetStoppedAtADiskRequestCopiesAllOfTheNextPiece) {
    ScriptedPrompter p;
    testing::FakeDisks disks;
    disks.kind = platform::DriveKind::Removable;
    JoinFolders s;
    TempFolder shelf;
    const std::string data = RandomString(5000, 4);
    auto pieces = testing::WriteRawSeries(shelf, data, 2000, testing::Dotted3("Side.B"));
    s.src.Write("Side.B.001", ReadAll(pieces[0]));
    // The output already holds piece 1's 2000 bytes, as the handwritten task below expects.
    const std::string output = s.dest.Write("Side.B", data.substr(0, 2000));
    // As a run stopped before piece 2 leaves it: piece 1 written, piece 2 not yet opened.
    s.tasks.Write("job.uft", LeBytes()
                                 .I16(2)
                                 .Text(s.src.File("Side.B.001"))
                                 .I32(1)
                                 .I32(3)
                                 .I32(2)
                                 .I32(3)
                                 .I64(20000000)
                                 .I64(0)
                                 .I32(900)
                                 .I32(200)
                                 .Text(output)
                                 .U32(0)
                                 .I64(0)
                                 .Text(s.dest.Path())
                                 .I16(-1)
                                 .s);
    // The task uses the field order and scaling shown in ABareTaskIsWrittenByteForByte. It records
    // piece 2 of 3, a piece length of 2000 bytes (20000000 ÷ 10000), 0 bytes left, a disk request
    // (−1), and chunk fields from the end of piece 1. The expected output shows piece 2 is still
    // copied in full.
    ScriptedAssemblerListener ev;
    // Each request copies the requested piece in. Piece 1 is never requested, so ev.disks must be
    // exactly {2, 3}.
    ev.onDisk = [&](int32_t n, bool&, std::string&) {
        s.src.Write("Side.B.00" + std::to_string(n), ReadAll(pieces[n - 1]));
    };
    ActiveAssembler a;
    a.SetListener(&ev);
    ASSERT_TRUE(a.SetResumeInfo(s.task()));
    std::string d;
    ASSERT_EQ(a.Assemble(d), 0);
    EXPECT_EQ(ev.disks, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(ReadAll(output), data);
}

// One object first completes an enciphered join, which registers a temporary archive. The same
// object then resumes a bare task and must drop the encryption and compression codes, write to the
// destination file, and leave the archive registration alone.
TEST(AssemblerResume, BareSetResumedAfterAnEncipheredJoinIsNotTakenForATemporaryFile) {
    ScriptedPrompter p;
    JoinFolders s;
    TempFolder tmp;
    testing::ScopedEnv env("TMPDIR", tmp.Path());
    const std::string data = RandomString(3000, 5);
    testing::Format4Options o;
    o.encryption = 3;
    o.name = "enc.bin";
    auto enc = testing::WriteFormat4Series(s.src, data, o, testing::Dotted3("enc"));
    auto bare = testing::WriteRawSeries(s.src, data, 1000, testing::Dotted3("Bare.txt"));

    ActiveAssembler a;
    ScriptedAssemblerListener ev;
    a.SetListener(&ev);
    a.SetFileToAssemble(enc[0]);
    a.SetDestinationFolder(s.dest.Path());
    std::string d = s.dest.Path();
    ASSERT_EQ(a.Assemble(d), 0);
    const std::string archive = a.BigFile;

    // A separate join of the bare set is stopped and saved as the task that the first object then
    // resumes.
    JoinAndStop(bare[0], s.dest.Path(), s.task(), 400, 2);
    // The same listener is reused for the resume, so any stop is switched off.
    ev.cancelAtInterval = 0;
    ASSERT_TRUE(a.SetResumeInfo(s.task()));
    ASSERT_EQ(a.Assemble(d), 0);
    EXPECT_EQ(a.EncryptionID, 0);
    EXPECT_EQ(a.CompressionID, 0);
    EXPECT_EQ(a.BigFile, s.dest.File("Bare.txt"));
    EXPECT_EQ(ReadAll(a.BigFile), data);
    EXPECT_EQ(TempManager::Instance().GetTempFilePath("AssEncArchive"), archive);
    TempManager::Instance().RemoveTempFile("AssEncArchive", true);
}

// The 64-bit fields are stored multiplied by 10000: 1457664 becomes 14576640000, 1000 becomes
// 10000000, and 1456664 becomes 14566640000. AskDisk true is written as −1. Text is a 16-bit
// length followed by the bytes.
TEST(AssemblerTaskFile, ABareTaskIsWrittenByteForByte) {
    TempFolder dir;
    AssemblerTaskRecord t;
    t.FirstPiece = "/p/a.001";
    t.FormatCode = 1;
    t.PieceCount = 3;
    t.PieceNumber = 2;
    t.ChunkCounter = 4;
    t.PieceLength = 1457664;
    t.BytesLeft = 1000;
    t.SegmentSize = 262144;
    t.LastChunkSize = 262144;
    t.OutputPath = "/o/a";
    t.RunningCrc = 0xDEADBEEF;
    t.Position = 1456664;
    t.Destination = "/o";
    t.AskDisk = true;
    // Writes go through numbered file slot 1, which must be opened before the write and closed
    // after it.
    OpenBF(dir.File("t.uft"), 1, "wb");
    WriteAssemblerTaskRecord(1, t);
    CloseBF(1);
    const std::string expected = LeBytes()
                                     .I16(2)
                                     .Text("/p/a.001")
                                     .I32(1)
                                     .I32(3)
                                     .I32(2)
                                     .I32(4)
                                     .I64(14576640000LL)
                                     .I64(10000000)
                                     .I32(262144)
                                     .I32(262144)
                                     .Text("/o/a")
                                     .U32(0xDEADBEEF)
                                     .I64(14566640000LL)
                                     .Text("/o")
                                     .I16(-1)
                                     .s;
    EXPECT_EQ(ReadAll(dir.File("t.uft")), expected);
}

// A saved task is read back as head and tail, then written again, and must match the saved bytes
// exactly, including the stored header.
TEST(AssemblerTaskFile, SavedTasksReadBackBitForBit) {
    ScriptedPrompter p;
    JoinFolders s;
    testing::Format4Options o;
    o.name = "Report.doc";
    o.tmpl = "%f - %n.frg";
    o.compression = 2;
    TempFolder tmp;
    testing::ScopedEnv env("TMPDIR", tmp.Path());
    auto pieces = testing::WriteFormat4Series(s.src, RandomString(5000, 5), o, [](int32_t i) {
        return "Report - " + std::to_string(i) + ".frg";
    });
    ScriptedAssemblerListener ev;
    ev.cancelAtInterval = 5;
    ev.saveAs = s.task();
    ActiveAssembler a;
    a.SetListener(&ev);
    a.SetFileToAssemble(pieces[0]);
    a.SegmentSize = 300;
    std::string d = s.dest.Path();
    // No destination folder is set on the object; it comes from `d`.
    ASSERT_EQ(a.Assemble(d), 1);
    const std::string saved = ReadAll(s.task());

    OpenBF(s.task(), 1, "rb");
    AssemblerTaskRecord t;
    ASSERT_TRUE(ReadAssemblerTaskHead(1, t));
    ReadAssemblerTaskTail(1, t);
    CloseBF(1);
    EXPECT_EQ(t.Header.storedName, "Report.doc");
    EXPECT_EQ(t.Header.compressionId, 2);
    EXPECT_EQ(t.PieceNumber, 2);
    OpenBF(s.tasks.File("again.uft"), 1, "wb");
    WriteAssemblerTaskRecord(1, t);
    CloseBF(1);
    EXPECT_EQ(ReadAll(s.tasks.File("again.uft")), saved);
    // Compression code 2 makes the join use the temporary archive, which is removed here.
    TempManager::Instance().RemoveTempFile("AssEncArchive", true);
}

TEST(AssemblerTaskFile, TasksThatCannotBeResumed) {
    ScriptedPrompter p;
    TempFolder dir;
    // The tail describes piece 1 with chunk 0, a piece length of 10000 (1 byte after scaling),
    // segment 100, output "/o/x", destination "/o", and no disk request. rawHead is kind 2, the
    // first piece, format code 1 and piece count 1.
    const std::string tail = LeBytes()
                                 .I32(1)
                                 .I32(0)
                                 .I64(10000)
                                 .I64(0)
                                 .I32(100)
                                 .I32(0)
                                 .Text("/o/x")
                                 .U32(0)
                                 .I64(0)
                                 .Text("/o")
                                 .I16(0)
                                 .s;
    const std::string rawHead = LeBytes().I16(2).Text("/p/x.001").I32(1).I32(1).s;
    // A split task's kind does not decide; a stopped older-format set does.
    {
        ActiveAssembler a;
        EXPECT_TRUE(
            a.SetResumeInfo(dir.Write("kind1.uft", LeBytes().I16(1).s + rawHead.substr(2) + tail)));
        EXPECT_TRUE(a.ResumePending());
    }
    {
        ActiveAssembler a;
        p.Answer(Answer::OK);
        // Format code 10 is refused with a message box rather than a thrown error. FileToAssemble
        // is already taken from the head, unlike the thrown cases below, where it stays empty.
        const std::string code10 = LeBytes().I16(2).Text("/p/x.001").I32(10).I32(1).s + tail;
        EXPECT_FALSE(a.SetResumeInfo(dir.Write("code10.uft", code10)));
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].text, "Error loading unfinished task - invalid format codes");
        EXPECT_EQ(p.boxes[0].title, "Unable to resume");
        EXPECT_FALSE(a.ResumePending());
        EXPECT_EQ(a.FileToAssemble(), "/p/x.001");
        EXPECT_FALSE(SlotOpen(1));
    }
    {
        // A stored template that would leave the pieces' folder is refused when the join
        // starts; the refused task is not pending for the next join of the object.
        ActiveAssembler a;
        // A code-11 head carries extra fields, including a stored name and the template
        // "../%f.%N". Loading accepts it; only Assemble() refuses it.
        const std::string code11 = LeBytes()
                                       .I16(2)
                                       .Text("/p/x.001")
                                       .I32(11)
                                       .I32(1)
                                       .Text("x.bin")
                                       .I32(0)
                                       .I32(0)
                                       .I32(0)
                                       .Text("../%f.%N")
                                       .I64(5)
                                       .s +
                                   tail;
        ASSERT_TRUE(a.SetResumeInfo(dir.Write("code11.uft", code11)));
        p.boxes.clear();
        p.Answer(Answer::OK);
        std::string d;
        EXPECT_EQ(a.Assemble(d), 1);
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].title, "Unable to assemble");
        EXPECT_FALSE(a.ResumePending());
    }
    // Cut short anywhere: error 57; values no join has: 321. Nothing is left pending.
    const std::string whole = rawHead + tail;
    std::string zeroSegment = whole;
    // The head is followed by PieceNumber (4 bytes), ChunkCounter (4), PieceLength (8) and
    // BytesLeft (8). Offset 24 past the head is therefore SegmentSize, which is set to zero here.
    zeroSegment.replace(rawHead.size() + 24, 4, std::string(4, '\0'));
    std::string oddSize = whole;
    // Offset 8 past the head is the low byte of PieceLength. Replacing it makes the value no
    // longer a multiple of 10000, so it names no whole byte count.
    oddSize[rawHead.size() + 8] = 7;
    struct Case {
        std::string bytes;
        int number;
    };
    // A NUL would make the output path name another file, which the join would append to.
    std::string nulOutput = whole;
    // Offset +2 is the second '/', so the stored text becomes "/o", a NUL, then "x", still within
    // its length prefix.
    nulOutput[nulOutput.find("/o/x") + 2] = '\0';
    std::vector<Case> cases = {{zeroSegment, 321}, {oddSize, 321}, {nulOutput, 321}};
    // Cuts after 1 byte, inside the first piece's name, at the end of the head, and one byte
    // before the end. Each must raise error 57.
    for (size_t cut : {size_t{1}, size_t{5}, rawHead.size(), whole.size() - 1})
        cases.push_back({whole.substr(0, cut), 57});
    for (const Case& c : cases) {
        ActiveAssembler a;
        try {
            a.SetResumeInfo(dir.Write("bad.uft", c.bytes));
            ADD_FAILURE() << c.bytes.size();
        } catch (const KbError& e) {
            EXPECT_EQ(e.Number(), c.number) << c.bytes.size();
        }
        EXPECT_FALSE(a.ResumePending());
        EXPECT_EQ(a.FileToAssemble(), "") << c.bytes.size();  // no half-loaded object
        EXPECT_FALSE(SlotOpen(1)) << c.bytes.size();          // the task file is closed
    }
    // Nor does a task that fails to load leave the one loaded before it pending.
    {
        ActiveAssembler a;
        ASSERT_TRUE(a.SetResumeInfo(dir.File("kind1.uft")));
        // A failed load also clears the task that was pending before it.
        EXPECT_THROW(a.SetResumeInfo(dir.Write("cut.uft", whole.substr(0, 5))), KbError);
        EXPECT_FALSE(a.ResumePending());
    }
}

// A legacy set stopped at a disk request saves format code 10, and a new object then refuses that
// task with a box.
TEST(AssemblerTaskFile, AnOlderSetStoppedAtADiskRequestSavesCodeTen) {
    ScriptedPrompter p;
    testing::FakeDisks disks;
    disks.kind = platform::DriveKind::Removable;
    JoinFolders s;
    TempFolder shelf;
    auto pieces =
        testing::WriteLegacySeries(shelf, RandomString(2500, 5), {}, testing::Dotted3("old"));
    s.src.Write("old.001", ReadAll(pieces[0]));
    ScriptedAssemblerListener ev;
    ev.onDisk = [&](int32_t, bool& cancel, std::string& save) {
        cancel = true;
        save = s.task();
    };
    ActiveAssembler a;
    a.SetListener(&ev);
    a.SetFileToAssemble(s.src.File("old.001"));
    a.SetDestinationFolder(s.dest.Path());
    std::string d = s.dest.Path();
    ASSERT_EQ(a.Assemble(d), 1);
    // The prefix length is 2 (kind) + 2 + path length (Text) + 4 (format code).
    EXPECT_EQ(ReadAll(s.task()).substr(0, 2 + 2 + s.src.File("old.001").size() + 4),
              LeBytes().I16(2).Text(s.src.File("old.001")).I32(10).s);
    ActiveAssembler b;
    p.Answer(Answer::OK);
    EXPECT_FALSE(b.SetResumeInfo(s.task()));
    EXPECT_EQ(p.boxes.size(), 1u);
}

}  // namespace
}  // namespace kb

namespace kb {
namespace {

// A cancel answered on a piece's last chunk stops the join after the first chunk of the next
// piece; when that chunk is the whole last piece the join simply completes. When the next
// piece is missing, the join stops there, saved, without asking for the piece: the user has
// already chosen to stop.
TEST(AssemblerResume, CancelOnAPiecesLastChunkTakesEffectInTheNextPiece) {
    // 2100 bytes in 1000-byte pieces with 500-byte segments gives intervals 1–2 in piece 1, 3–4 in
    // piece 2 and 5 for the 100-byte piece 3. So 2 and 4 are the last chunks of pieces 1 and 2.
    ScriptedPrompter p;
    struct Case {
        int cancelAt;
        int16_t result;
        bool nextMissing;
    } cases[] = {{2, 1, false}, {4, 0, false}, {2, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.cancelAt << (c.nextMissing ? ", piece 2 missing" : ""));
        JoinFolders s;
        const std::string data = RandomString(2100, 9);  // pieces of 1000, 1000 and 100 bytes
        testing::Format4Options o;
        const auto pieces = testing::WriteFormat4Series(s.src, data, o, testing::Dotted3("data"));
        const std::string second = ReadAll(pieces[1]);
        if (c.nextMissing) std::filesystem::remove(pieces[1]);
        ScriptedAssemblerListener ev;
        ev.cancelAtInterval = c.cancelAt;
        ev.saveAs = s.task();
        ActiveAssembler a;
        a.SetListener(&ev);
        a.SetFileToAssemble(pieces[0]);
        a.SetDestinationFolder(s.dest.Path());
        a.SegmentSize = 500;
        std::string d = s.dest.Path();
        ASSERT_EQ(a.Assemble(d), c.result);
        // The number of progress totals equals cancelAt, so no progress is reported after the
        // answered cancel.
        EXPECT_EQ(ev.totals.size(), static_cast<size_t>(c.cancelAt));
        EXPECT_TRUE(p.boxes.empty());
        EXPECT_EQ(ev.stops, 0);
        if (c.result == 0) {
            EXPECT_FALSE(std::filesystem::exists(s.task()));
            EXPECT_EQ(ReadAll(a.BigFile), data);
            continue;
        }
        // Piece 2 is put back before the resume.
        if (c.nextMissing) s.src.Write("data.002", second);
        ActiveAssembler b;
        ASSERT_TRUE(b.SetResumeInfo(s.task()));
        EXPECT_EQ(b.ResumeTask().PieceNumber, 2);
        if (!c.nextMissing) {
            // One chunk of piece 2 was taken before stopping. When piece 2 was missing, no chunk
            // of it was taken, so the counter is not checked.
            EXPECT_EQ(b.ResumeTask().ChunkCounter, 1);
        }
        std::string d2;
        ASSERT_EQ(b.Assemble(d2), 0);
        EXPECT_EQ(ReadAll(b.BigFile), data);
    }
}

}  // namespace
}  // namespace kb

namespace kb {
namespace {

namespace fs = std::filesystem;

// A change made to a stopped join's output behind its task's back.
struct OutputChange {
    // `what` labels the row, `raw` chooses a bare set, and `change` edits the output file after
    // the stop. `problem` is the expected message ending.
    const char* what;
    bool raw;
    std::function<void(const std::string&)> change;
    const char* problem;  // nullptr: resumes
};

// Lets gtest print a row by its label.
void PrintTo(const OutputChange& c, std::ostream* out) { *out << c.what; }

// A longer output, own-format or bare, is cut back and resumes. An output shorter by one byte, or
// a missing one, is refused with the given ending.
const OutputChange kOutputChanges[] = {
    {"longer, own format", false,
     [](const std::string& o) { fs::resize_file(o, fs::file_size(o) + 4567); }, nullptr},
    {"longer, bare", true,
     [](const std::string& o) { fs::resize_file(o, fs::file_size(o) + 4567); }, nullptr},
    {"shorter", false, [](const std::string& o) { fs::resize_file(o, fs::file_size(o) - 1); },
     " is shorter than the task expects."},
    {"missing", true, [](const std::string& o) { fs::remove(o); }, " is missing."},
};

// A resume killed part way leaves the output longer than its task says (cut back), and an
// output changed behind the task's back may be shorter or gone (refused, task untouched).
class AResumeFirst : public ::testing::TestWithParam<OutputChange> {};

// With segment 700 and a stop at interval 5, 3500 bytes are joined. That lies in piece 2 for both
// layouts: own-format 1500..4000 and bare 2500..5000.
TEST_P(AResumeFirst, MakesTheOutputMatchItsTask) {
    const OutputChange& c = GetParam();
    ScriptedPrompter p;
    JoinFolders s;
    const std::string data = RandomString(7000, 9);
    std::vector<std::string> pieces;
    if (c.raw) {
        pieces = testing::WriteRawSeries(s.src, data, 2500, testing::Dotted3("clip.bin"));
    } else {
        testing::Format4Options o;
        o.firstData = 1500;
        o.data = 2500;
        pieces = testing::WriteFormat4Series(s.src, data, o, testing::Dotted3("data"));
    }
    // Stopped in piece 2, so that both earlier and current pieces count.
    const std::string out = JoinAndStop(pieces[0], s.dest.Path(), s.task(), 700, 5);
    ASSERT_EQ(fs::path(out).extension(), ".part");
    // The task bytes are kept so a refused resume can be shown to leave the task file unchanged.
    const std::string task = ReadAll(s.task());
    c.change(out);
    const bool existed = fs::exists(out);
    // A missing output is recorded as size 0 and is not checked later.
    const auto size = existed ? fs::file_size(out) : 0;

    // An OK answer is queued only when the refusal box is expected.
    if (c.problem) p.Answer(Answer::OK);
    ActiveAssembler again;
    // Loading succeeds even for a changed output; the output is only checked when Assemble() runs.
    ASSERT_TRUE(again.SetResumeInfo(s.task()));
    std::string d;
    if (!c.problem) {
        EXPECT_EQ(again.Assemble(d), 0);
        EXPECT_EQ(ReadAll(again.BigFile), data);
        EXPECT_TRUE(p.boxes.empty());
        return;
    }
    EXPECT_EQ(again.Assemble(d), 1);
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Unable to resume");
    EXPECT_EQ(p.boxes[0].text,
              "The unfinished task no longer matches its files: " + out + c.problem);
    EXPECT_EQ(fs::exists(out), existed);
    if (existed) {
        EXPECT_EQ(fs::file_size(out), size);
    }
    EXPECT_EQ(ReadAll(s.task()), task);
    EXPECT_FALSE(again.ResumePending());
}

INSTANTIATE_TEST_SUITE_P(AssemblerResume, AResumeFirst, ::testing::ValuesIn(kOutputChanges),
                         testing::RowNamed());

// Tasks saved before unfinished names point at the final name; they resume where they are.
TEST(AssemblerResume, ATaskSavedWithTheFinalNameStillResumes) {
    ScriptedPrompter p;
    JoinFolders s;
    const std::string data = RandomString(5000, 3);
    auto pieces = testing::WriteFormat4Series(s.src, data, {}, testing::Dotted3("data"));
    const std::string part = JoinAndStop(pieces[0], s.dest.Path(), s.task(), 700, 3);
    const std::string out = s.dest.File("data.bin");
    // The unfinished output is given the final name, and the task is rewritten to point there.
    std::filesystem::rename(part, out);
    AssemblerTaskRecord t;
    OpenBF(s.task(), 1, "rb");
    ReadAssemblerTaskHead(1, t);
    ReadAssemblerTaskTail(1, t);
    CloseBF(1);
    // The saved path must be the unfinished name before it is replaced.
    ASSERT_EQ(t.OutputPath, part);
    t.OutputPath = out;
    OpenBF(s.task(), 1, "wb");
    WriteAssemblerTaskRecord(1, t);
    CloseBF(1);

    ActiveAssembler a;
    ASSERT_TRUE(a.SetResumeInfo(s.task()));
    std::string d;
    EXPECT_EQ(a.Assemble(d), 0);
    EXPECT_EQ(a.BigFile, out);
    EXPECT_EQ(ReadAll(out), data);
    // The resume works on the final name directly and creates no unfinished file.
    EXPECT_FALSE(std::filesystem::exists(part));
    EXPECT_TRUE(p.boxes.empty());
}

// A resume in a later run asks about a file that took the final name meanwhile, at the end.
TEST(AssemblerResume, AFileThatTookTheFinalNameMeanwhileIsAskedAbout) {
    // Both answers to the overwrite question are tried, each with a fresh stopped join.
    for (Answer answer : {Answer::No, Answer::Yes}) {
        ScriptedPrompter p;
        JoinFolders s;
        const std::string data = RandomString(5000, 4);
        auto pieces = testing::WriteFormat4Series(s.src, data, {}, testing::Dotted3("data"));
        const std::string part = JoinAndStop(pieces[0], s.dest.Path(), s.task(), 700, 3);
        // A different file takes the final name while the join is stopped.
        const std::string out = s.dest.Write("data.bin", "mine");
        p.Answer(answer);
        // Answering No is followed by a second box that needs OK. In that case the assembled data
        // stays in the unfinished file and Assemble() returns 1.
        if (answer == Answer::No) p.Answer(Answer::OK);
        ActiveAssembler a;
        ASSERT_TRUE(a.SetResumeInfo(s.task()));
        std::string d;
        EXPECT_EQ(a.Assemble(d), answer == Answer::Yes ? 0 : 1);
        ASSERT_GE(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].title, "File already exists");
        EXPECT_EQ(ReadAll(out), answer == Answer::Yes ? data : "mine");
        if (answer == Answer::No) {
            EXPECT_EQ(p.boxes[1].title, "Assembled data kept");
            EXPECT_EQ(ReadAll(part), data);
        } else {
            EXPECT_FALSE(std::filesystem::exists(part));
        }
    }
}

}  // namespace
}  // namespace kb
