/*
 * Covers two steps of the driver's split path. CancelAfter reads --cancel-after and --save, then
 * marks the counted interval as cancelled and hands over the state file. RunSplitAndReport times
 * one Split call and prints its figures as one JSON line.
 */
#include "bench/kbengine/split_events.h"

#include <cstdint>

#include "bench/kbengine/engine_output.h"

namespace kb::engine {

CancelAfter::CancelAfter(Args& args)
    : cancelAfter_(args.Number("cancel-after", 0, 1, INT64_MAX)),
      save_(args.Option("save").value_or("")) {
    // A zero count means no cancelling, so a save path given without a count is refused as a usage
    // error.
    if (!save_.empty() && cancelAfter_ == 0) throw UsageError{"--save needs --cancel-after"};
}

void CancelAfter::SplitInterval(int32_t, int32_t, bool& Cancel, std::string& SaveStateFile) {
    // Counts every call. With --cancel-after 7, only the seventh call sets Cancel and passes the
    // save path. Calls before and after it leave both outputs alone.
    if (++chunks_ != cancelAfter_) return;
    Cancel = true;
    SaveStateFile = save_;
}

int RunSplitAndReport(ActiveSplitter& s) {
    Stopwatch clock;
    const int16_t result = s.Split();
    const double seconds = clock.Seconds();
    const int64_t bytes = s.BigFileLength();
    // A split timed at 0 seconds reports 0 MB/s rather than dividing by zero.
    JsonLine()
        .Add("result", int64_t{result})
        .Add("pieces", int64_t{s.FragsNeeded()})
        .Add("bytes", bytes)
        .Add("seconds", seconds)
        .Add("mb_per_s", seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0)
        .Add("completed", s.LastSplitCompleted())
        .Print();
    // The result is 1 also for a split that stopped early: scripts go by the status.
    return s.LastSplitCompleted() ? 0 : 1;
}

}  // namespace kb::engine
