// What the machine offers the run: the processors it may use.
#pragma once

#include <cstddef>

namespace quillmere::platform {

/// The processors this process may run on (those its affinity mask allows, which a container or
/// a pinned service may narrow), at least 1.
size_t processorCount();

}  // namespace quillmere::platform
