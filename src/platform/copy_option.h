#pragma once
// Whether this build copies running worlds (`World::copy`): tests and tools
// do; the web game never does, and its module leaves the copying code out.
#ifndef LK_WORLD_COPY
#define LK_WORLD_COPY 1
#endif

namespace lk {

inline constexpr bool kWorldCopy = LK_WORLD_COPY;

} // namespace lk
