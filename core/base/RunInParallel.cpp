#include "RunInParallel.h"

#include <vector>

#include <pthread.h>

namespace corvan {

namespace {

// Jobs here read numbers, not recurse: a small stack keeps each thread to a
// little address space, which matters under an address-space limit.
constexpr size_t kStackSize = size_t{1} << 20;

void* RunJob(void* job) {
  (*static_cast<const std::function<void()>*>(job))();
  return nullptr;
}

}  // namespace

void RunInParallel(std::span<const std::function<void()>> jobs) {
  if (jobs.empty()) return;
  // Room first: once a thread runs, nothing may throw before it is joined.
  std::vector<pthread_t> threads;
  std::vector<const std::function<void()>*> leftOver;
  threads.reserve(jobs.size());
  leftOver.reserve(jobs.size());
  pthread_attr_t attributes;
  const bool initialised = ::pthread_attr_init(&attributes) == 0;
  const bool haveAttributes =
      initialised && ::pthread_attr_setstacksize(&attributes, kStackSize) == 0;
  for (size_t i = 1; i < jobs.size(); ++i) {
    pthread_t thread;
    void* job = const_cast<std::function<void()>*>(&jobs[i]);
    if (haveAttributes && ::pthread_create(&thread, &attributes, RunJob, job) == 0) {
      threads.push_back(thread);
    } else {
      leftOver.push_back(&jobs[i]);
    }
  }
  jobs[0]();
  for (const auto* job : leftOver) (*job)();
  for (pthread_t thread : threads) ::pthread_join(thread, nullptr);
  if (initialised) ::pthread_attr_destroy(&attributes);
}

}  // namespace corvan
