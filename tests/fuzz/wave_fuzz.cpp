// The RIFF WAVE parser takes any bytes: a wave or its own error, never a
// read outside the input; a parsed wave mixes and seeks within its samples.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/Errors.h"
#include "platform/sdl/Mixer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::sdl::Mixer mixer(22050);
  std::shared_ptr<const plat::sdl::WaveData> wave;
  try {
    wave = plat::sdl::ParseWave(data, size, "fuzz.wav");
  } catch (const plat::Exception&) {
    return 0;
  }
  if (wave->channels != 1 && wave->channels != 2) std::abort();
  if (wave->samples.size() % size_t(wave->channels) != 0) std::abort();
  std::vector<int16_t> out(2 * 256);
  const int32_t positions[] = {0, wave->blockAlign, 7, int32_t(size), -1, 1 << 30};
  for (int ch : {0, 63}) {
    mixer.Attach(ch, wave);
    mixer.SetFrequencyRatio(ch, ch == 0 ? 1.0f : 3.7f);
    for (int32_t pos : positions) {
      mixer.SetPosition(ch, pos);
      mixer.Play(ch, pos == 7);
      mixer.Mix(out.data(), 256);
    }
    mixer.Stop(ch);
    mixer.Attach(ch, nullptr);
  }
  return 0;
}
