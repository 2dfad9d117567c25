#pragma once
// The fixture of the tests of resumed splits: a source split into a folder, stopped and saved
// as a task, and resumed.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/core/active_splitter.h"
#include "app/core/testing/temp_folder.h"
#include "split_fixtures.h"

namespace kb::testing {

// Every file of a folder with its bytes.
using FolderBytes = std::map<std::string, std::string>;

inline FolderBytes BytesIn(const std::string& folder) {
    FolderBytes all;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        all[e.path().filename().string()] = ReadAll(e.path().string());
    return all;
}

// 100000 bytes in pieces of 30000: four pieces in either format, eight chunks to a full piece.
// The own format's piece 1 holds 29897 data bytes, the others 29988.
class SplitResumeTest : public ::testing::Test {
protected:
    TempFolder dir;
    std::string source;
    std::string task;

    void SetUp() override {
        source = dir.Write("data.bin", testing::RandomBytes(100000, 7));
        task = dir.File("job.uft");
    }
    void Configure(ActiveSplitter& s, const std::string& folder, int32_t format) {
        std::filesystem::create_directories(dir.File(folder));
        s.SetFileFormat(format);
        s.SetBigFile(source);
        s.FilenameToStore = "data.bin";
        s.SetDestinationFolder(dir.File(folder));
        s.SetFragmentSize(30000);
        s.SegmentSize = 4096;
    }
    // The series a split of the source as it is now writes in one go.
    FolderBytes Uninterrupted(int32_t format) {
        ActiveSplitter s;
        Configure(s, "whole", format);
        EXPECT_EQ(s.Split(), 1);
        FolderBytes pieces = BytesIn(dir.File("whole"));
        std::filesystem::remove_all(dir.File("whole"));
        return pieces;
    }
    // A split into `folder` stopped at chunk `at` and saved as the task.
    void SaveTaskAt(const std::string& folder, int32_t format, int at) {
        ActiveSplitter s;
        Recorder r;
        Configure(s, folder, format);
        r.cancelAtInterval = at;
        r.saveTo = task;
        s.SetListener(&r);
        ASSERT_EQ(s.Split(), -1);
    }
    // Loads the task into a new splitter and runs it, stopped at chunk `stopAt` without saving
    // (0: not stopped).
    int16_t Resume(int stopAt = 0, bool* completed = nullptr) {
        ActiveSplitter s;
        Recorder r;
        r.cancelAtInterval = stopAt;
        s.SetListener(&r);
        s.SegmentSize = 4096;
        s.SetResumeInfo(task);
        const int16_t result = s.Split();
        if (completed) *completed = s.LastSplitCompleted();
        EXPECT_FALSE(s.ResumePending());
        EXPECT_EQ(s.ResumedTask(), "");
        return result;
    }
};

}  // namespace kb::testing
