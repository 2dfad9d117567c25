/*
 * Tests the prompting layer and the fatal-error and log helpers built on it. While alive, a
 * ScriptedPrompter answers MsgBox and InputBox from scripted answers in order, records each
 * message box, counts DoEvents and turns EndProgram into a ProgramEnded throw. It fails the test
 * for an answer that fits no button, for answers left unused when it ends, and for long runs of
 * unanswered boxes. FatalErrorBox shows a box for the error in flight and throws it again.
 * DebugLog appends to a file under KESTRELBINDER_HOME only while DebugLogEnabled is set.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/debug_log.h"
#include "app/core/fatal_error.h"
#include "app/core/kb_error.h"
#include "app/core/prompter.h"
#include "app/core/testing/scripted_prompter.h"
#include "app/core/testing/temp_folder.h"

namespace kb {
namespace {

using testing::ScriptedPrompter;

// Each style joins a button set with optional default-button and icon flags.
TEST(Prompter, DefaultAnswerFollowsButtonSetAndDefaultButton) {
    struct Case {
        int style;
        Answer expected;
    } cases[] = {
        {mb::OKOnly, Answer::OK},
        {mb::OKCancel | mb::DefaultButton2, Answer::Cancel},
        {mb::YesNoCancel | mb::Question, Answer::Yes},
        {mb::YesNoCancel | mb::DefaultButton3, Answer::Cancel},
        {mb::YesNo | mb::DefaultButton2 | mb::Exclamation, Answer::No},
        {mb::RetryCancel | mb::Critical, Answer::Retry},
        {mb::AbortRetryIgnore | mb::DefaultButton2, Answer::Retry},
    };
    // The first button of the set is the answer unless a DefaultButton flag picks the second or
    // third. Icon flags change nothing, so RetryCancel | Critical gives Retry.
    for (const auto& c : cases) EXPECT_EQ(DefaultAnswer(c.style), c.expected) << c.style;
}

TEST(Prompter, ScriptedAnswersInOrderAndRecordsEveryBox) {
    ScriptedPrompter p;
    // Box answers and typed text are queued by chained calls and taken in the order given.
    p.Answer(Answer::Retry).Answer(Answer::Cancel).Type("name");
    EXPECT_EQ(MsgBox("one", mb::RetryCancel, "T1"), Answer::Retry);
    EXPECT_EQ(MsgBox("two", mb::RetryCancel), Answer::Cancel);
    EXPECT_EQ(InputBox("Name?"), "name");
    DoEvents();
    // Only the two message boxes are recorded; the InputBox is not among them.
    ASSERT_EQ(p.boxes.size(), 2u);
    // A box shown without a title gets kAppTitle.
    EXPECT_EQ(p.boxes[1].title, kAppTitle);
    EXPECT_EQ(p.doEventsCount, 1);
    EXPECT_THROW(EndProgram(), ProgramEnded);
    EXPECT_TRUE(p.ended);
}

TEST(Prompter, ScriptFailsOnAnImpossibleAnswerAndOnAnswersNoBoxTook) {
    // Retry is not a button of OKCancel, so this box fails the test.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter p;
            p.Answer(Answer::Retry);
            MsgBox("one", mb::OKCancel);
        },
        "fits no button");
    // The count covers both the unused box answer and the unused text, reported when p goes out of
    // scope.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter p;
            p.Answer(Answer::OK).Type("never asked");
        },
        "2 scripted answer(s) left");
}

// AllowUnexpected lets unscripted boxes take their default answer, Retry here, so only the runaway
// limit ends this loop.
TEST(Prompter, ScriptStopsCodeThatAsksForEverWithoutAnAnswer) {
    constexpr int kLimit = ScriptedPrompter::kRunawayBoxes;
    int retries = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter p;
            p.AllowUnexpected();
            while (MsgBox("Disk full", mb::RetryCancel, "Problem writing data") == Answer::Retry)
                ++retries;
        },
        "200 message boxes in a row found no scripted answer");
    // The box at the limit fails the test and returns something other than Retry, so the loop
    // stops after kLimit - 1 retries.
    EXPECT_EQ(retries, kLimit - 1);

    // Only boxes in a row count: one answered box starts the count again.
    ScriptedPrompter p;
    p.AllowUnexpected();
    for (int i = 1; i < kLimit; ++i) MsgBox("again", mb::RetryCancel);
    p.Answer(Answer::Retry);
    MsgBox("answered", mb::RetryCancel);
    // After the answered box the count starts again, so kLimit - 1 more unanswered boxes still get
    // Retry.
    for (int i = 1; i < kLimit; ++i) EXPECT_EQ(MsgBox("again", mb::RetryCancel), Answer::Retry);
}

TEST(FatalError, ShowsTheBoxAndRaisesTheSameErrorAgain) {
    ScriptedPrompter p;
    p.Answer(Answer::OK);
    try {
        try {
            throw KbError(err::DeviceIO, "OpenBF", "Unable to open file: /x");
        } catch (...) {
            // Called inside a catch, it shows its box and rethrows, and the outer catch gets the
            // error unchanged.
            FatalErrorBox("Split()", 7);
        }
    } catch (const KbError& e) {
        // 57 is the number of err::DeviceIO as thrown above, and both number and source survive
        // the rethrow.
        EXPECT_EQ(e.Number(), 57);
        EXPECT_EQ(e.Source(), "OpenBF");
    }
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Fatal error");
    EXPECT_EQ(p.boxes[0].Icon(), mb::Critical);
    EXPECT_EQ(p.boxes[0].Buttons(), mb::OKOnly);
    // The box text begins with the function name and the sector passed in, then the error number
    // and description.
    EXPECT_EQ(p.boxes[0].text.rfind("A fatal error has occurred in function Split(), sector 7\n"
                                    "57) Unable to open file: /x",
                                    0),
              0u);
    EXPECT_NE(p.boxes[0].text.find("4.0.0"), std::string::npos);
}

TEST(FatalError, ProgramEndPassesThroughWithoutABox) {
    ScriptedPrompter p;
    EXPECT_THROW(
        {
            try {
                throw ProgramEnded();
            } catch (...) {
                // ProgramEnded is let through with no box, so ending the program never shows a
                // fatal error.
                FatalErrorBox("Split()", 1);
            }
        },
        ProgramEnded);
    EXPECT_TRUE(p.boxes.empty());
}

// Both environment variables point into a temporary folder, so the log file lands there.
class DebugLogTest : public ::testing::Test {
protected:
    testing::TempFolder home;
    testing::ScopedEnv env{"KESTRELBINDER_HOME", home.Path()};
    testing::ScopedEnv data{"XDG_DATA_HOME", home.File("data")};
    // DebugLogEnabled is a global, so it is switched off again here to keep it out of later tests.
    void TearDown() override { DebugLogEnabled = false; }
};

TEST_F(DebugLogTest, SwitchIsFoundAnywhereInAnyCase) {
    EXPECT_TRUE(CommandLineAsksForDebugLog("FILE.TXT -DEBUGLOG"));
    // The switch is the exact text "-debuglog", found anywhere in the line and in any letter case;
    // a space inside it breaks it.
    EXPECT_TRUE(CommandLineAsksForDebugLog("x-debuglogy"));
    EXPECT_FALSE(CommandLineAsksForDebugLog("-debug log"));
}

TEST_F(DebugLogTest, AppendsLinesWithCrLfAndNeverTruncates) {
    DebugLogEnabled = false;
    DebugLog("ignored");
    // While disabled, DebugLog creates no file at all.
    EXPECT_FALSE(std::filesystem::exists(home.File("KxDebugLog.txt")));
    DebugLogEnabled = true;
    DebugLog("first");
    DebugLog("second");
    DebugLog("first");
    // Every line is kept, repeats included, each ended with \r\n in call order.
    EXPECT_EQ(testing::ReadAll(home.File("KxDebugLog.txt")), "first\r\nsecond\r\nfirst\r\n");
}

TEST_F(DebugLogTest, UnwritableLogNeverFailsTheCaller) {
    testing::ScopedEnv missing{"KESTRELBINDER_HOME", home.File("no/such/folder")};
    DebugLogEnabled = true;
    // A log folder that does not exist makes the write fail quietly instead of throwing.
    EXPECT_NO_THROW(DebugLog("lost"));
}

}  // namespace
}  // namespace kb
