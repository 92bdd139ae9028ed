// The messages between the coordinator (rank 0) and its workers, by kind, with a
// writer and a checked reader for each body:
//
//   coordinator -> worker
//     setup    the run in the front end's own words, opaque here: the worker turns
//              it into its run request with the SetupReader it is given, and
//              builds its table;
//     chunk    {first, count, report_seconds}: search windows first ..
//              first + count - 1, reporting at that interval;
//     stop     end the chunk or the table build now, and answer stopped;
//     quit     leave.
//   worker -> coordinator
//     report   the windows of its chunk finished so far, its finds and its work
//              (report_json.h); the last one of a chunk is marked done;
//     error    {message}: the run failed on this worker;
//     stopped  the answer to stop: nothing more comes until the next chunk.
//
// A body comes from another process: every reader refuses, with MessageError,
// what no writer could have written.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "texts/found_json.h"

// A message that cannot be used: the text says which and why.
class MessageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The JSON document of a body; MessageError naming `what` ("a worker's report")
// for a body that is cut short or no JSON at all.
nlohmann::json parse_body(const std::string& body, const std::string& what);
// A chunk of windows handed to a worker.
struct Chunk {
  int64_t first = 0;
  int64_t count = 0;          // 0: the windows have run out (never sent)
  double report_seconds = 0;  // how often the worker reports its finished windows
};

std::string chunk_body(const Chunk& chunk);
// The chunk, with first from 0 on, count from 1 on, the windows below
// WINDOW_LIMIT and report_seconds a positive finite number.
Chunk read_chunk(const std::string& body);

std::string error_body(const std::string& message);
// The message of an error body: {message} with a text.
std::string read_error(const std::string& body);
