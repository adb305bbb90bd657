#pragma once
// Figures are ratios of two benchmarks of the same run: a subject and a reference loop
// doing the least work the subject could. The table is printed after all have run.
#include <string>

void AddRatio(const std::string& label, const std::string& subject, const std::string& reference, double target);

// Runs the registered benchmarks (as filtered on the command line) and prints the ratios.
int RunBenchmarksAndReportRatios(int argc, char** argv);
