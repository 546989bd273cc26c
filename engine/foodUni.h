// Food the player eats for hit points, and the short-lived pop-ups that drift
// and fade: the floating heal number and the debris of a broken trash box.
//
// Food is a physics body that flies out on a bouncing arc, settles and lies
// on the ground. The player's pick-up pass adds its HP to the player and sets
// it to 0; an item freed with HP 0 was eaten, so its BeforeFree registers it
// as used for good on its map, writes the two pick-up lines and
// leaves a heal number. An item freed with HP left (cleared with its map)
// does nothing.
#pragma once
#include <cstdint>
#include <string>

#include "engine/moverexUni.h"

constexpr const char* kObjectsImage = "OBJECTS.BMP";

class TFood : public TMoverEX {
 public:
  // Bounces down to 50 px/s with damping 1.1, falls and walks; "OBJECTS.BMP";
  // SpeedY 50, so placed food settles at its first touch-down.
  explicit TFood(TMoverList* list);

  // Rebounds: DirX := -DirX.
  void HitWall() override;
  // Eaten (HP < 1): registry entry, pick-up lines, heal number.
  void BeforeFree() override;
  // Every touch-down restarts the arc clock; a landing within 3 px/s of
  // 50 px/s stops the item for good.
  void Landed() override;
  // Foot box: the footprint's strip moved by the allowed displacement, its far
  // edges moved twice.
  void SetFootBox(std::array<bool, 3> canMove) override;
  // Footprint: the bottom D - 4 px of the sprite; vertical extent its height.
  void BeforeMove() override;

  int32_t HealAmount = 0;   // hit points shown in the messages and the pop-up
  std::string DisplayName;  // CP932, shown in the pick-up message
  // The map's MapNumber when the item was created, the map it lies on: an
  // item eaten on an exit cell is freed after the exit has loaded the next
  // map, and is still registered under its own.
  int32_t MapNumber = 0;
};

// A can of juice worth 10 or 20 (an even chance, one table draw).
class TDrink : public TFood {
 public:
  explicit TDrink(TMoverList* list);
};

// Meat worth 40.
class TMeat : public TFood {
 public:
  explicit TMeat(TMoverList* list);
};

// A decoration that drifts at a constant speed on x and z and fades out over
// Life ms (blend level cos(pi * age / Life): nothing shows after half the
// life while translucency is on); removed once older than Life.
class TMoveUp : public TMover {
 public:
  explicit TMoveUp(TMoverList* list) : TMover(list) {}

  void Draw() override;
  void Move() override;
  // Effect level at the last update: cos(pi * Min(age, Life) / Life).
  double FadeLevel() const;

  int32_t Life = 0;  // ms from Born until removal
};

// The heal number: Format("%3d") in the digit glyphs of "system.bmp" with the
// label after it, rising 10 px/s; opaque for 2 s, fading out in the third.
class TRecover : public TMoveUp {
 public:
  explicit TRecover(TMoverList* list);
  void Draw() override;
  // 1 up to an age of 2000 ms, then |cos(pi * Min(age - 2000, 1000) / 2000)|.
  double FadeLevel() const;

  int32_t Amount = 0;
};

// One debris piece of a broken trash box: 600 ms at 100 px/s.
class TCrashed : public TMoveUp {
 public:
  explicit TCrashed(TMoverList* list);
  // Code 0..2047: sprite (Code and 1023) div 256 of the four at (144 + 16k, 48);
  // direction Code of 1024 to a turn on the ground plane (0 = +z, 256 = +x).
  void Launch(int32_t code);
};

// Pick-ups the player's pick-up pass knows but nothing in the game creates:
// money (Money is the amount), the attack-up drink (Power is the attack it
// gives), its timer and its floating number.
class TMoney : public TMover {
 public:
  explicit TMoney(TMoverList* list) : TMover(list) {}
};

class TCoin : public TMoney {
 public:
  explicit TCoin(TMoverList* list) : TMoney(list) {}
};

class TMamusi : public TMover {
 public:
  explicit TMamusi(TMoverList* list) : TMover(list) {}
};

class TAPUp : public TMover {
 public:
  explicit TAPUp(TMoverList* list) : TMover(list) {}
};

class TShowAPUp : public TMoveUp {
 public:
  explicit TShowAPUp(TMoverList* list) : TMoveUp(list) {}
};
