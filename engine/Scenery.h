// Scenery structures: the street furniture of a map, placed by the object
// compiler. Every structure is a solid block (Kind 2) for the physics bodies:
// its footprint, the bottom D - 4 px of its sprite on the ground plane, stops
// them, and its top (the sprite's top) carries them. A structure never moves.
//
// Struck structures (vending machine, telephone box, trash box) play their
// hit sound; a vending machine gives a drink one strike in 160, at most five;
// a trash box breaks into eight debris pieces at its eighth strike. Lamps
// draw a pulsing or flickering glow over themselves.
#pragma once
#include <cstdint>
#include <string>

#include "engine/World.h"

// The ground footprint of an object standing still: the bottom D - 4 px of
// the sprite (fixed units); TopY and BottomY its vertical extent.
void SetGroundFootprint(TMover& m);

class TStructure : public TMover {
 public:
  // Still frame, HP 10, neither vulnerable nor solid, hit sound "se01.wav",
  // Kind 2, team 1, Bounce.
  explicit TStructure(TMoverList* list);

  // Footprint, TopY and BottomY from the position and size, then LastUpdate.
  void Move() override;
  // Plays the hit sound; HP is kept.
  void Damaged(TMover* attacker, uint8_t flag) override;

  std::string HitSound;

 protected:
  // Size, image, sheet origin of frame 0; a struck structure is vulnerable and
  // solid with every body rectangle over its whole sprite.
  void Setup(int32_t w, int32_t h, int32_t d, const char* image, int32_t sheetX, int32_t sheetY, bool struck);
};

// Vending machine: one strike in 160 throws out a drink, at most five.
class TJihan : public TStructure {
 public:
  explicit TJihan(TMoverList* list);
  void Damaged(TMover* attacker, uint8_t flag) override;

  int32_t DrinksDropped = 0;
};

class TTeleBox : public TStructure {
 public:
  explicit TTeleBox(TMoverList* list);
};

// Trash box: frames 0..3 show the damage; the eighth strike breaks it.
class TGomiBox1 : public TStructure {
 public:
  explicit TGomiBox1(TMoverList* list);
  void Damaged(TMover* attacker, uint8_t flag) override;
};

class TPost : public TStructure {
 public:
  explicit TPost(TMoverList* list);
};
class TGuardRale1 : public TStructure {
 public:
  explicit TGuardRale1(TMoverList* list);
};
class TGuardRale2 : public TStructure {
 public:
  explicit TGuardRale2(TMoverList* list);
};
class TLeaf1 : public TStructure {
 public:
  explicit TLeaf1(TMoverList* list);
};
class TLeaf2 : public TStructure {
 public:
  explicit TLeaf2(TMoverList* list);
};
class TNamiki : public TStructure {
 public:
  explicit TNamiki(TMoverList* list);
};
// Depth 0: no footprint.
class TNamiki2 : public TStructure {
 public:
  explicit TNamiki2(TMoverList* list);
};
class TBench1 : public TStructure {
 public:
  explicit TBench1(TMoverList* list);
};
class TSign1 : public TStructure {
 public:
  explicit TSign1(TMoverList* list);
};
class TSign2 : public TStructure {
 public:
  explicit TSign2(TMoverList* list);
};
class TDan1 : public TStructure {
 public:
  explicit TDan1(TMoverList* list);
};
class TDan2 : public TStructure {
 public:
  explicit TDan2(TMoverList* list);
};

// Tree: only the trunk, TrunkWidth px wide and centred, blocks.
class TTree : public TStructure {
 public:
  explicit TTree(TMoverList* list);
  void Move() override;

  int32_t TrunkWidth = 24;

 protected:
  // A 128 x 128 x 16 cell of "trees.bmp".
  void SetupTree(int32_t sheetX, int32_t sheetY);
};
class TTree1 : public TTree {
 public:
  explicit TTree1(TMoverList* list);
};
class TTree2 : public TTree {
 public:
  explicit TTree2(TMoverList* list);
};
class TTree3 : public TTree {
 public:
  explicit TTree3(TMoverList* list);
};
class TTree4 : public TTree {
 public:
  explicit TTree4(TMoverList* list);
};
class TTreeMid1 : public TTree {
 public:
  explicit TTreeMid1(TMoverList* list);
};
class TTreeMid2 : public TTree {
 public:
  explicit TTreeMid2(TMoverList* list);
};
class TTreeMid3 : public TTree {
 public:
  explicit TTreeMid3(TMoverList* list);
};

// Glow modes of a lamp.
constexpr uint8_t kGlowPulse = 0;
constexpr uint8_t kGlowFlicker = 1;

// Lamp (depth 0: walked through). The pulse phase is kept in the y
// coordinate, which advances 128 px/s; the lamp is drawn without it.
class TLight : public TStructure {
 public:
  explicit TLight(TMoverList* list);
  // The inherited update, then the glow level of the mode.
  void Update() override;
  // The lamp at (x, z) less the scroll, then the additive glow when GlowOn.
  void Draw() override;

  bool GlowOn = false;
  uint8_t GlowMode = kGlowPulse;  // any other value keeps the level
  int32_t GlowLevel = 0;       // 0..255
  std::string GlowImage;

 protected:
  // "OBJECTS.BMP" from (128, 160) and the glow.
  void SetupLamp(bool glowOn, uint8_t mode);
};
class TLight1 : public TLight {
 public:
  explicit TLight1(TMoverList* list);
};
class TLight2 : public TLight {
 public:
  explicit TLight2(TMoverList* list);
};
class TLight3 : public TLight {
 public:
  explicit TLight3(TMoverList* list);
};
class TLight4 : public TLight {
 public:
  explicit TLight4(TMoverList* list);
};
