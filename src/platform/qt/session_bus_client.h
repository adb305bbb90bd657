#pragma once
// A second start or a desktop shortcut: asks the running Lumiscribe for an action over the
// session bus.
#include <string>

struct RemoteAnswer {
  enum class Outcome { Done, NoBus, NoProgram, Refused };
  Outcome outcome = Outcome::Done;
  std::string message;  // all but Done: what went wrong, ready to print
};

// Waits for the running program's answer, which it gives before the action runs: a quit
// returns while the closing question is open. Makes a QCoreApplication when none exists
// (and removes it again), so no display is needed.
RemoteAnswer AskRunningProgram(const std::string& action);

// Prints what went wrong on stderr; returns the exit status, 0 for Done and 1 otherwise.
int ReportRemoteAnswer(const RemoteAnswer& answer);
