#include "compose_bench.h"
#include "ratio_report.h"
#include "tool_bench.h"

int main(int argc, char** argv) {
  RegisterComposeBenchmarks();
  RegisterToolBenchmarks();
  return RunBenchmarksAndReportRatios(argc, argv);
}
