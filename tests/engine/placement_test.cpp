/*
 * Checks how the placement records of a map file become world objects. A test encodes records into
 * a map file or byte buffer, has a TObjectCompiler compile it, and then reads the world's object
 * list for class, order, name and position. Compiling also depends on state outside the file: the
 * used list and clock of the world, and the map number of CurrentGame, which together decide
 * whether a placement is skipped. Compiling again replaces the structures already there but leaves
 * other objects alone, so the counts in a test depend on what it compiled before.
 */
#include <gtest/gtest.h>

#include <typeindex>
#include <typeinfo>

#include "engine/Food.h"
#include "engine/GameMode.h"
#include "engine/Hazards.h"
#include "engine/PhysicsBody.h"
#include "engine/PlacementCompiler.h"
#include "engine/Scenery.h"
#include "platform/Cp932.h"
#include "tests/engine/WorldFixture.h"

using namespace worldfx;

namespace {

// The compiler is given a bare pointer to the world, so TearDown drops it before the world.
// CurrentGame points at a member of the fixture and has to be cleared before that member dies.
class PlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w = env.MakeWorld();
    compiler = std::make_unique<TObjectCompiler>(w.get(), nullptr);  // no hazards
    CurrentGame = &game;
    // Used keys start with the map number, so entries such as "  5A" apply only while this is 5.
    game.MapNo = 5;
  }
  void TearDown() override {
    compiler.reset();
    w.reset();
    CurrentGame = nullptr;
  }
  std::string WriteMap(const std::string& name, const std::vector<TMapObjectRec>& recs,
                       const std::vector<std::string>& spawn = {}) {
    const std::vector<uint8_t> bytes = EncodeMapFile(TMapBlock{}, recs, spawn);
    env.dir.Write("map/" + name, std::string(bytes.begin(), bytes.end()));
    return MapDir + name;
  }
  // Derived classes count too: CountOf<TStructure>() includes a TPost or a TTeleBox.
  template <class T>
  int32_t CountOf() const {
    int32_t n = 0;
    for (const TMover* m : w->Objects())
      if (dynamic_cast<const T*>(m) != nullptr) ++n;
    return n;
  }

  WorldEnv env;
  Log log;  // outlives the world: probes log into it when freed
  std::unique_ptr<TMoverList> w;
  std::unique_ptr<TObjectCompiler> compiler;
  TGameClass game;
};

TEST_F(PlacementTest, EveryKindMakesItsObjectInRecordOrder) {
  struct Range {
    int32_t from, to;
    std::type_index type;
  };
  // Both ends of a range are included. Kinds without a class of their own, such as 50, 71, 1000
  // and negative ones, become a TJihan; 67 to 70 are left out because they are hazards.
  const Range table[] = {
      {0, 2, typeid(TJihan)},       {3, 4, typeid(TGomiBox1)},    {5, 8, typeid(TPost)},
      {9, 9, typeid(TTree1)},       {10, 10, typeid(TTree2)},     {11, 11, typeid(TTree3)},
      {12, 12, typeid(TTree4)},     {13, 13, typeid(TNamiki)},    {14, 14, typeid(TNamiki2)},
      {15, 16, typeid(TNamiki)},    {17, 18, typeid(TMeat)},      {19, 20, typeid(TDrink)},
      {21, 27, typeid(TPost)},      {28, 28, typeid(TLeaf1)},     {29, 29, typeid(TLeaf2)},
      {30, 31, typeid(TLeaf1)},     {32, 32, typeid(TDan1)},      {33, 33, typeid(TDan2)},
      {34, 40, typeid(TJihan)},     {41, 41, typeid(TSign1)},     {42, 42, typeid(TSign2)},
      {43, 43, typeid(TGuardRale1)}, {44, 44, typeid(TGuardRale2)}, {45, 45, typeid(TTeleBox)},
      {46, 46, typeid(TLight1)},    {47, 47, typeid(TLight2)},    {48, 48, typeid(TLight3)},
      {49, 49, typeid(TLight4)},    {50, 59, typeid(TJihan)},     {60, 60, typeid(TBench1)},
      {61, 63, typeid(TJihan)},     {64, 64, typeid(TTreeMid1)},  {65, 65, typeid(TTreeMid2)},
      {66, 66, typeid(TTreeMid3)},  {71, 71, typeid(TJihan)},     {1000, 1000, typeid(TJihan)},
      {-1, -1, typeid(TJihan)},     {INT32_MIN, INT32_MIN, typeid(TJihan)},
  };
  std::vector<TMapObjectRec> recs;
  std::vector<std::type_index> expected;
  for (const Range& r : table)
    for (int64_t k = r.from; k <= r.to; ++k) {
      // X is the record's index in the file, so each position is unique and a swapped pair would
      // show. Skipped hazards use up indexes as well: kind 71 is compiled object 67 but has X 71.
      recs.push_back({int32_t(k), "k" + std::to_string(k), int32_t(recs.size()), 3, 200});
      expected.push_back(r.type);
      if (k == 66)  // the hazards between, skipped without a factory
        for (int32_t h = 67; h <= 70; ++h) recs.push_back({h, "bomb" + std::to_string(h), 0, 0, 0});
    }
  // Added first, the probe must keep index 0, so compiled objects start at index 1.
  AddProbe(*w, "P", &log);
  compiler->CompileFile(WriteMap("all.map", recs));

  ASSERT_EQ(w->Count(), 1 + int32_t(expected.size()));
  EXPECT_EQ(Probe::TagOf(w->ObjectAt(0)), "P");
  size_t e = 0;
  for (const TMapObjectRec& r : recs) {
    if (IsHazardKind(r.Kind)) continue;
    SCOPED_TRACE(r.Kind);
    const TMover* m = w->ObjectAt(1 + e);
    // typeid compares the exact class; a dynamic_cast would also accept a derived one.
    EXPECT_EQ(std::type_index(typeid(*m)), expected[e]);
    EXPECT_EQ(m->Name, r.Name);
    EXPECT_EQ(m->Pos, (TPos3{r.X, 3, 200}));
    // FixedPos holds thousandths of a Pos unit: X 5 is stored as 5000.
    EXPECT_EQ(m->FixedPos, (TPos3{r.X * 1000, 3000, 200000}));
    ++e;
  }
  const std::string runLog = env.RunLog();
  for (int32_t h = 67; h <= 70; ++h) EXPECT_NE(runLog.find("bomb" + std::to_string(h)), std::string::npos) << h;
}

TEST_F(PlacementTest, HazardKindsGoThroughTheFactory) {
  // Static, so the lambda can reach it without a capture. It outlives a single run of the test and
  // is therefore cleared first.
  static std::vector<int32_t> asked;
  asked.clear();
  compiler = std::make_unique<TObjectCompiler>(w.get(), [](TMoverList* list, int32_t kind) -> TMover* {
    asked.push_back(kind);
    // A null result stands for a hazard the factory cannot make: the record creates nothing, its
    // kind is logged, and compiling goes on with kind 70.
    return kind == 68 ? nullptr : new Probe(list, "B" + std::to_string(kind), nullptr);
  });
  compiler->CompileFile(WriteMap("h.map", {{67, "a", 1, 0, 2}, {68, "b", 0, 0, 0}, {70, "c", 3, 0, 4}}));
  EXPECT_EQ(asked, (std::vector<int32_t>{67, 68, 70}));
  ASSERT_EQ(w->Count(), 2);
  EXPECT_EQ(Probe::TagOf(w->ObjectAt(0)), "B67");
  // The factory knows only list and kind; name and position are filled in from the record by the
  // compiler.
  EXPECT_EQ(w->ObjectAt(0)->Name, "a");
  EXPECT_EQ(w->ObjectAt(1)->Pos, (TPos3{3, 0, 4}));
  EXPECT_NE(env.RunLog().find(plat::Cp932("配置の種類68")), std::string::npos);
}

TEST_F(PlacementTest, HazardKindsMakeTheGamesBombsByDefault) {
  // This local hides the fixture's game member, which is still the one CurrentGame points to.
  TObjectCompiler game(w.get());  // no factory given: CreateHazard, as the player passes
  game.CompileFile(WriteMap("b.map", {{67, "a", 1, 0, 2}, {68, "b", 3, 0, 4}, {69, "c", 5, 0, 6}, {70, "d", 7, 0, 8}}));
  ASSERT_EQ(w->Count(), 4);
  const bool two[] = {false, true, false, false};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TMover* m = w->ObjectAt(i);
    EXPECT_EQ(dynamic_cast<const TBomb1*>(m) != nullptr, !two[i]);
    EXPECT_EQ(dynamic_cast<const TBomb2*>(m) != nullptr, two[i]);
    // The records hold X = 1 + 2i and Z = 2 + 2i, so the third bomb stands at (5, 0, 6).
    EXPECT_EQ(m->Pos, (TPos3{1 + 2 * i, 0, 2 + 2 * i}));
  }
  EXPECT_EQ(env.RunLog().find(plat::Cp932("配置の種類")), std::string::npos);
}

TEST_F(PlacementTest, UsedPlacementsAreSkippedOnTheirMapOnly) {
  const std::string path = WriteMap("u.map", {{19, "A", 0, 0, 0}, {17, "B", 0, 0, 0}, {0, "C", 0, 0, 0}});
  w->Used->AddEntry({"  5A", 0, 0});      // eaten on map 5, for good
  w->Used->AddEntry({"  5B", 10000, 1});  // used for a while at 10 s
  struct Case {
    int32_t mapNo, time;
    bool a, b;
  };
  // B was used at 10000 and stays away for 180000 ms: at 189999 it is still missing, at 190000 it
  // is back. A never returns on map 5. On map 6 the keys would begin with "  6", so neither entry
  // matches.
  for (const Case& c : {Case{5, 189999, false, false}, Case{5, 190000, false, true}, Case{6, 0, true, true}}) {
    SCOPED_TRACE(c.mapNo * 1000000 + c.time);
    // Food from the previous case would survive a compile and spoil the counts, so the world is
    // emptied. The used entries outlast this and serve all three cases.
    w->Clear();
    game.MapNo = c.mapNo;
    w->SetTime(c.time);
    compiler->CompileFile(path);
    EXPECT_EQ(CountOf<TDrink>(), c.a ? 1 : 0);
    EXPECT_EQ(CountOf<TMeat>(), c.b ? 1 : 0);
    EXPECT_EQ(CountOf<TJihan>(), 1);
    EXPECT_EQ(compiler->IsUsed("A"), !c.a);
  }
}

TEST_F(PlacementTest, CompilingReplacesStructuresAndLeavesTheRest) {
  const std::string two = WriteMap("two.map", {{3, "box", 0, 0, 0}, {19, "can", 0, 0, 0}, {45, "tel", 0, 0, 0}});
  AddProbe(*w, "P", &log);
  compiler->CompileFile(two);
  compiler->CompileFile(two);
  EXPECT_EQ(CountOf<TStructure>(), 2);  // one set, not two
  EXPECT_EQ(CountOf<TDrink>(), 2);      // food is not the compiler's to remove
  EXPECT_EQ(Probe::TagOf(w->ObjectAt(0)), "P");

  // A body standing on a structure that goes loses it as its platform.
  TMover* tel = w->Objects().back();
  // Objects are appended in record order, which makes the last record, "tel", the last object.
  ASSERT_NE(dynamic_cast<TTeleBox*>(tel), nullptr);
  auto* body = new TDrink(w.get());
  w->AddMover(body);
  body->Platform = tel;
  compiler->CompileFile(WriteMap("none.map", {}));
  EXPECT_EQ(CountOf<TStructure>(), 0);
  // The two cans from the earlier compiles plus the body added by hand.
  EXPECT_EQ(CountOf<TDrink>(), 3);
  EXPECT_EQ(body->Platform, nullptr);
  EXPECT_EQ(compiler->Records.Count(), 0);

  // A missing file removes the structures too and creates nothing.
  compiler->CompileFile(two);
  // The compile just before puts structures and records back, so the zeros below show that a
  // failed load clears them.
  compiler->CompileFile(MapDir + "missing.map");
  EXPECT_EQ(CountOf<TStructure>(), 0);
  EXPECT_EQ(compiler->Records.Count(), 0);
}

TEST_F(PlacementTest, StreamCompileStopsAtTheSpawnLines) {
  const std::vector<uint8_t> bytes =
      EncodeMapFile(TMapBlock{}, {{5, "p", 1, 0, 2}, {46, "l", 3, 0, 4}}, {"zako1", "boss1"});
  plat::ByteReader stream(bytes);
  // CompileStream reads from the stream's current position, so the caller must first move it to
  // the placement section.
  stream.Seek(kMapPlacementOffset);
  compiler->CompileStream(stream, "s.map");
  EXPECT_EQ(CountOf<TPost>(), 1);
  EXPECT_EQ(CountOf<TLight1>(), 1);
  // The stream is left exactly behind the last record, where the spawn lines can be read on
  // without another seek.
  EXPECT_EQ(ReadSpawnLines(stream), (std::vector<std::string>{"zako1", "boss1"}));

  // A count beyond the records stored keeps the records there are.
  std::vector<uint8_t> cut = EncodeMapFile(TMapBlock{}, {{5, "p", 1, 0, 2}, {46, "l", 3, 0, 4}}, {});
  // The placement section starts with its record count; 7 replaces the true 2.
  plat::PutI32(cut.data() + kMapPlacementOffset, 7);
  plat::ByteReader shortStream(cut);
  shortStream.Seek(kMapPlacementOffset);
  compiler->CompileStream(shortStream, "cut.map");
  // Two and not four, because this compile removed the post and light of the one before.
  EXPECT_EQ(CountOf<TStructure>(), 2);
  EXPECT_EQ(shortStream.Remaining(), 0u);
}

}  // namespace
