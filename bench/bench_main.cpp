/*
 * Registers every benchmark and ratio first, because the run reads both lists.
 */
#include "compose_bench.h"
#include "ratio_report.h"
#include "tool_bench.h"
#include "undo_bench.h"

int main(int argc, char** argv) {
  RegisterComposeBenchmarks();
  RegisterToolBenchmarks();
  RegisterUndoBenchmarks();
  return RunBenchmarksAndReportRatios(argc, argv);
}
