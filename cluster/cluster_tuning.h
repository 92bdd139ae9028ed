// Tunables of the cluster runner, with their reasons. None of them changes a result.
#pragma once

#include <cstdint>

// Cluster coordinator. A chunk is sized to take about this share of the time the
// run has taken so far on one worker, within the bounds below: early chunks are
// short, so that short runs are shared out evenly, and chunks of a run that has
// gone on for hours take tens of seconds, so that thousands of workers send few
// messages. A worker reports each find at once and the windows it has finished a
// few times a chunk (every MIN_REPORT_SECONDS at least), so that the output in
// order and the stop wait for a slow chunk a share of the run that stays small,
// while the reports of a long run stay few.
constexpr double CHUNK_SHARE_OF_RUN = 0.05;
constexpr double MIN_CHUNK_SECONDS = 0.5;
constexpr double MAX_CHUNK_SECONDS = 30;
constexpr int64_t MAX_CLUSTER_CHUNK_WINDOWS = 1 << 20;
constexpr double REPORTS_PER_CHUNK = 4;
constexpr double MIN_REPORT_SECONDS = 0.25;
