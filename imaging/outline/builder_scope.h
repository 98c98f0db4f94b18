// A builder owned by one export call: initialised with the caller's
// callbacks, and released on every way out, an exception from a callback
// included. Finish hands the stream over, after which there is nothing left
// to release.
#pragma once

#include "imaging/outline/cg_outline.h"

namespace glyphar {

class BuilderScope {
public:
    BuilderScope(OutlineAllocFn alloc, OutlineFreeFn release) { builder_.Init(alloc, release); }
    ~BuilderScope() { builder_.Release(); }
    BuilderScope(const BuilderScope&) = delete;
    BuilderScope& operator=(const BuilderScope&) = delete;

    CGOutline& Builder() { return builder_; }

private:
    CGOutline builder_;
};

}  // namespace glyphar
