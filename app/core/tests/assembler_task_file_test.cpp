// A join's task file is read whole or not at all: one cut short anywhere loads nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/active_assembler.h"
#include "app/core/kb_error.h"
#include "app/core/testing/scripted_prompter.h"
#include "app/core/testing/temp_folder.h"
#include "app/core/testing/test_bytes.h"
#include "app/core/tests/assembler_join_fixture.h"
#include "app/core/tests/series_fixtures.h"

namespace kb {
namespace {

using testing::JoinAndStop;
using testing::RandomString;
using testing::ReadAll;
using testing::ScriptedPrompter;
using testing::SlotOpen;
using testing::TempFolder;

// Every length a saved task can be cut to, of the own format (its set's header inside the
// task) and bare: refused as a damaged file, with nothing loaded, nothing pending, the file
// closed and the object's own values as they were.
TEST(AssemblerTaskFile, ATaskCutShortAnywhereIsRefusedAndNothingIsLoaded) {
    for (const bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "bare" : "own format");
        ScriptedPrompter p;
        TempFolder src, dest, tasks;
        const std::string data = RandomString(3000, 21);
        const std::vector<std::string> pieces =
            bare ? testing::WriteRawSeries(src, data, 1000, testing::Dotted3("clip.bin"))
                 : testing::WriteFormat4Series(src, data, {}, testing::Dotted3("data"));
        JoinAndStop(pieces[0], dest.Path(), tasks.File("job.uft"), 300, 5);
        const std::string whole = ReadAll(tasks.File("job.uft"));
        ASSERT_FALSE(whole.empty());
        {
            ActiveAssembler a;
            ASSERT_TRUE(a.SetResumeInfo(tasks.File("job.uft")));  // the whole file loads
        }
        for (size_t n = 0; n < whole.size(); ++n) {
            SCOPED_TRACE(n);
            ActiveAssembler a;
            a.SegmentSize = 262144;
            a.CompressionID = 7;
            a.EncryptionID = 8;
            a.PlainDataCRC = 0x12345678;
            try {
                a.SetResumeInfo(tasks.Write("cut.uft", whole.substr(0, n)));
                ADD_FAILURE() << "loaded";
            } catch (const KbError& e) {
                EXPECT_EQ(e.Number(), err::DeviceIO) << e.Description();
            }
            EXPECT_FALSE(a.ResumePending());
            EXPECT_EQ(a.FileToAssemble(), "");
            EXPECT_FALSE(SlotOpen(1));
            EXPECT_EQ(a.SegmentSize, 262144);
            EXPECT_EQ(a.CompressionID, 7);
            EXPECT_EQ(a.EncryptionID, 8);
            EXPECT_EQ(a.PlainDataCRC, 0x12345678u);
        }
        EXPECT_TRUE(p.boxes.empty());
    }
}

}  // namespace
}  // namespace kb
