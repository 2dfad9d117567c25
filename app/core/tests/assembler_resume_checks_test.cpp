// A resumed join writes only into the output its task implies, and only when that output still
// holds the series' own data up to the saved position: task files are copied and kept, and can
// be stale or made by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

#include "app/core/active_assembler.h"
#include "app/core/assembler_task_record.h"
#include "app/core/big_file.h"
#include "app/core/kb_error.h"
#include "app/core/temp_manager.h"
#include "app/core/testing/open_hook.h"
#include "app/core/testing/row_name.h"
#include "app/core/testing/scripted_prompter.h"
#include "app/core/testing/temp_folder.h"
#include "app/core/testing/test_bytes.h"
#include "app/core/tests/assembler_join_fixture.h"
#include "app/core/tests/assembler_listener_fake.h"
#include "app/core/tests/series_fixtures.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using testing::FlipByte;
using testing::JoinAndStop;
using testing::RandomString;
using testing::ReadAll;
using testing::ScriptedAssemblerListener;
using testing::ScriptedPrompter;
using testing::TempFolder;

enum class Kind { Own, Bare, Packed };

// A join of three pieces (1500, 2500 and 3000 data bytes; bare: 2500 each), stopped and saved
// part way through piece 2.
struct StoppedJoin {
    TempFolder src, dest, tasks, other;
    testing::ScopedEnv tmp{"TMPDIR", tasks.Path()};
    std::string data = RandomString(7000, 12);
    std::vector<std::string> pieces;
    std::string out;

    explicit StoppedJoin(Kind kind) {
        testing::Format4Options o;
        o.firstData = 1500;
        o.data = 2500;
        if (kind == Kind::Packed) o.compression = 2;
        pieces = kind == Kind::Bare
                     ? testing::WriteRawSeries(src, data, 2500, testing::Dotted3("clip.bin"))
                     : testing::WriteFormat4Series(src, data, o, testing::Dotted3("data"));
        out = JoinAndStop(pieces[0], dest.Path(), Task(), 700, 5);
        // As after a restart of the program: nothing is registered until the task is resumed.
        if (kind == Kind::Packed) TempManager::Instance().UnmarkTempFile("AssEncArchive");
    }
    std::string Task() const { return tasks.File("job.uft"); }
    void Rewrite(const std::function<void(AssemblerTaskRecord&)>& change) const {
        AssemblerTaskRecord t;
        OpenBF(Task(), 1, "rb");
        ReadAssemblerTaskHead(1, t);
        ReadAssemblerTaskTail(1, t);
        CloseBF(1);
        change(t);
        OpenBF(Task(), 1, "wb");
        WriteAssemblerTaskRecord(1, t);
        CloseBF(1);
    }
};

// The name of the joined file.
std::string FinalName(const StoppedJoin& j) {
    return j.pieces[0].find("clip") != std::string::npos ? "clip.bin" : "data.bin";
}

bool IsRegistered(const char* key) {
    try {
        TempManager::Instance().GetTempFilePath(key);
        return true;
    } catch (const KbError&) {
        return false;
    }
}

std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A change to a stopped join that makes its output not the task's own: it returns the file to
// watch; the refusal names the task's output and what is wrong with it.
struct NotOwnCase {
    const char* what;
    Kind kind;
    std::function<std::string(StoppedJoin&)> change;
    std::function<std::string(const StoppedJoin&)> problem;
};

void PrintTo(const NotOwnCase& c, std::ostream* out) { *out << c.what; }

std::vector<NotOwnCase> NotOwnCases() {
    const auto userFileElsewhere = [](StoppedJoin& j) {
        const std::string thesis = j.other.Write("thesis.odt", RandomString(9000, 3));
        j.Rewrite([&](AssemblerTaskRecord& t) { t.OutputPath = thesis; });
        return thesis;
    };
    const auto flip = [](int64_t at) {
        return [at](StoppedJoin& j) {
            FlipByte(j.out, at);
            return j.out;
        };
    };
    // A copy of the unfinished file under its own name, in another folder: the bytes are the
    // task's, the folder is not.
    const auto unfinishedNameElsewhere = [](StoppedJoin& j) {
        const std::string copy = j.other.Write(FinalName(j) + ".part", ReadAll(j.out));
        j.Rewrite([&](AssemblerTaskRecord& t) { t.OutputPath = copy; });
        return copy;
    };
    const auto notTheFile = [](const StoppedJoin& j) {
        return " is not the file this task joins into, which is " + j.dest.File(FinalName(j)) +
               ".part.";
    };
    // The series' whole file, as a finished join leaves it, named in the task.
    const auto finishedFile = [](StoppedJoin& j) {
        const std::string whole = j.dest.Write(FinalName(j), j.data);
        j.Rewrite([&](AssemblerTaskRecord& t) { t.OutputPath = whole; });
        return whole;
    };
    const auto longer = [](const StoppedJoin&) {
        return std::string(
            " is longer than the task left it, so it may be a finished file or "
            "another one; it has been left as it is.");
    };
    const auto changedPiece = [](int n) {
        return [n](const StoppedJoin& j) {
            return " no longer holds what the task joined from piece " + std::to_string(n) + ", " +
                   j.pieces[static_cast<size_t>(n - 1)] + ".";
        };
    };
    return {
        {"own format, output names a user's file elsewhere", Kind::Own, userFileElsewhere,
         notTheFile},
        {"bare, output names a user's file elsewhere", Kind::Bare, userFileElsewhere, notTheFile},
        {"own format, output names the unfinished name in another folder", Kind::Own,
         unfinishedNameElsewhere, notTheFile},
        {"bare, output names the unfinished name in another folder", Kind::Bare,
         unfinishedNameElsewhere, notTheFile},
        {"packed, output names a user's file elsewhere", Kind::Packed, userFileElsewhere,
         [](const StoppedJoin&) {
             return std::string(
                 " is not a temporary archive of the program, which this task joins into.");
         }},
        {"own format, a user's file under the final name", Kind::Own,
         [](StoppedJoin& j) {
             const std::string mine = j.dest.Write("data.bin", RandomString(9000, 4));
             j.Rewrite([&](AssemblerTaskRecord& t) { t.OutputPath = mine; });
             return mine;
         },
         changedPiece(1)},
        {"own format, the finished file under the final name", Kind::Own, finishedFile, longer},
        {"bare, the finished file under the final name", Kind::Bare, finishedFile, longer},
        {"own format, a byte changed in a whole piece", Kind::Own, flip(100), changedPiece(1)},
        {"own format, a byte changed in the piece in progress", Kind::Own, flip(-1),
         changedPiece(2)},
        {"bare, a byte changed in a whole piece", Kind::Bare, flip(2499), changedPiece(1)},
        {"bare, a byte changed in the piece in progress", Kind::Bare, flip(2500), changedPiece(2)},
        {"packed, a byte changed in a whole piece", Kind::Packed, flip(0), changedPiece(1)},
        {"the unfinished file replaced by a link to a longer copy", Kind::Own,
         [](StoppedJoin& j) {
             const std::string target = j.other.Write("copy", ReadAll(j.out) + "more bytes");
             fs::remove(j.out);
             fs::create_symlink(target, j.out);
             return target;
         },
         [](const StoppedJoin&) { return std::string(" is not a plain file."); }},
    };
}

class AnOutputNotTheTasksOwn : public ::testing::TestWithParam<NotOwnCase> {};

TEST_P(AnOutputNotTheTasksOwn, IsRefusedAndLeftAsItIs) {
    const NotOwnCase& c = GetParam();
    ScriptedPrompter p;
    StoppedJoin j(c.kind);
    const std::string watched = c.change(j);
    const std::string before = ReadAll(watched);
    const std::string task = ReadAll(j.Task());
    const auto destBefore = Listing(j.dest.Path());
    ActiveAssembler again;
    ASSERT_TRUE(again.SetResumeInfo(j.Task()));
    const std::string output = again.ResumeTask().OutputPath;
    p.Answer(Answer::OK);
    std::string d;
    EXPECT_EQ(again.Assemble(d), 1);
    EXPECT_EQ(p.boxes.size(), 1u);
    if (!p.boxes.empty()) {
        EXPECT_EQ(p.boxes[0].title, "Unable to resume");
        EXPECT_EQ(p.boxes[0].text,
                  "The unfinished task no longer matches its files: " + output + c.problem(j));
    }
    EXPECT_TRUE(ReadAll(watched) == before);
    EXPECT_EQ(ReadAll(j.Task()), task);
    EXPECT_EQ(Listing(j.dest.Path()), destBefore);
    EXPECT_FALSE(again.ResumePending());
    EXPECT_EQ(again.BigFile, "");  // nothing was taken up as the join's output
    EXPECT_FALSE(IsRegistered("AssEncArchive"));
    if (fs::is_symlink(j.out)) {
        EXPECT_EQ(fs::read_symlink(j.out), watched);
    }
}

INSTANTIATE_TEST_SUITE_P(AssemblerResumeChecks, AnOutputNotTheTasksOwn,
                         ::testing::ValuesIn(NotOwnCases()), testing::RowNamed());

// The kinds of series a resume joins, each a test of its own.
std::string KindName(Kind kind) {
    return kind == Kind::Own ? "OwnFormat" : kind == Kind::Bare ? "Bare" : "Packed";
}

void PrintTo(Kind kind, std::ostream* out) { *out << KindName(kind); }

class AResumeOfEachKind : public ::testing::TestWithParam<Kind> {};

// A resume of each format whose output is its own goes on byte for byte.
TEST_P(AResumeOfEachKind, WhoseOutputIsItsOwnGoesOnByteForByte) {
    const Kind kind = GetParam();
    ScriptedPrompter p;
    StoppedJoin j(kind);
    fs::resize_file(j.out, fs::file_size(j.out) + 999);  // a resume stopped without saving
    ActiveAssembler again;
    ASSERT_TRUE(again.SetResumeInfo(j.Task()));
    std::string d;
    ASSERT_EQ(again.Assemble(d), 0);
    EXPECT_TRUE(ReadAll(again.BigFile) == j.data);
    EXPECT_TRUE(p.boxes.empty()) << p.boxes[0].text;
    if (kind == Kind::Packed) TempManager::Instance().RemoveTempFile("AssEncArchive", true);
}

// A piece that failed its CRC check was joined as it is; the resume finds those bytes and goes
// on.
TEST(AssemblerResumeChecks, APieceThatFailedItsCheckIsFoundAsJoinedByTheResume) {
    ScriptedPrompter p;
    TempFolder src, dest, tasks;
    std::string data = RandomString(5000, 13);
    testing::Format4Options o;
    auto pieces = testing::WriteFormat4Series(src, data, o, testing::Dotted3("data"));
    FlipByte(pieces[0], -10);
    data[990] = static_cast<char>(data[990] ^ 0x40);
    p.Answer(Answer::OK);
    JoinAndStop(pieces[0], dest.Path(), tasks.File("job.uft"), 400, 4);
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Validation error - CRC32 Mismatch");
    ActiveAssembler again;
    ASSERT_TRUE(again.SetResumeInfo(tasks.File("job.uft")));
    std::string d;
    ASSERT_EQ(again.Assemble(d), 0);
    EXPECT_TRUE(ReadAll(again.BigFile) == data);
    EXPECT_EQ(p.boxes.size(), 1u);
}

// A task saved before unfinished names joins into the final name: an output there of exactly
// the saved length is the task's, and resumes.
TEST(AssemblerResumeChecks, AnOutputUnderTheFinalNameOfTheSavedLengthResumes) {
    for (Kind kind : {Kind::Own, Kind::Bare}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ScriptedPrompter p;
        StoppedJoin j(kind);
        const std::string final = j.dest.File(FinalName(j));
        fs::rename(j.out, final);
        j.Rewrite([&](AssemblerTaskRecord& t) { t.OutputPath = final; });
        ActiveAssembler again;
        ASSERT_TRUE(again.SetResumeInfo(j.Task()));
        std::string d;
        ASSERT_EQ(again.Assemble(d), 0);
        EXPECT_TRUE(p.boxes.empty()) << p.boxes[0].text;
        EXPECT_EQ(again.BigFile, final);
        EXPECT_TRUE(ReadAll(final) == j.data);
    }
}

// What the sessions before a resume found is part of the resumed join's result: a piece that
// failed its CRC-32 check or whose record named another place is still in the output as it was
// joined, so the result is no more whole than then. A piece that fails in the resumed run
// follows them.
TEST(AssemblerResumeChecks, PiecesThatFailedBeforeTheResumeAreInItsResult) {
    ScriptedPrompter p;
    TempFolder src, dest, tasks;
    const std::string data = RandomString(5000, 14);
    auto pieces = testing::WriteFormat4Series(src, data, {}, testing::Dotted3("data"));
    FlipByte(pieces[1], 500);  // piece 2's data
    FlipByte(pieces[2], 4);    // piece 3's record: its count
    FlipByte(pieces[3], -1);   // piece 4's last byte, joined after the resume
    p.Answer(Answer::OK).Answer(Answer::OK);
    JoinAndStop(pieces[0], dest.Path(), tasks.File("job.uft"), 400, 10);  // in piece 4
    ASSERT_EQ(p.boxes.size(), 2u);
    EXPECT_EQ(p.boxes[0].title, "Validation error - CRC32 Mismatch");
    EXPECT_EQ(p.boxes[1].title, "Validation error - piece out of place");
    ActiveAssembler again;
    ASSERT_TRUE(again.SetResumeInfo(tasks.File("job.uft")));
    p.Answer(Answer::OK);
    std::string d;
    ASSERT_EQ(again.Assemble(d), 0);
    ASSERT_EQ(p.boxes.size(), 3u);
    EXPECT_NE(p.boxes[2].text.find("incorrect for piece 4"), std::string::npos) << p.boxes[2].text;
    EXPECT_EQ(again.FailedPieces(), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(fs::file_size(again.BigFile), data.size());
}

// A resume writes into the very file its checks examined. The output's name swapped for a
// hard link to a user's file, after the check (the wizard checks before it joins) or while the
// check reads the series (before it cuts back what a resume stopped without saving left), is
// refused, and the user's file and the task stay as they were.
struct SwapCase {
    const char* what;
    Kind kind;
    bool duringCheck;
};

void PrintTo(const SwapCase& c, std::ostream* out) { *out << c.what; }

const SwapCase kSwapCases[] = {
    {"own format, swapped after the check", Kind::Own, false},
    {"bare, swapped after the check", Kind::Bare, false},
    {"packed, the temporary archive swapped after the check", Kind::Packed, false},
    {"bare, swapped while the check reads the piece in progress", Kind::Bare, true},
};

class AnOutputReplacedAfterItsCheck : public ::testing::TestWithParam<SwapCase> {};

TEST_P(AnOutputReplacedAfterItsCheck, IsNotWritten) {
    const SwapCase& c = GetParam();
    ScriptedPrompter p;
    StoppedJoin j(c.kind);
    fs::resize_file(j.out, fs::file_size(j.out) + 999);  // a resume stopped without saving
    const std::string notes =
        j.other.Write("notes.txt", RandomString(c.duringCheck ? 9000 : 38, 5));
    const std::string before = ReadAll(notes);
    const std::string task = ReadAll(j.Task());
    const auto swap = [&] {
        fs::remove(j.out);
        fs::create_hard_link(notes, j.out);
    };
    ActiveAssembler again;
    ASSERT_TRUE(again.SetResumeInfo(j.Task()));
    p.Answer(Answer::OK);
    std::string d;
    if (c.duringCheck) {
        testing::OpenHook sync("/clip.bin.002", swap, testing::OpenHook::When::Opening);
        EXPECT_EQ(again.Assemble(d), 1);
        EXPECT_TRUE(testing::OpenHook::Ran());
    } else {
        ASSERT_TRUE(again.MayResume());
        swap();
        EXPECT_EQ(again.Assemble(d), 1);
    }
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Unable to resume");
    EXPECT_EQ(p.boxes[0].text, "The unfinished task cannot be resumed: " + j.out +
                                   " has been replaced by another file since the task was "
                                   "checked. The task has been kept as it was.");
    EXPECT_TRUE(ReadAll(notes) == before);
    EXPECT_EQ(ReadAll(j.Task()), task);
    EXPECT_FALSE(again.ResumePending());
    EXPECT_FALSE(IsRegistered("AssEncArchive"));
}

INSTANTIATE_TEST_SUITE_P(AssemblerResumeChecks, AnOutputReplacedAfterItsCheck,
                         ::testing::ValuesIn(kSwapCases), testing::RowNamed());

// A folder kept in hard-link snapshots (cp -al) shares its files with the snapshot: the
// resume is refused before it cuts back or appends, and the snapshot stays byte for byte.
TEST_P(AResumeOfEachKind, IntoAnOutputWithAnotherNameIsRefusedAndItsSnapshotKept) {
    const Kind kind = GetParam();
    ScriptedPrompter p;
    StoppedJoin j(kind);
    fs::resize_file(j.out, fs::file_size(j.out) + 999);  // a resume stopped without saving
    const std::string folder = fs::path(j.out).parent_path().string();
    const std::string snapshot = j.other.File("snapshot");
    ASSERT_EQ(std::system(("cp -al '" + folder + "' '" + snapshot + "'").c_str()), 0);
    const std::string shared = snapshot + "/" + fs::path(j.out).filename().string();
    const std::string before = ReadAll(shared);
    const std::string task = ReadAll(j.Task());
    ActiveAssembler again;
    ASSERT_TRUE(again.SetResumeInfo(j.Task()));
    p.Answer(Answer::OK);
    std::string d;
    EXPECT_EQ(again.Assemble(d), 1);
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Unable to resume");
    EXPECT_EQ(p.boxes[0].text,
              "The unfinished task cannot be resumed: " + j.out +
                  " has another name as well (a hard link, as snapshot backups make), so "
                  "writing into it would change the file under that name too. The task has "
                  "been kept as it was; to resume it, first replace the file with a copy of "
                  "itself.");
    EXPECT_TRUE(ReadAll(shared) == before);
    EXPECT_EQ(ReadAll(j.Task()), task);
    // Replaced with a copy of itself, the output resumes to the whole file.
    const std::string copy = ReadAll(j.out);
    fs::remove(j.out);
    j.other.Write("copy", copy);
    fs::rename(j.other.File("copy"), j.out);
    ActiveAssembler last;
    ASSERT_TRUE(last.SetResumeInfo(j.Task()));
    ASSERT_EQ(last.Assemble(d), 0);
    EXPECT_TRUE(ReadAll(last.BigFile) == j.data);
    EXPECT_TRUE(ReadAll(shared) == before);
    if (kind == Kind::Packed) TempManager::Instance().RemoveTempFile("AssEncArchive", true);
}

INSTANTIATE_TEST_SUITE_P(AssemblerResumeChecks, AResumeOfEachKind,
                         ::testing::Values(Kind::Own, Kind::Bare, Kind::Packed),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return KindName(info.param);
                         });

}  // namespace
}  // namespace kb
