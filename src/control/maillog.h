// The run sequence of one statistics run, made in the BBS's main directory: the order of the steps
// and how the run ends. The executable's main() only hands it the command tail.
#pragma once

#include <string>

#include "control/run_steps.h"
#include "records/run_settings.h"

namespace quillmere {

/// One run from top to bottom on settings whose commandTail is set. True when the run ended
/// normally; false with *end saying how it ends otherwise. Writes nothing to the console.
bool runSequence(RunSettings* settings, RunEnd* end);
/// A whole run for the command tail as typed: the sequence, then the console message and its
/// pause, or the failure line. Returns the exit status.
int runMaillog(const std::string& rawTail);

}  // namespace quillmere
