// A map's placement block takes any bytes: the records are compiled into
// objects (structures, food, hazards, vending machines) that then update and
// draw, and the spawn lines after them are read, never crashing.
#include <cstddef>
#include <cstdint>

#include "engine/PlacementCompiler.h"
#include "platform/Bytes.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WorldRun run;
  OpenWorld& world = run.world;
  std::vector<uint8_t> bytes(data, data + size);
  plat::ByteReader stream(bytes);
  TObjectCompiler compiler(world.w.get());
  try {
    compiler.CompileStream(stream, "fz.map");
  } catch (const plat::Exception&) {
  }
  for (int32_t i = 0; i < compiler.Records.Count(); ++i) compiler.Records.Record(i);
  try {
    for (const std::string& line : ReadSpawnLines(stream)) ParseSpawnLine(line);
  } catch (const plat::Exception&) {
  }
  for (int i = 0; i < 10; ++i) world.Step(40, i % 3 == 0);
  compiler.RemoveStructures();
  world.Step(20, true);
  return 0;
}
