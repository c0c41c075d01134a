// Running a script on the headless platform with the round driver's own set-up, tick and
// drawing, writing one trace line per step.
#pragma once

#include <ostream>

#include "trace_script.h"

namespace quindle::trace {

// Runs the script and writes the whole trace: S, then T n or D per step, then E.
void runScript(const Script& script, std::ostream& out);

}  // namespace quindle::trace
