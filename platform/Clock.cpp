/*
 * Reads the monotonic clock and sleeps, both in milliseconds, keeping no state.
 */
#include "platform/Clock.h"

#include <sched.h>
#include <time.h>

namespace plat {

uint32_t SystemClock::NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void SystemClock::Sleep(uint32_t ms) {
  if (ms == 0) {
    sched_yield();
    return;
  }
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000L)};
  // nanosleep leaves the unslept time in ts, so an interrupted sleep resumes.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace plat
