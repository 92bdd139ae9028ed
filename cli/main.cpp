// norvane-cli: the quadruplet search on the console. stdout receives exactly the
// lines the window's output memo would receive; progress and errors go to stderr.
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <random>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <algorithm>
#include <atomic>

#include "search/integer_field.h"
#include "search/quadruplet_search.h"
#include "search/window_engine.h"

namespace {

constexpr int EXIT_FOUND = 0;
constexpr int EXIT_ABORTED = 1;
constexpr int EXIT_ERROR = 2;
constexpr int EXIT_INTERRUPTED = 130;

volatile std::sig_atomic_t interrupt_requested = 0;
std::atomic<QuadrupletSearch*> active_search{nullptr};  // the search a Ctrl-C stops

// The first Ctrl-C asks the run to stop at its next check; a second one ends the
// program at once.
extern "C" void on_interrupt(int) {
  if (interrupt_requested) _exit(EXIT_INTERRUPTED);
  interrupt_requested = 1;
  if (QuadrupletSearch* search = active_search.load()) search->stop();
}

const char* const USAGE =
    "Usage: norvane-cli [OPTION]...\n"
    "Search for almost-prime quadruplets n, n+2, n+6, n+8 above a start number and\n"
    "write each one found, as the search window does, to standard output.\n"
    "\n"
    "  --start TEXT        start number in decimal (default: 99 ones followed by 0);\n"
    "                      a text shorter than 10 characters is replaced by 100000000\n"
    "  --max-divisor TEXT  largest small divisor, 1000..10000000 (default 10000)\n"
    "  --min-divisor TEXT  smallest small divisor, at least 3 (default 3)\n"
    "  --count N           quadruplets wanted, 1..100 (default 1)\n"
    "  --max-windows N     stop after N sieve windows of 1,000,000 numbers each\n"
    "  -t, --threads N     worker threads (default: the number of cores)\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Ctrl-C ends the search with its time lines; a second Ctrl-C ends at once.\n"
    "Exit status: 0 when the wanted count was found, 1 when the search was stopped\n"
    "by --max-windows, 2 on an error, 130 when interrupted.\n";

struct Options {
  std::string start = std::string(99, '1') + "0";
  std::string max_divisor = "10000";
  std::string min_divisor = "3";
  int32_t count = 1;
  int32_t max_windows = 0;  // 0: no limit
  int32_t threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the arguments; returns nothing when --help or --version was answered.
std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(USAGE, stdout);
      return std::nullopt;
    }
    if (arg == "--version") {
      std::puts("norvane-cli " NORVANE_VERSION);
      return std::nullopt;
    }
    std::string value;
    const size_t eq = arg.find('=');
    const bool inline_value = arg.starts_with("--") && eq != std::string::npos;
    if (inline_value) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    if (arg == "-t") arg = "--threads";
    const bool takes_value = arg == "--start" || arg == "--max-divisor" || arg == "--min-divisor" ||
                             arg == "--count" || arg == "--max-windows" || arg == "--threads";
    if (!takes_value) throw UsageError("norvane-cli: unknown option '" + arg + "'");
    if (!inline_value) {
      if (i + 1 >= argc) throw UsageError("norvane-cli: option '" + arg + "' needs a value");
      value = argv[++i];
    }
    if (arg == "--start") {
      options.start = value;
    } else if (arg == "--max-divisor") {
      options.max_divisor = value;
    } else if (arg == "--min-divisor") {
      options.min_divisor = value;
    } else if (arg == "--count") {
      options.count = read_integer(value);
      if (options.count < 1 || options.count > 100) throw UsageError("norvane-cli: --count must be from 1 to 100");
    } else if (arg == "--max-windows") {
      options.max_windows = read_integer(value);
      if (options.max_windows < 1) throw UsageError("norvane-cli: --max-windows must be at least 1");
    } else if (arg == "--threads") {
      options.threads = read_integer(value);
      if (options.threads < 1 || options.threads > 1024) throw UsageError("norvane-cli: --threads must be from 1 to 1024");
    }
  }
  return options;
}

class ConsoleFrontEnd : public SearchFrontEnd {
 public:
  explicit ConsoleFrontEnd(const Options& options)
      : options_(options), show_progress_(isatty(STDERR_FILENO) == 1), started_(now()) {}

  bool failed() const { return failed_; }

  std::string start_text() const override { return options_.start; }
  void set_start_text(const std::string& text) override { options_.start = text; }
  std::string max_divisor_text() const override { return options_.max_divisor; }
  std::string min_divisor_text() const override { return options_.min_divisor; }
  int32_t wanted_count() const override { return options_.count; }
  void set_button_caption(const std::string&) override {}
  std::string time_caption() const override { return time_caption_; }
  void set_time_caption(const std::string& caption) override { time_caption_ = caption; }

  void append_line(const std::string& text) override {
    erase_progress();
    std::string line;
    line.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      line += text[i];
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }

  void process_events() override {}

  void show_error(const std::string& message) override {
    erase_progress();
    std::fprintf(stderr, "%s\n", message.c_str());
    failed_ = true;
  }

  int64_t counter_frequency() const override { return 1000000000; }
  int64_t counter() const override { return now(); }

  std::string decimal_separator() const override {
    const char* point = std::localeconv()->decimal_point;
    return point && *point ? point : ".";
  }

  void show_progress(const SearchProgress& p) override {
    if (!show_progress_) return;
    const int64_t t = now();
    if (t - last_progress_ < 250000000) return;  // a few refreshes a second at most
    last_progress_ = t;
    std::fprintf(stderr, "\r%lld windows, %lld numbers, %lld hits, %d found, %.1f s\033[K",
                 static_cast<long long>(p.windows), static_cast<long long>(p.windows) * SIEVE_WINDOW_SIZE,
                 static_cast<long long>(p.hits), p.found, static_cast<double>(t - started_) / 1e9);
    progress_shown_ = true;
  }

  // Removes the progress line from the terminal, if one is shown.
  void erase_progress() {
    if (!progress_shown_) return;
    std::fputs("\r\033[K", stderr);
    progress_shown_ = false;
  }

 private:
  static int64_t now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  Options options_;
  bool show_progress_;
  bool progress_shown_ = false;
  int64_t started_;
  int64_t last_progress_ = 0;
  std::string time_caption_;
  bool failed_ = false;
};

// Test hook: NORVANE_TEST_WORKER_DELAY_US=N makes every worker wait a random 0..N
// microseconds before each window, so that tests see workers finish out of order.
void install_test_delay() {
  const char* text = std::getenv("NORVANE_TEST_WORKER_DELAY_US");
  if (!text || !*text) return;
  const int max_delay = std::atoi(text);
  if (max_delay <= 0) return;
  window_engine_test_hook = [max_delay](int64_t window) {
    thread_local std::minstd_rand random(static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    (void)window;
    std::this_thread::sleep_for(std::chrono::microseconds(random() % static_cast<uint32_t>(max_delay + 1)));
  };
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "");  // the user's decimal separator for the time text

  std::optional<Options> options;
  try {
    options = parse_options(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\nTry 'norvane-cli --help' for more information.\n", e.what());
    return EXIT_ERROR;
  }
  if (!options) return EXIT_FOUND;

  struct sigaction action{};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);

  install_test_delay();
  ConsoleFrontEnd front_end(*options);
  QuadrupletSearch search(front_end);
  search.set_threads(options->threads);
  search.set_window_limit(options->max_windows);
  active_search = &search;
  search.Button1Click();
  active_search = nullptr;
  front_end.erase_progress();

  if (front_end.failed()) return EXIT_ERROR;
  if (search.progress().found >= options->count) return EXIT_FOUND;
  return interrupt_requested ? EXIT_INTERRUPTED : EXIT_ABORTED;
}
