// The options file "keycfg.ini" takes any bytes: the launcher reads options
// and key bindings from it, applies them and writes it back, never crashing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/IniFile.h"
#include "shell/MainForm.h"
#include "tests/fuzz/FuzzForm.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  worldfx::WorldEnv& env = Env();
  static std::unique_ptr<TMainForm> form = MakeForm();
  Put(kOptionsFile, data, size);
  form->LoadOptions();
  form->LoadKeyConfig();
  const TMainForm::Controls& c = form->controls();
  if (c.cbGameLevel < 0 || c.cbGameLevel > 4) std::abort();
  form->ApplyOptions();
  form->ApplyKeyAssign();
  form->SaveOptions();
  form->SaveKeyConfig();
  plat::IniFile ini(env.dir / kOptionsFile);
  ini.Text();
  return 0;
}
