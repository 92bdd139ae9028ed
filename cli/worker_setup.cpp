// The run as a cluster's workers are set up with it: the table's arguments and the
// worker threads, as JSON, made by rank 0's console and read by every worker.
#include <nlohmann/json.hpp>

#include "cli/console.h"
#include "cli/run_inputs.h"
#include "cli/worker_setup.h"

std::string worker_setup(const Options& options) {
  const int threads = options.given.contains("threads") ? options.threads : 0;
  return nlohmann::json{{"arguments", arguments_to_json(options.run)}, {"threads", threads}}.dump();
}

RunRequest worker_run_request(const std::string& setup, int default_threads) {
  Options options;
  int threads = 0;
  try {
    const nlohmann::json body = nlohmann::json::parse(setup);
    options.run = arguments_from_json(body.at("arguments"));
    const nlohmann::json& given = body.at("threads");
    if (!given.is_number_integer() || given.get<int64_t>() < 0 || given.get<int64_t>() > 1024)
      throw ArgumentError("threads: not a whole number from 0 to 1024");
    threads = given.get<int>();
  } catch (const std::exception& e) {
    throw WorkerSetupError(std::string("the worker setup is damaged: ") + e.what());
  }
  try {
    const RunInputs inputs = read_run_inputs(options, false, [](const std::string&) {});
    RunRequest request = run_request_for(options.run, inputs);
    request.threads = threads > 0 ? threads : default_threads;
    return request;
  } catch (const InputError& e) {
    throw WorkerSetupError(e.what());
  }
}
