// A resume changes the object only once it may start, and no call of Assemble() leaves one
// pending for the next.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/core/active_assembler.h"
#include "app/core/testing/scripted_prompter.h"
#include "app/core/testing/temp_folder.h"
#include "app/core/tests/assembler_listener_fake.h"
#include "app/core/tests/series_fixtures.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedAssemblerListener;
using testing::ScriptedPrompter;
using testing::TempFolder;

struct StoppedJoin {
    TempFolder src, dest, tasks;
    std::vector<std::string> pieces;

    // A join of three own-format pieces, stopped at the missing piece 2 and saved as `task`.
    explicit StoppedJoin(ScriptedPrompter& p, const std::string& task) {
        const auto bytes = testing::RandomBytes(6000, 7);
        pieces = testing::WriteFormat4Series(src, std::string(bytes.begin(), bytes.end()), {},
                                             testing::Dotted3("data"));
        fs::rename(pieces[1], pieces[1] + ".away");
        ScriptedAssemblerListener ev;
        ev.saveAs = tasks.File(task);
        ActiveAssembler a;
        a.SetListener(&ev);
        a.SetFileToAssemble(pieces[0]);
        a.SetDestinationFolder(dest.Path());
        a.SegmentSize = 700;
        std::string d = dest.Path();
        p.Answer(Answer::Cancel);
        EXPECT_EQ(a.Assemble(d), 1);
        EXPECT_EQ(a.Ended().how, JoinEnd::How::SavedAsTask);
        EXPECT_EQ(a.Ended().task, tasks.File(task));
        p.boxes.clear();
    }
};

TEST(AssemblerResumeCommit, ARefusedResumeLeavesTheObjectAsTheCallerSetIt) {
    ScriptedPrompter p;
    StoppedJoin s(p, "A.uft");
    for (const auto& entry : fs::directory_iterator(s.dest.Path())) fs::remove(entry.path());
    ActiveAssembler a;
    a.SegmentSize = 262144;
    ASSERT_TRUE(a.SetResumeInfo(s.tasks.File("A.uft")));
    p.Answer(Answer::OK);
    std::string d = "/elsewhere";
    EXPECT_EQ(a.Assemble(d), 1);
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Unable to resume");
    EXPECT_EQ(a.SegmentSize, 262144);
    EXPECT_EQ(a.OrigFile, "");
    EXPECT_EQ(a.LastFileFormatUsed, 0);
    EXPECT_EQ(d, "/elsewhere");
    EXPECT_EQ(a.Ended().how, JoinEnd::How::Refused);
    EXPECT_FALSE(a.ResumePending());
}

// Stopped again before it has taken up its first piece, and saved under another name: the new
// task replaces the old one, which the object no longer holds either.
TEST(AssemblerResumeCommit, AResumeStoppedBeforeItsFirstPieceLeavesNoResumePending) {
    ScriptedPrompter p;
    StoppedJoin s(p, "A.uft");
    ScriptedAssemblerListener ev;
    ev.saveAs = s.tasks.File("B.uft");
    ActiveAssembler a;
    a.SetListener(&ev);
    ASSERT_TRUE(a.SetResumeInfo(s.tasks.File("A.uft")));
    std::string d;
    p.Answer(Answer::Cancel);
    EXPECT_EQ(a.Assemble(d), 1);
    EXPECT_EQ(a.Ended().how, JoinEnd::How::SavedAsTask);
    EXPECT_FALSE(fs::exists(s.tasks.File("A.uft")));
    ASSERT_TRUE(fs::exists(s.tasks.File("B.uft")));
    EXPECT_FALSE(a.ResumePending());

    // Stopped without saving, the task goes back as it was.
    ActiveAssembler b;
    ScriptedAssemblerListener none;
    b.SetListener(&none);
    ASSERT_TRUE(b.SetResumeInfo(s.tasks.File("B.uft")));
    p.Answer(Answer::Cancel);
    EXPECT_EQ(b.Assemble(d), 1);
    EXPECT_EQ(b.Ended().how, JoinEnd::How::BackToTask);
    EXPECT_EQ(b.Ended().task, s.tasks.File("B.uft"));
    EXPECT_FALSE(b.ResumePending());
    EXPECT_TRUE(fs::exists(s.tasks.File("B.uft")));
}

}  // namespace
}  // namespace kb
