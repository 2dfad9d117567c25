#pragma once
// The fixtures of the tests of resumed splits: a source split into a folder, stopped and saved
// as a task, and resumed.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "app/core/active_splitter.h"
#include "app/core/testing/fake_disks.h"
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

// The fixture of the tests of saved split tasks: 100000 bytes in pieces of 30000, with the
// numbers of a compression and an encryption for the task to store.
class SplitTaskTest : public ::testing::Test {
protected:
    TempFolder dir;
    std::string source;

    void SetUp() override { source = dir.Write("data.bin", testing::RandomBytes(100000, 3)); }

    void Configure(ActiveSplitter& s, const std::string& folder, int32_t format) {
        std::filesystem::create_directories(dir.File(folder));
        s.SetFileFormat(format);
        s.SetBigFile(source);
        s.FilenameToStore = "data.bin";
        s.SetDestinationFolder(dir.File(folder));
        s.SetFragmentSize(30000);
        s.SegmentSize = 4096;
        s.CompressionID = 2;
        s.EncryptionID = 77;
    }
    std::vector<std::string> Pieces(const std::string& folder) {
        std::vector<std::string> out;
        for (const auto& name : FilesIn(dir.File(folder)))
            out.push_back(ReadAll(dir.File(folder + "/" + name)));
        return out;
    }
    std::vector<std::string> Uninterrupted(int32_t format, bool span = false) {
        FakeDisks disks;
        ActiveSplitter s;
        Configure(s, "whole", format);
        s.SpanDisks = span;
        EXPECT_EQ(s.Split(), 1);
        return Pieces("whole");
    }
    // Loads a task into a new splitter, as the front page does, and runs it.
    int16_t Resume(const std::string& task, bool span = false, Recorder* r = nullptr) {
        FakeDisks disks;
        ActiveSplitter s;
        s.SegmentSize = 4096;
        if (r) s.SetListener(r);
        s.SetResumeInfo(task);
        EXPECT_TRUE(s.ResumePending());
        EXPECT_TRUE(s.FragUseRange);
        EXPECT_EQ(s.SpanDisks, span);
        int16_t rc = s.Split();
        EXPECT_FALSE(s.ResumePending());
        return rc;
    }
};

// The little-endian T at `offset` of a saved task's bytes.
template <typename T>
T At(const std::string& bytes, size_t offset) {
    std::make_unsigned_t<T> u = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        u |= static_cast<decltype(u)>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    return static_cast<T>(u);
}

}  // namespace kb::testing
