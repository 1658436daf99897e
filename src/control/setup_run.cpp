// Placeholder until the set-up dialogue lands.
#include "control/run_steps.h"

namespace quillmere {

bool runSetup(RunSettings*, RunEnd* end) {
  return endWithFailure(end, "NETLOG\\NETLOG.CFG: the set-up dialogue is not available in this build");
}

}  // namespace quillmere
