// Work spread over the cores by threads that live only inside one call:
// nothing runs once the call has returned.
//
// One of two fan-outs.  This one splits a range of indices and carries what
// a part throws back to the caller, which the assessment and the chart
// need; its threads have the system's default stacks.  RunInParallel.h runs
// a list of jobs that never throw on threads with small stacks, which the
// reader needs so that its threads start under an address-space limit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace corvan {

// How many threads a task of n items should use: one per core, up to 8, but
// none that would get fewer than minPerThread items, since starting a
// thread costs about as much as a few tens of thousands of simple steps.
inline size_t ThreadsFor(size_t n, size_t minPerThread) {
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::max<size_t>(1, std::min({cores, size_t{8}, n / minPerThread}));
}

// Where part p of the `parts` parts of [0, n) that InParts makes begins (p
// = parts: n): the first n % parts parts have one index more than the rest.
inline size_t PartBegin(size_t n, size_t parts, size_t p) {
  return n / parts * p + std::min(p, n % parts);
}

// Calls work(part, begin, end) for `parts` consecutive parts of [0, n) that
// together cover it once, each on a thread of its own; the calling thread
// takes part 0.  Where a thread cannot be started the calling thread does
// that part too after its own, so the work is done whatever the system
// allows.  An exception from a part is thrown here once every part has
// ended.
template <class Work>
void InParts(size_t n, size_t parts, const Work& work) {
  const auto bound = [n, parts](size_t p) { return PartBegin(n, parts, p); };
  std::vector<std::exception_ptr> failures(parts);
  const auto run = [&](size_t p) {
    try {
      work(p, bound(p), bound(p + 1));
    } catch (...) {
      failures[p] = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  size_t started = 1;
  try {
    helpers.reserve(parts - 1);
    for (; started < parts; ++started) helpers.emplace_back(run, started);
  } catch (const std::exception&) {
    // Fewer threads than parts: the rest run here.
  }
  run(0);
  for (size_t p = started; p < parts; ++p) run(p);
  for (std::thread& t : helpers) t.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace corvan
