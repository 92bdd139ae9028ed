// The coordinator's whole reader of a worker's reports, on any text: lines of
// report bodies read in order on chunk {0, 3} of the run from 1,000,000,000 (the
// first quadruplet above it lies in window 0). Each line is refused with a
// MessageError, or read as a report a worker searching the chunk could have sent,
// checked with GMP: it goes on where the last ended and stays within the chunk,
// each find lies in the window it names and above every earlier find, the counters
// add up, the finished windows' work lies within all the work reported and holds
// their finds, and the report reads back as written.
#include <cstdint>
#include <sstream>
#include <string>

#include "cluster/chunk_reports.h"
#include "fuzz/fuzz_check.h"
#include "mp/mp_number.h"
#include "search/run_origin.h"

namespace {

using Wide = __int128;

bool adds_up(const SearchCounts& c) {
  const Wide tested = c.tested, tests = c.fermat_tests, passes = c.fermat_passes;
  return c.hits_left <= c.hits && c.tested <= c.hits_left && tests >= tested && tests <= 4 * tested &&
         passes <= tests && tests - passes <= tested;
}

bool within(const SearchCounts& a, const SearchCounts& b) {
  return a.hits <= b.hits && a.hits_left <= b.hits_left && a.tested <= b.tested && a.fermat_tests <= b.fermat_tests &&
         a.fermat_passes <= b.fermat_passes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  constexpr int64_t END = 3;
  mp_number origin;
  read_run_origin("1000000000", origin);
  ChunkReports chunk(origin, Chunk{0, END, 1});
  Mpz n, last_n, offset;
  int64_t reported_to = 0, finds = 0, open = 0;  // open: finds in window reported_to, not finished
  SearchCounts finished, work;
  bool done = false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    WorkerReport report;
    try {
      report = chunk.read(line);
    } catch (const MessageError& e) {
      if (std::string(e.what()).empty()) fail("an error without a message for '" + printable(line) + "'");
      return 0;
    } catch (const std::exception& e) {
      fail("not a MessageError: " + std::string(e.what()) + " for '" + printable(line) + "'");
    }
    const std::string where = " in '" + printable(line) + "'";
    if (done) fail("a report read after the chunk's end" + where);
    if (report.from != reported_to || report.to < report.from || report.to > END) fail("windows out of place" + where);
    if (report.done && report.to != END) fail("done before the chunk's end" + where);
    if (!adds_up(report.finished) || !adds_up(report.work)) fail("counters that do not add up" + where);
    for (const FoundQuadruplet& find : report.finds) {
      if (find.window < report.from || find.window > report.to || find.window >= END) fail("a find out of place" + where);
      mpz_set_str(n, find.members[0].member.c_str(), 10);
      mpz_sub_ui(offset, n, 1000000000);
      mpz_sub_ui(offset, offset, static_cast<unsigned long>(find.window) * 1000000);
      if (mpz_cmp_ui(offset.v, 1) < 0 || mpz_cmp_ui(offset.v, 999991) > 0) fail("a find outside its window" + where);
      if (finds > 0 && mpz_cmp(n, last_n) <= 0) fail("finds out of order" + where);
      mpz_set(last_n, n);
      ++finds;
    }
    if (report.to > reported_to) open = 0;
    for (const FoundQuadruplet& find : report.finds) open += find.window == report.to ? 1 : 0;
    work += report.work;
    finished += report.finished;
    if (!within(finished, work) || finished.fermat_passes < 4 * Wide{finds - open})
      fail("finished work beyond the work reported, or short of its finds" + where);
    const WorkerReport again = read_report(report_body(report));
    if (report_body(again) != report_body(report)) fail("read back otherwise" + where);
    reported_to = report.to;
    done = report.done;
  }
  return 0;
}
