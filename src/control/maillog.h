// The run sequence of one statistics run, made in the BBS's main directory: the order of the steps
// and how the run ends. The executable's main() only hands it the command tail.
#pragma once

#include <string>
#include <vector>

#include "control/run_settings.h"
#include "control/run_steps.h"

namespace quillmere {

/// One run from top to bottom on settings whose commandTail is set. True when the run ended
/// normally; false with *end saying how it ends otherwise. Writes nothing to the console.
bool runSequence(RunSettings* settings, RunEnd* end);
/// A whole run for the arguments as typed: the usage or the version when an argument asks for it,
/// otherwise the sequence on the command tail they make, then the console message and its pause,
/// or the failure line. Returns the exit status.
int runMaillog(const std::vector<std::string>& arguments);

}  // namespace quillmere
