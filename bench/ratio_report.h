#pragma once
// Figures are ratios of two benchmarks of the same run: a subject and a reference loop
// doing the least work the subject could. The table is printed after all have run.
#include <string>

void AddRatio(const std::string& label, const std::string& subject, const std::string& reference, double target);

// Runs every registered benchmark and prints the ratios; returns 1 if one is missing.
int RunBenchmarksAndReportRatios(int argc, char** argv);
