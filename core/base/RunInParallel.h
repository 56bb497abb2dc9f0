// A few jobs at once, on threads that live only for the call: a command
// still runs to completion inside its handler, and nothing is left running.
//
// One of two fan-outs.  This one gives each thread a stack of a megabyte,
// so that the reader's threads start even under an address-space limit,
// and asks its jobs never to throw.  InParts.h splits a range of indices
// and carries exceptions back, for the assessment and the chart.
#pragma once

#include <functional>
#include <span>

namespace corvan {

// Runs every job and returns when all are done: the first on the calling
// thread, each other one on a thread of its own.  A thread that cannot be
// started (no memory, a process limit) leaves its job to the calling thread,
// so the work is done either way.  A job must not throw.
void RunInParallel(std::span<const std::function<void()>> jobs);

}  // namespace corvan
