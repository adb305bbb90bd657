/*
 * Runs the registered benchmarks and prints how each subject's time compares with its reference's.
 * AddRatio stores pairs of names, the reporter collects times by name during the run, and the
 * table joins the two afterwards. Ratios must therefore be added before the run starts.
 */
#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace {

struct Ratio {
  std::string label, subject, reference;
  double target;
};

std::vector<Ratio>& Ratios() {
  static std::vector<Ratio> ratios;
  return ratios;
}

// Keeps each benchmark's CPU time per iteration (the median when repeated). CPU time,
// because the machine is shared: waiting for a core is no part of the work.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Plain repetitions overwrite one another until the median arrives; from then on repeated_
      // keeps them from replacing it.
      if (run.run_type == Run::RT_Iteration && !repeated_.count(run.run_name.str()))
        times[run.run_name.str()] = run.GetAdjustedCPUTime();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times[run.run_name.str()] = run.GetAdjustedCPUTime();
        repeated_.insert(run.run_name.str());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;

 private:
  std::set<std::string> repeated_;
};

}  // namespace

void AddRatio(const std::string& label, const std::string& subject, const std::string& reference, double target) {
  Ratios().push_back({label, subject, reference, target});
}

int RunBenchmarksAndReportRatios(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-58s %8s %8s  %s\n", "ratio (subject time / reference time)", "ratio", "target", "");
  int missing = 0;
  for (const Ratio& r : Ratios()) {
    const auto s = reporter.times.find(r.subject), f = reporter.times.find(r.reference);
    // A side that was filtered out has no entry, and a zero reference would divide by zero.
    if (s == reporter.times.end() || f == reporter.times.end() || f->second <= 0) {
      ++missing;
      continue;
    }
    const double ratio = s->second / f->second;
    std::printf("%-58s %8.2f %8.2f  %s\n", r.label.c_str(), ratio, r.target, ratio <= r.target ? "ok" : "OVER");
  }
  benchmark::Shutdown();
  if (missing > 0) std::printf("(%d ratios left out: a benchmark of theirs did not run)\n", missing);
  // A ratio over its target is only printed; the exit code stays 0.
  return 0;
}
