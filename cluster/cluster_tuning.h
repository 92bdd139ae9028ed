// Tunables of the cluster runner, with their reasons. None of them changes a result.
#pragma once

#include <cstdint>

// Cluster coordinator. A chunk that its worker does not ask for (a run at table
// depth) is sized to take about this share of the time the run has taken so far on
// one worker, within the bounds below: early chunks are short, so that short runs
// are shared out evenly, and chunks of a run that has gone on for hours take tens
// of seconds, so that thousands of workers send few messages. A deep-sieving
// worker asks for chunks as long as its deep batches (an hour of work and more in
// a day-long run), at most MAX_CLUSTER_CHUNK_WINDOWS.
constexpr double CHUNK_SHARE_OF_RUN = 0.05;
constexpr double MIN_CHUNK_SECONDS = 0.5;
constexpr double MAX_CHUNK_SECONDS = 30;
constexpr int64_t MAX_CLUSTER_CHUNK_WINDOWS = 1 << 20;
// A worker reports each find at once, and the windows it has finished a few times
// a chunk, at least every MIN_REPORT_SECONDS and at most every MAX_REPORT_SECONDS
// (at the measured rate), so that the ordered output, the checkpoint and a stop
// follow a long chunk closely, while 10,000 workers send about 1,300 reports a
// second, a few per cent of one coordinator's time.
constexpr double REPORTS_PER_CHUNK = 4;
constexpr double MIN_REPORT_SECONDS = 0.25;
constexpr double MAX_REPORT_SECONDS = 7.5;
