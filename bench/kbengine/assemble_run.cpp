/*
 * Answers the joining engine's events from command-line options, then runs a join through to its
 * closing JSON line. CommandLineAnswers reads --passphrase, --cancel-after and --save once, when
 * it is constructed. Between calls it keeps a count of progress events and the last disk number
 * asked for. AssembleAndReport times Assemble and asks LeftOutput which file the run left, going
 * by how the join ended. It then passes that file's size and the join's flaws to PrintJoinLine.
 */
#include "bench/kbengine/assemble_run.h"

#include <cstdio>
#include <iostream>

#include "app/core/big_file.h"
#include "bench/kbengine/engine_output.h"

namespace kb::engine {

CommandLineAnswers::CommandLineAnswers(Args& args) {
    if (auto p = args.Option("passphrase")) {
        passphrase_ = *p;
        havePassphrase_ = true;
    }
    // The default of 0 never fires, because the event count is incremented before it is compared
    // and so starts at 1.
    cancelAfter_ = args.Number("cancel-after", 0, 0, INT64_MAX);
    save_ = args.Option("save").value_or("");
}

void CommandLineAnswers::AssembleInterval(int32_t, int32_t, bool& Cancel,
                                          std::string& SaveStateFile) {
    // Example: with --cancel-after 3, events 1 and 2 pass and event 3 sets Cancel with the --save
    // name. Later events never match again.
    if (++intervals_ == cancelAfter_) {
        Cancel = true;
        SaveStateFile = save_;
    }
}

void CommandLineAnswers::RequireNextDisk(int32_t& DiskNumber, bool& Cancel,
                                         std::string& SaveStateFile) {
    std::cerr << "box: Disk request: Please insert disk " << DiskNumber << " and click OK."
              << std::endl;
    // The first request for a disk carries on. A second request in a row for the same disk
    // cancels, as --cancel-after does.
    if (DiskNumber == lastDisk_) {
        Cancel = true;
        SaveStateFile = save_;
    }
    lastDisk_ = DiskNumber;
}

// Every stop the engine asks to confirm is accepted, with the --save task file (empty when the
// option is not given).
void CommandLineAnswers::ConfirmStop(bool& Cancel, std::string& SaveStateFile) {
    Cancel = true;
    SaveStateFile = save_;
}

void CommandLineAnswers::RequirePassphrase(std::string& Passphrase, bool& Cancel,
                                           bool FirstRequest) {
    // Only the first request is answered with --passphrase. A later request means the passphrase
    // was refused, so the box text is printed and the join is cancelled instead of retried.
    if (FirstRequest && havePassphrase_) {
        Passphrase = passphrase_;
        return;
    }
    if (!FirstRequest) std::cerr << "box: Decryption failed: Incorrect passphrase" << std::endl;
    Cancel = true;
}

namespace {

// The file a run left to name: the joined file, or the output its task keeps; none for a join
// stopped without keeping anything.
std::string LeftOutput(const ActiveAssembler& a) {
    switch (a.Ended().how) {
    case JoinEnd::How::Joined:
    case JoinEnd::How::SavedAsTask:
    // For these endings, BigFile is the file the run leaves behind.
    case JoinEnd::How::BackToTask: return a.BigFile;
    case JoinEnd::How::Stopped: return "";
    case JoinEnd::How::Refused: break;
    }
    // A refusal after the join may have kept its data under the unfinished name.
    return !a.BigFile.empty() && FileSizeBF(a.BigFile) >= 0 ? a.BigFile : "";
}

}  // namespace

int AssembleAndReport(ActiveAssembler& a, std::string& destination) {
    Stopwatch clock;
    const int16_t result = a.Assemble(destination);
    const double seconds = clock.Seconds();
    const std::string output = LeftOutput(a);
    // The size is clamped at 0 for printing, so a negative FileSizeBF result reads as 0 bytes.
    const int64_t size = output.empty() ? 0 : FileSizeBF(output);
    PrintJoinLine(result, output, std::max<int64_t>(size, 0), seconds, a.Flaws());
    // A join that ran to its end with flaws still returns 0; only the JSON line shows the flaws.
    return result == 0 ? 0 : 1;
}

void PrintJoinLine(int16_t result, const std::string& output, int64_t bytes, double seconds,
                   const JoinFlaws& flaws) {
    JsonLine()
        .Add("result", int32_t{result})
        .Add("output", output)
        .Add("bytes", bytes)
        .Add("seconds", seconds)
        .Add("mb_per_s", seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0)
        .Add("failed_pieces", flaws.failedPieces)
        .Add("unread_pieces", flaws.unreadPieces)
        .Add("missing_piece", flaws.missingPiece)
        .Add("short_pieces", flaws.shortPieces)
        .Add("joined_length", flaws.joinedLength)
        .Add("header_length", flaws.headerLength)
        .Print();
}

}  // namespace kb::engine
