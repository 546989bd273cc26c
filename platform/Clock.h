// Millisecond clock (the multimedia timer's stand-in).
#pragma once
#include <cstdint>

namespace plat {

class IClock {
 public:
  virtual ~IClock() = default;
  // Milliseconds since an arbitrary start; wraps at 2^32.
  virtual uint32_t NowMs() = 0;
  // Gives up the rest of the time slice (Sleep(0)) or sleeps ms milliseconds.
  virtual void Sleep(uint32_t ms) = 0;
};

// Real monotonic clock.
class SystemClock : public IClock {
 public:
  uint32_t NowMs() override;
  void Sleep(uint32_t ms) override;
};

}  // namespace plat
