// The main form of the fuzz targets that drive its loaders: on the process's
// game folder, with no game modes to start.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "shell/MainForm.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fuzzsupport {

inline std::unique_ptr<TMainForm> MakeForm() {
  worldfx::WorldEnv& env = Env();
  auto f = std::make_unique<TMainForm>(env.hp, env.dir.path(), std::vector<std::string>{});
  f->modeFactory = [](int32_t) -> TGameClass* { return nullptr; };
  return f;
}

}  // namespace fuzzsupport
