// The checks and notes on the inputs of a console run.
#include "cli/run_inputs.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "cli/machine.h"
#include "cli/number_text.h"
#include "cli/start_number.h"
#include "search/run_origin.h"
#include "search/search_limits.h"
#include "search/worker_memory.h"
#include "texts/integer_field.h"
#include "texts/start_text.h"

namespace {

// A divisor option's value as typed (its row has checked that the text is a whole
// number, or empty for the default), before the bounds apply.
int64_t typed_divisor(const std::string& text, int64_t empty_value) {
  return text.empty() ? empty_value : *read_whole_number(text);
}

// Whether small divisors among `primes` can make a quadruplet: 5 divides none of
// n, n+2, n+6, n+8 (n ends in 1), a prime above 5 divides one of them at most and 3
// two at most, so the four members need four primes other than 5, or 3 and two others.
bool can_supply_quadruplets(const std::vector<int32_t>& primes) {
  int32_t usable = 0;
  bool three = false;
  for (int32_t p : primes) {
    if (p == 5) continue;
    ++usable;
    three = three || p == 3;
  }
  return usable >= 4 || (three && usable >= 3);
}

// The address space a run maps beyond its table, sieves and stacks: its numbers,
// the library's scratch, the threads' small allocations.
constexpr uint64_t RUN_SPARE_BYTES = 16 << 20;

std::string megabytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

// The start's text: a decimal number, replaced by the window's rule when short.
std::string checked_start(const Options& options, const std::function<void(const std::string&)>& note) {
  const std::string& start = options.run.start;
  const std::string option = options.start_file ? "--start-file '" + *options.start_file + "'" : "--start";
  const std::string problem = decimal_number_problem(start);
  if (!problem.empty())
    throw InputError(option + ": '" + shown_text(start) + "' is not a decimal number: " + problem);
  if (!replaces_start(start)) return start;
  note(option + (options.start_file ? ": '" : " '") + start + "' is shorter than " + std::to_string(SHORTEST_START) +
       " characters: the search starts from " + REPLACEMENT_START);
  return REPLACEMENT_START;
}

DivisorRange checked_divisors(const Options& options, const std::function<void(const std::string&)>& note) {
  const std::string& max_text = options.run.max_divisor;
  const std::string& min_text = options.run.min_divisor;
  const int64_t typed_max = typed_divisor(max_text, DEFAULT_LARGEST_DIVISOR);
  const int64_t typed_min = typed_divisor(min_text, SMALLEST_DIVISOR);
  // The window's bounds (texts/integer_field.h), on numbers of any size.
  const DivisorRange divisors{static_cast<int32_t>(std::clamp<int64_t>(typed_min, SMALLEST_DIVISOR, INT32_MAX)),
                              static_cast<int32_t>(std::clamp<int64_t>(typed_max, LOWEST_LARGEST_DIVISOR,
                                                                       HIGHEST_LARGEST_DIVISOR))};
  if (typed_max < divisors.max_divisor)
    note("--max-divisor " + std::to_string(typed_max) + " is below " + std::to_string(divisors.max_divisor) +
         ": the largest small divisor is " + std::to_string(divisors.max_divisor));
  if (typed_max > LARGEST_SMALL_DIVISOR)
    note("--max-divisor " + std::to_string(typed_max) + " is above " + std::to_string(LARGEST_SMALL_DIVISOR) +
         ": the small divisor is searched up to " + std::to_string(LARGEST_SMALL_DIVISOR));
  if (typed_min < divisors.min_divisor)
    note("--min-divisor " + std::to_string(typed_min) + " is below " + std::to_string(divisors.min_divisor) +
         ": the smallest small divisor is " + std::to_string(divisors.min_divisor));
  if (divisors.min_divisor > divisors.highest())
    note("--min-divisor " + std::to_string(divisors.min_divisor) + " is above the largest small divisor searched, " +
         std::to_string(divisors.highest()) + ": only " + std::to_string(divisors.highest()) + " is tried");

  const std::vector<int32_t> primes = primes_searched(divisors);
  if (!can_supply_quadruplets(primes)) {
    const std::string range = " from " + std::to_string(divisors.lowest()) + " to " + std::to_string(divisors.highest());
    const std::string left = primes.empty() ? "no prime" + range
                                            : "only " + std::to_string(primes.size()) +
                                                  (primes.size() == 1 ? " prime" : " primes") + range;
    throw InputError("--min-divisor " + std::to_string(divisors.min_divisor) + " and --max-divisor " +
                     std::to_string(divisors.max_divisor) + " leave " + left +
                     " for the small divisors, and the four members of a quadruplet need four primes other than 5,"
                     " or 3 and two others: the search could never find anything");
  }
  return divisors;
}

// Threads beyond the cores share them; threads whose sieves would not fit in the
// memory available, or whose sieves and stacks would not fit in the address space
// left under ulimit -v, are refused before anything is allocated. Returns the memory
// left beside the table and the sieves (and stacks, under a limit).
uint64_t check_threads(int32_t threads, const std::function<void(const std::string&)>& note) {
  const std::string option = "--threads " + std::to_string(threads);
  const uint64_t needed = run_memory_bytes(threads);
  const uint64_t available = available_memory_bytes();
  if (needed > available)
    throw InputError(option + ": the table and a sieve for each thread need " + megabytes(needed) + ", more than the " +
                     megabytes(available) + " of memory available");
  uint64_t left = available - needed;
  if (const std::optional<uint64_t> space = address_space_left()) {
    // Beside the table and sieves: each thread's stack, and room for the numbers.
    const uint64_t mapped = needed + static_cast<uint64_t>(threads) * thread_stack_bytes() + RUN_SPARE_BYTES;
    if (mapped > *space)
      throw InputError(option + ": the table, and a sieve and a stack for each thread, need " + megabytes(mapped) +
                       " of address space, more than the " + megabytes(*space) + " that ulimit -v leaves");
    left = std::min(left, *space - mapped);
  }
  const int cores = core_count();
  if (threads > cores)
    note(option + " is more than the " + std::to_string(cores) + (cores == 1 ? " core" : " cores") +
         " here: the threads take turns on them, each with a sieve of " + megabytes(WORKER_SIEVE_BYTES));
  return left;
}


// A work unit: a range within the run's, with a result only where it has windows,
// and a depth that every host sieves alike.
void check_unit(const RunArguments& run) {
  if (!run.unit_result.empty() && !run.is_unit())
    throw InputError("--unit-result: a work unit is a range of windows: give them with --windows FIRST:COUNT");
  if (!run.is_unit()) return;
  if (run.sieve.mode == SieveDepth::Mode::automatic)
    throw InputError("--windows: a work unit needs a fixed depth, --sieve-depth P or table, so that every host "
                     "tests the same hits (auto sieves as deep as pays on the host that runs it)");
  if (run.max_windows > 0 && run.unit_end() > run.max_windows)
    throw InputError("--windows " + std::to_string(run.unit_first) + ":" + std::to_string(run.unit_windows) +
                     " reaches beyond --max-windows " + std::to_string(run.max_windows));
}

}  // namespace

RunInputs read_run_inputs(const Options& options, bool threads_here, const std::function<void(const std::string&)>& note) {
  check_unit(options.run);
  RunInputs inputs;
  inputs.start = checked_start(options, note);
  inputs.divisors = checked_divisors(options, note);
  inputs.sieve = options.run.sieve;
  if (threads_here) {
    // The deep sieve's budget is an upper bound: here it gets at most what is left.
    const uint64_t left = check_threads(options.threads, note);
    if (inputs.sieve.mode != SieveDepth::Mode::table && inputs.sieve.memory_bytes > left) {
      note("--sieve-memory " + megabytes(inputs.sieve.memory_bytes) + " is more than the " + megabytes(left) +
           " of memory left beside the table and the sieves: the deep sieve holds at most that");
      inputs.sieve.memory_bytes = std::max<uint64_t>(left, 1);
    }
  }
  try {
    read_run_origin(inputs.start, inputs.origin);
  } catch (const MPXMaxDigits&) {
    throw InputError("--start: the number is longer than a run can hold (" + std::to_string(MP_MAXDIGITS) +
                     " digits of 31 bits, about 1.5*10^8 decimal digits)");
  } catch (const MPXMemory&) {
    throw InputError("--start: there is not enough memory to read the number");
  }
  if (inputs.origin.v.sign != 0) note("--start is negative: no quadruplet lies below zero");
  return inputs;
}

RunRequest run_request_for(const RunArguments& arguments, const RunInputs& inputs) {
  RunRequest request;
  request.start = inputs.start;
  request.divisors = inputs.divisors;
  request.wanted = arguments.count;
  request.end_window = arguments.max_windows;
  if (arguments.is_unit()) {  // every window of the unit, whatever it finds
    request.wanted = INT32_MAX;
    request.end_window = arguments.unit_end();
  }
  request.sieve = inputs.sieve;
  return request;
}
