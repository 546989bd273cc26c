// Message texts of any bytes: through the CP932 conversions and the message
// window (a talk file loaded and typed, lines queued and drawn) without a
// read outside the text or the window's pictures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/MessageWindow.h"
#include "platform/Cp932.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = Str(data, size);
  plat::Cp932ToUtf8(text);
  plat::Cp932ToUtf32(text);
  if (plat::UpperAscii(text).size() != text.size()) std::abort();
  plat::SameTextAscii(text, plat::UpperAscii(text));
  plat::ExtractFileName(text);
  plat::ExtractFilePath(text);
  plat::Cp932(text);
  for (int32_t i = -1; i <= int32_t(size); ++i) IsLeadByteAt(text, i);

  WorldRun run;
  OpenWorld& world = run.world;
  TMessageBox* box = world.w->MessageBox;
  Put("text/fz.txt", text);
  box->LoadText(TextDir, "fz.txt");
  box->AddTextFile("fz.txt");
  const size_t half = size / 2;
  box->AddLines({text.substr(0, half), std::string()});
  box->AddLinesColored({text.substr(half)}, int32_t(size) * 0x10101);
  for (int i = 0; i < 12; ++i) world.Step(i % 2 ? 80 : 400, i % 3 == 2);
  box->Reset();
  return 0;
}
