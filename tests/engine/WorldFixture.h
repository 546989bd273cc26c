// A headless world in a temporary game folder: the recording display, sound
// and scripted input of the headless platform as the game's components, a
// fake clock, the text renderer that records what it is asked to draw, and a
// probe object that logs the calls the world makes on it.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/MessageWindow.h"
#include "engine/Globals.h"
#include "engine/World.h"
#include "gfx/TableEffectEngine8.h"
#include "platform/Bmp8.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "tests/support/GlobalsReset.h"
#include "tests/support/TempDir.h"

namespace worldfx {

// An 8-bit bitmap of w x h whose pixel (x, y) is pixel(x, y).
inline std::string Bitmap(int32_t w, int32_t h, const std::function<uint8_t(int32_t, int32_t)>& pixel) {
  const int32_t pitch = (w + 3) & ~3;
  std::vector<uint8_t> px(size_t(pitch) * size_t(h), 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) px[size_t(y * pitch + x)] = pixel(x, y);
  std::array<plat::RGBQuad, 256> colors{};
  for (int i = 0; i < 256; ++i) colors[size_t(i)] = plat::RGBQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  plat::Image8 img{px.data(), w, h, pitch, colors.data()};
  std::vector<uint8_t> bmp = plat::EncodeBmp8(img);
  return std::string(bmp.begin(), bmp.end());
}

// Digit glyphs of "system.bmp": digit d's cell (d * 8, 30, 8 x 10) is filled
// with colour 100 + d; the rest is the colour key 0.
inline uint8_t SystemGlyphPixel(int32_t x, int32_t y) {
  return (y >= 30 && y < 40 && x < 80) ? uint8_t(100 + x / 8) : 0;
}

// Owns the game folder and the headless components, installed as the
// game's globals for the lifetime of the environment.
class WorldEnv {
 public:
  WorldEnv() {
    ResetGlobals();
    SetFolders(dir.path());
    dir.Write("graphics/MAP_CHIP01.bmp", Bitmap(16, 16, [](int32_t, int32_t) { return uint8_t(0); }));
    dir.Write("graphics/system.bmp", Bitmap(80, 40, SystemGlyphPixel));
    GameDD = hp.display.get();
    GameDS = hp.sound.get();
    GameDI = hp.input.get();
    plat::SetGlobalClock(hp.clock.get());
    k5::SetTextRenderer(hp.text.get());
    GameSpeed = 10;
    Scale = 1;
    ShowFPS = false;
    DrawEnabled = true;
    RandSeed = 0;
  }
  ~WorldEnv() {
    plat::SetGlobalClock(nullptr);
    k5::SetTextRenderer(nullptr);
    ResetGlobals();
    DrawEnabled = true;
  }
  WorldEnv(const WorldEnv&) = delete;
  WorldEnv& operator=(const WorldEnv&) = delete;

  std::unique_ptr<TMoverList> MakeWorld() { return std::make_unique<TMoverList>("SP05.bmp", 8, false); }
  plat::headless::FakeClock& Clock() { return *hp.fakeClock; }
  plat::headless::RecordingDisplay& Display() { return *hp.recordingDisplay; }
  plat::headless::NullTextRenderer& Text() { return *hp.nullText; }
  std::string RunLog() const { return dir.Read(kRunLog); }

  testing_support::TempDir dir;
  plat::headless::HeadlessPlatform hp;
};

using Log = std::vector<std::string>;

// Logs "U:tag" (Update), "D:tag" (Draw), "F:tag" (BeforeFree), "T:a>b"
// (TryHit), "H:a>b" (HitTarget), "Dm:b<a" (Damaged) and the animation and
// map hooks into a shared log; optional actions run inside the calls. A
// probe counts as a fighter (IsFighter) when Fighter is set.
class Probe : public TMover {
 public:
  Probe(TMoverList* world, std::string tag, Log* log) : TMover(world), Tag(std::move(tag)), Out(log) {}

  static std::string TagOf(const TMover* m) {
    const Probe* p = dynamic_cast<const Probe*>(m);
    return p != nullptr ? p->Tag : "?";
  }

  void Update() override {
    Say("U:" + Tag);
    if (OnUpdate) OnUpdate(*this);
    TMover::Update();
  }
  void Draw() override {
    Say("D:" + Tag);
    TMover::Draw();
    if (OnDraw) OnDraw(*this);
  }
  void BeforeFree() override {
    Say("F:" + Tag);
    if (OnBeforeFree) OnBeforeFree(*this);
  }
  bool TryHit(TMover* target) override {
    Say("T:" + Tag + ">" + TagOf(target));
    return TMover::TryHit(target);
  }
  void HitTarget(TMover* target) override {
    Say("H:" + Tag + ">" + TagOf(target));
    if (OnHitTarget) OnHitTarget(*this, target);
  }
  void Damaged(TMover* attacker, uint8_t) override { Say("Dm:" + Tag + "<" + TagOf(attacker)); }
  void AfterHit() override { Say("AH:" + Tag); }
  void FrameChanged() override { Say("FC:" + Tag + std::to_string(Frame)); }
  void AnimationEnded() override { Say("AE:" + Tag); }
  void Blocked() override { Say("B:" + Tag); }
  void HitWall() override { Say("W:" + Tag); }
  bool IsFighter() const override { return Fighter; }

  std::string Tag;
  bool Fighter = false;
  Log* Out;
  std::function<void(Probe&)> OnUpdate, OnDraw, OnBeforeFree;
  std::function<void(Probe&, TMover*)> OnHitTarget;

 private:
  void Say(const std::string& s) {
    if (Out != nullptr) Out->push_back(s);
  }
};

// A probe added to the world.
inline Probe* AddProbe(TMoverList& world, const std::string& tag, Log* log) {
  Probe* p = new Probe(&world, tag, log);
  world.AddMover(p);
  return p;
}

// A probe that can strike and be struck: solid, vulnerable, HP 1, a body box
// and an attack box over its whole 32 x 32 sprite.
inline Probe* AddFighter(TMoverList& world, const std::string& tag, Log* log, bool attacking) {
  Probe* p = AddProbe(world, tag, log);
  p->Solid = true;
  p->Vulnerable = true;
  p->HP = 1;
  p->Attacking = attacking;
  p->BodyRects[0] = MakeRect(0, 0, 32, 32);
  p->AttackRects[0] = p->AttackRects[1] = MakeRect(0, 0, 32, 32);
  return p;
}

// The tags of the world's objects in list order.
inline std::string Order(const TMoverList& world) {
  std::string s;
  for (const TMover* m : world.Objects()) s += Probe::TagOf(m);
  return s;
}

// Entries of the log that start with prefix, in order, joined by blanks.
inline std::string Only(const Log& log, const std::string& prefix) {
  std::string s;
  for (const std::string& e : log)
    if (e.rfind(prefix, 0) == 0) s += (s.empty() ? "" : " ") + e;
  return s;
}

inline std::string Joined(const Log& log) {
  std::string s;
  for (const std::string& e : log) s += (s.empty() ? "" : " ") + e;
  return s;
}

// A new T(&world, args...) at pos, added to world.
template <class T, class... Args>
T* Spawn(TMoverList& world, const TPos3& pos, Args&&... args) {
  T* m = new T(&world, std::forward<Args>(args)...);
  m->SetPosition(pos);
  world.AddMover(m);
  return m;
}

// The objects of world that are a T, in list order.
template <class T>
std::vector<T*> AllOf(const TMoverList& world) {
  std::vector<T*> out;
  for (TMover* m : world.Objects())
    if (T* t = dynamic_cast<T*>(m)) out.push_back(t);
  return out;
}

// The 8-bit engine with its image draws written down (nothing is drawn).
class DrawLog : public TK5GL2D8BitsTableEffectEngine {
 public:
  struct Call {
    TK5GL2DSurface* src;
    TK5GL2DSurface* dest;
    int32_t x, y;
    TK5XYWHRect r;
    uint8_t flags;
    double level;
  };
  void Draw(TK5GL2DSurface* dest, int32_t x, int32_t y, TK5GL2DSurface* src, const TK5XYWHRect& r,
            uint8_t flags) override {
    calls.push_back({src, dest, x, y, r, flags, src->GetLevel()});
  }
  std::vector<Call> From(TK5GL2DSurface* src) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.src == src) out.push_back(c);
    return out;
  }
  std::vector<Call> calls;
};

// A DrawLog as world's engine, also used by its surface cache and map.
inline DrawLog* InstallDrawLog(TMoverList& world) {
  auto engine = std::make_unique<DrawLog>();
  DrawLog* log = engine.get();
  world.SetEngine(std::move(engine), false);
  world.Surfaces->Engine = log;
  world.Map->Engine = log;
  return log;
}

// With alpha and sound on, a world of env drawing into a DrawLog (set in
// log), stepped by a fixed 16 ms.
inline std::unique_ptr<TMoverList> MakeDrawLogWorld(WorldEnv& env, DrawLog*& log) {
  AlphaOpt = true;
  SoundOpt = true;
  std::unique_ptr<TMoverList> world = env.MakeWorld();
  log = InstallDrawLog(*world);
  world->FixedDelta = true;
  world->SetDelta(16);
  return world;
}

// Frame steps until m leaves world (at most limit; -1 when it stays).
inline int32_t FramesToLive(TMoverList& world, const TMover* m, int32_t limit) {
  for (int32_t n = 1; n <= limit; ++n) {
    world.FrameStep(false);
    if (std::find(world.Objects().begin(), world.Objects().end(), m) == world.Objects().end()) return n;
  }
  return -1;
}

}  // namespace worldfx
