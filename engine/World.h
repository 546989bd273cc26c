// The world of a game mode (TMoverList) and the base of every game object
// (TMover).
//
// The world owns the drawing engine, the back-buffer surfaces, the caches,
// the map, the palette manager, the key manager, the message window, the
// used-object registry, the table random and every object added to it. Its
// frame step polls the input, steps the game clock, runs the update,
// collision and removal passes, draws, re-sorts by depth, composes and
// presents.
//
// Rules for objects:
// - An object never frees another: it sets Dead, and the removal pass frees
//   it with TMover::Free (BeforeFree first, then the destructor). When an
//   object is freed, every remaining object's MoverFreed is called with it,
//   so references to it (Owner, Platform, and whatever a subclass holds) are
//   cleared.
// - The list is iterated by index: objects may be appended during any pass,
//   which can move the list's storage.
// - Units: positions in pixels (Pos) and in 1/1000 pixel (FixedPos, the
//   master copy); speeds in pixels per second = fixed units per millisecond;
//   times in game-clock milliseconds (the world's Time).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/KeyManager.h"
#include "engine/Caches.h"
#include "engine/RandomTable.h"
#include "engine/Utilities.h"
#include "engine/StageMap.h"
#include "engine/PaletteManager.h"
#include "gfx/EngineInterface.h"
#include "platform/Sound.h"

class TMoverList;
class TMessageBox;

// Team codes.
enum : int32_t { tmPlayer = 0, tmStructure = 1, tmEnemy = 3, tmEffect = 4, tmBomb = 5 };
// Kind codes.
enum : uint8_t { mkNormal = 1, mkSolid = 2 };

constexpr int32_t kHitListSize = 16;
constexpr int32_t kHitDepthGate = 32;  // px of depth within which attacks connect

class TMover {
 public:
  // The creation steps of the base: defaults, ID := the world's AddCount,
  // hit list free, position (0, 0, 0). Does not add the object to the world
  // (the creator calls AddMover).
  //
  // The base's SetPosition((0, 0, 0)) runs here as TMover::SetPosition: a
  // subclass whose SetPosition override must run at creation calls it in its
  // own constructor.
  explicit TMover(TMoverList* list);
  TMover(const TMover&) = delete;
  TMover& operator=(const TMover&) = delete;

  // BeforeFree, then the destructor. Null is ignored.
  static void Free(TMover* m);

  // ---- Virtual operations, in the order of their slots ----

  // Movement blocked while Bounce is set (CheckMap, the physics body).
  virtual void HitWall() {}
  // Movement blocked by the map or a solid object.
  virtual void Blocked() {}
  // Called first when the object is freed; subclasses free what they own.
  virtual void BeforeFree() {}
  // AfterHit when a hit is pending; screen hit boxes from the relative boxes
  // and the last drawn screen position; Move; Animate.
  virtual void Update();
  // Screen position from FixedPos and the map's scroll; Image drawn into the
  // back buffer when the sprite overlaps the 320 x 192 play view.
  virtual void Draw();
  // LastUpdate := the world's Time (no displacement).
  virtual void Move();
  // Advances the sprite-sheet animation and sets SrcRect.
  virtual void Animate();
  virtual void SetPosition(const TPos3& p);
  // AnimSpeed, FrameCount; the accumulator restarts (Frame is kept).
  virtual void SetAnimation(int32_t speed, int32_t count);
  virtual void FrameChanged() {}
  virtual void AnimationEnded() {}
  // Called on the struck object.
  virtual void Damaged(TMover* attacker, uint8_t flag) {
    (void)attacker;
    (void)flag;
  }
  // Called on the striker before the target's Damaged.
  virtual void HitTarget(TMover* target) { (void)target; }
  // Called by the first Update after a registered hit.
  virtual void AfterHit() {}
  // Game events (answered by the player).
  virtual void Notify(int32_t kind, int32_t value) {
    (void)kind;
    (void)value;
  }
  // The collision rule: this object attacking, the target solid, less than
  // 32 px apart in depth, the attack box overlapping one of the target's body
  // boxes. On a hit: HitTarget(target), then target->Damaged(this, 0).
  virtual bool HitTest(TMover* target);
  // HitTest behind the hit list: a target is struck once per attack.
  virtual bool TryHit(TMover* target);
  // Map check of the next position's foot tile with sliding along walls.
  virtual void CheckMap(std::array<bool, 3>& canMove);

  // Called on every object of the world (and the message window) when the
  // object gone is freed, before its memory is released. Clears Owner and
  // Platform when they point at it; subclasses that hold other references to
  // objects clear them too (calling this base).
  virtual void MoverFreed(TMover* gone);
  // A fighting character (the one kind of object that sets bombs off); the
  // fighter class answers true.
  virtual bool IsFighter() const { return false; }

  // ---- Non-virtual operations ----

  // Fixed y of the floor under the object: the platform's TopY + 8000, or 0.
  int32_t GroundLevel() const;
  // ScreenX, ScreenY from FixedPos and the map's scroll (a numerator of
  // exactly 0 becomes 1).
  void UpdateScreenPosition();
  void SetSize(int32_t w, int32_t h, int32_t d);
  TMAP* Map() const;
  // Any of the three body boxes overlapping any of other's.
  bool BodiesOverlap(const TMover* other) const;
  // Every entry free (-1), HitCount 0, AttackHit false.
  void ClearHitList();

  // Drawing wrappers of the world (nothing is drawn while DrawEnabled is false).
  void DrawImage(TK5GL2DSurface* src, TK5GL2DSurface* dest, int32_t x, int32_t y, const TRect& srcRect,
                 bool transparent, bool mirror, double level, uint8_t effect);
  void DrawImageRotated(TK5GL2DSurface* src, TK5GL2DSurface* dest, int32_t x, int32_t y, const TRect& srcRect,
                        const TPoint& center, double angle, uint8_t flags);
  void FillRect(TK5GL2DSurface* surface, const TRect& r, int32_t color, uint8_t flags);
  void FillRectEffect(TK5GL2DSurface* surface, const TRect& r, int32_t color, double level, uint8_t effect,
                      uint8_t flags);
  void StretchDraw(TK5GL2DSurface* src, TK5GL2DSurface* dest, const TRect& srcRect, const TRect& destRect,
                   uint8_t flags);

  // ---- Fields ----

  int32_t ID = 0;
  TMover* Owner = nullptr;
  TMoverList* List = nullptr;
  bool HitPending = false;
  TPos3 FootTile{};  // x and z set by CheckMap
  int32_t Delta = 0;
  int32_t Money = 0;
  TMover* Platform = nullptr;
  bool Active = true;
  TK5GL2DSurface* Image = nullptr;  // not owned
  int32_t LastUpdate = 0;
  int32_t LastAnimate = 0;
  int32_t AnimSpeed = 0;  // frames per 1024 ms
  int32_t FrameCount = 0;
  int32_t ScreenX = 0, ScreenY = 0;
  int32_t AnimAcc = 0;  // frame = AnimAcc shr 10
  int32_t Frame = 0;
  bool Solid = false;
  bool MapCollision = false;
  int32_t HitCount = 0;
  int32_t TotalHits = 0;
  // IDs struck by the current attack (-1 free). Sixteen entries, grown when
  // one attack strikes more targets.
  std::vector<int32_t> HitList;
  TRect AttackBox{};
  std::array<TRect, 3> BodyBoxes{};
  TRect FootBox{};
  TRect Footprint{};
  int32_t TopY = 0;
  int32_t BottomY = 0;
  bool AttackHit = false;
  int32_t VX = 0, VY = 0, VZ = 0;
  int32_t Team = 0;
  int32_t Exp = 0, Level = 0;
  int32_t SheetX = 0, SheetY = 0;
  std::array<int32_t, 3> WalkSpeed{};
  std::array<int32_t, 3> RunSpeed{};
  int32_t AP = 0, Power = 0, Defence = 0;
  int32_t Width = 32, Height = 32, Depth = 0;
  bool Dead = false;
  bool Shadow = false;
  int32_t Born = 0;
  int32_t HP = 0, MaxHP = 0;
  TPos3 Pos{};
  TPos3 FixedPos{};
  TPos3 PrevPos{};
  TRect SrcRect{};
  int32_t Layer = 0;
  int32_t Facing = -1;  // -1 normal, any other value mirrored
  std::array<TRect, 3> BodyRects{};
  std::array<TRect, 2> AttackRects{};
  bool Attacking = false;
  bool Vulnerable = false;
  int32_t DirX = 0, DirY = 0, DirZ = 0;
  int32_t SpeedX = 0, SpeedY = 0, SpeedZ = 0;
  int32_t OwnerID = 0;
  int32_t KnockX = 0, KnockY = 0, KnockZ = 0;
  int32_t HitAttr = 0;
  int32_t GiveAttr = 0;
  uint8_t Kind = mkNormal;
  bool Bounce = false;
  std::string Name;  // ShortString[32]

 protected:
  // Objects are freed with Free.
  virtual ~TMover();
  // The thousandths clock of fighters and select-screen figures: AnimAcc += Delta * AnimSpeed (0 becomes 1),
  // FrameChanged when the frame moves off Frame, AnimationEnded and a restart past FrameCount. Returns the frame.
  int32_t StepMilliFrame();

 private:
  friend class TMoverList;
};

class TMoverList {
 public:
  // Builds the world: engine (8-bit table effects for depth 8, else 24-bit)
  // with the palette of GraphicsDir + the file-name part of paletteName (and
  // the effect tables when useEffects), caches, surfaces, map, palette
  // manager, message window, registry, key manager; the table seeded with 0.
  // Raises when the map's chip sheet cannot be read.
  TMoverList(const std::string& paletteName, int32_t depth, bool useEffects);
  ~TMoverList();
  TMoverList(const TMoverList&) = delete;
  TMoverList& operator=(const TMoverList&) = delete;

  // Appends m (the world owns it from then on), advances AddCount and returns
  // the index; null is refused (-1).
  int32_t AddMover(TMover* m);
  // Frees every object, front first, until the list is empty (objects that
  // destructors append are freed too).
  void Clear();
  int32_t Count() const { return int32_t(Items.size()); }
  // The objects in update, collision and draw order (owned by the world). The
  // range is the list as it stands: a caller that may add objects while it
  // walks them goes by index (Count, ObjectAt).
  std::span<TMover* const> Objects() const { return Items; }
  // The object at index (null outside the list).
  TMover* ObjectAt(size_t index) const { return index < Items.size() ? Items[index] : nullptr; }
  // Takes the object at index out at once (the next ones move up), tells the
  // others and the message window, then frees it; an index outside the list
  // is ignored.
  void FreeNow(size_t index);

  // One frame; always true.
  bool FrameStep(bool render);
  // Draws everything (pixels only when present), re-sorts by depth, and
  // composes and presents when present.
  void Render(bool present);

  // The steps of the frame.
  void UpdateAll();
  void CollideAll();
  void RemoveDead();
  void DrawAll();
  void SortByDepth();
  void Compose();
  void Present();
  void Scale2x();
  void DrawFPS();

  // Replaces the engine (nullptr is ignored); the image cache and the map
  // draw through the new one. Surfaces made by the old engine stay usable.
  void SetEngine(std::unique_ptr<TK5GL2DEngine> engine, bool useEffects);
  // Engine and palette manager palettes from GraphicsDir + name; a failure is
  // logged and the palettes stay as they were.
  void LoadPalette(const std::string& name);
  TK5GL2DSurface* GetSurface(const std::string& name);
  // nullptr (logged) when the wave cannot be loaded.
  plat::IWave* LoadSound(const std::string& name);
  // A failed playback is logged; the frame goes on.
  void PlaySound(const std::string& name, bool loop);
  void PlaySoundPitched(const std::string& name, float ratio);
  void PlayMusic(const std::string& name);
  void StopMusic();
  void GetMusicName(std::string& name) const;
  void SetVolume(int32_t v);

  int32_t Random(int32_t n) { return DrawRandomTable(RandomTable, RandomIndex, n); }
  void SeedRandom(int32_t seed) { SeedRandomTable(RandomTable, RandomIndex, seed); }

  // Active := false on every object and on the message window.
  void DeactivateAll();
  void SetTime(int32_t t) { Time = t; }
  void SetDelta(int32_t d) { Delta = d; }
  // The map's count of enemies to defeat is 0 or reached.
  bool AreaCleared() const;

  // Drawing wrappers with the world's engine.
  void DrawImage(TK5GL2DSurface* src, TK5GL2DSurface* dest, int32_t x, int32_t y, const TRect& srcRect,
                 bool transparent, bool mirror, double level, uint8_t effect);
  void DrawImageRotated(TK5GL2DSurface* src, TK5GL2DSurface* dest, int32_t x, int32_t y, const TRect& srcRect,
                        const TPoint& center, double angle, uint8_t flags);
  void FillRect(TK5GL2DSurface* surface, const TRect& r, int32_t color, uint8_t flags);
  void FillRectEffect(TK5GL2DSurface* surface, const TRect& r, int32_t color, double level, uint8_t effect,
                      uint8_t flags);
  void StretchDraw(TK5GL2DSurface* src, TK5GL2DSurface* dest, const TRect& srcRect, const TRect& destRect,
                   uint8_t flags);

  std::string PaletteName;
  bool FixedDelta = false;  // the frame step keeps the Delta set from outside
  int32_t AddCount = 0;     // next object ID
  std::unique_ptr<TSurfaceList> Surfaces;
  std::unique_ptr<TSoundList> Sounds;
  std::vector<std::string> SpawnLines;
  std::unique_ptr<TK5GL2DSurface> BackBuffer;      // 320 x 240
  std::unique_ptr<TK5GL2DSurface> ComposeSurface;  // 322 x 242, 1-px border
  std::unique_ptr<TK5GL2DSurface> ScaledSurface;   // Scale*320 x Scale*240
  TMessageBox* MessageBox = nullptr;               // owned, not among the objects
  std::unique_ptr<TMAP> Map;
  std::unique_ptr<TPal> Pal;
  int32_t EnemiesSpawned = 0;
  int32_t EnemiesToAppear = 0;
  int32_t EnemiesAlive = 0;
  int32_t EnemiesDefeated = 0;
  int32_t SpawnLineCount = 0;
  int32_t PlayerCount = 0;
  int32_t Delta = 0;     // ms of this frame, 0..80
  int32_t Time = 0;      // game clock: the sum of every Delta
  int32_t RealTime = 0;  // the sum of the real elapsed ms, at least 1 a frame
  bool PanelLayout = true;
  std::unique_ptr<TKeyManager> Keys;
  std::unique_ptr<TUsedList> Used;
  int32_t RandomIndex = 0;
  TRandomTable RandomTable{};
  bool ForceMessageBox = false;
  bool MessageBoxEnabled = true;
  std::unique_ptr<TK5GL2DEngine> Engine;
  int32_t FramesThisSecond = 0;
  int32_t SecondStart = 0;
  int32_t LastTick = 0;
  int32_t FPS = 0;
  bool ShowMap = true;

 private:
  // The objects in update, collision and draw order (owned).
  std::vector<TMover*> Items;

  // BeforeFree, detach, tell the others, delete.
  void FreeAt(size_t index);
  void TellFreed(TMover* gone);
};
