/*
 * Keeps the installed clock as a plain pointer it does not own; whoever installs a clock must keep
 * it alive.
 */
#include "platform/Platform.h"

namespace plat {
namespace {
IClock* gClock = nullptr;
SystemClock gSystemClock;
}  // namespace

IClock* GlobalClock() { return gClock; }
void SetGlobalClock(IClock* clock) { gClock = clock; }
uint32_t TimeGetTime() { return gClock ? gClock->NowMs() : gSystemClock.NowMs(); }

}  // namespace plat
