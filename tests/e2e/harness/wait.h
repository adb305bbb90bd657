#pragma once
// The end-to-end tests wait only with WaitUntil, their deadlines written as 5000ms.
#include "support/wait.h"

namespace e2e {
using namespace std::chrono_literals;
}  // namespace e2e
