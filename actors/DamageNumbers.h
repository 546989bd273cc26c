// Small world objects drawn from "system.bmp": the damage number rising from
// a struck character, the closing splash after the ranking (which ends the
// mode) and the wavy time-over banner (which hands over to the score tally).
//
// "Age" is LastUpdate - Born in world time.
#pragma once
#include <cstdint>

#include "engine/World.h"

constexpr const char* kSystemImage = "system.bmp";

// The number shown when a character takes damage: rises 20 px a second and
// fades out; gone after 500 ms. The creator places it and sets Facing and
// Amount.
class TDamager : public TMover {
 public:
  explicit TDamager(TMoverList* list);

  // Moves; Dead once the age exceeds 500 ms.
  void Move() override;
  // Format("%3d", Amount) in 8 x 10 glyphs, blended at the fading level;
  // blanks and the minus sign draw nothing, a fourth digit is not shown.
  void Draw() override;

  int32_t Age() const;

  int32_t Amount = 0;

 protected:
  // Delta x speed x direction on x and z; Pos from FixedPos; LastUpdate.
  void Travel();
};

// The closing picture, fading in at the middle of the play view; after 5 s it
// fades the palette to black and ends the mode.
class TSkelton : public TDamager {
 public:
  explicit TSkelton(TMoverList* list);

  void Update() override;
  void Draw() override;
  // Moves, never dies of age.
  void Move() override;
};

// The time-over banner: a wave runs through it while it settles; after 3 s it
// is gone and the score tally starts with the three values.
class TTimeOver : public TMover {
 public:
  explicit TTimeOver(TMoverList* list);
  // Plays "BUBU.wav" once.
  TTimeOver(TMoverList* list, int32_t score, int32_t timeBonus, int32_t bonus);

  // Moves; once the age exceeds 3,000 ms: Dead and StartScoreTally.
  void Move() override;
  void Draw() override;

  // Hands over to the score tally: creates a TPointManager, starts its tally
  // with (Score, TimeBonus, Bonus) and adds it to the world.
  virtual void StartScoreTally();

  int32_t Age() const;

  int32_t Score = 0;
  int32_t TimeBonus = 0;
  int32_t Bonus = 0;
};
