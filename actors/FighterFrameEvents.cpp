// The fighting character's frame events (sounds, dust, sparks, fire balls and
// multi-hits scripted per state) and the objects it adds to the world.
#include <array>

#include "actors/Fighter.h"
#include "actors/DamageNumbers.h"
#include "engine/Effects.h"
#include "engine/Food.h"
#include "platform/Arith.h"

using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapNeg;
using plat::WrapSub;

namespace {

TPos3 Offset(const TPos3& p, int32_t dx, int32_t dy, int32_t dz) {
  return TPos3{WrapAdd(p.X, dx), WrapAdd(p.Y, dy), WrapAdd(p.Z, dz)};
}

// Halves in floating point, so an odd value reaches SafeRound with its fraction: 5 arrives as 2.5,
// where integer division would already have cut it to 2.
int32_t HalfRound(int32_t v) { return SafeRound(static_cast<long double>(double(v) / 2.0)); }

// The jitter of sparks and flames: x first, then depth (which also takes the
// height).
TPos3 Jitter(TMoverList* list, const TPos3& p) {
  const int32_t rx = list->Random(16);
  const int32_t rz = list->Random(8);
  // With p = (100, -20, 50) and draws rx = 3, rz = 5 the result is (95, -20, 31). Subtracting 8
  // and 4 shifts the draws so that they fall on both sides of p.
  return TPos3{WrapSub(WrapAdd(p.X, rx), 8), p.Y, WrapSub(WrapAdd(WrapAdd(p.Z, p.Y), rz), 4)};
}

// A spark or flame of owner at p (jittered), facing -1 and moving with owner, added to owner's list.
void PlaceJittered(const TChara& owner, TEffect* m, const TPos3& p, const std::string& image, uint8_t blendKind,
                   int32_t sheetX, int32_t sheetY) {
  // Jitter draws from owner.List, so the list must exist; both callers return early when it is
  // null.
  m->SetPosition(Jitter(owner.List, p));
  m->Facing = -1;
  m->DirX = owner.DirX;
  m->SetImage(image);
  m->BlendKind = blendKind;
  m->SheetX = sheetX;
  m->SheetY = sheetY;
  m->OwnerID = owner.ID;
  // Added last, with its fields already filled in. The list gets the raw pointer, and nothing in
  // this file deletes it.
  owner.List->AddMover(m);
}

}  // namespace

// ---- Spawners ----

void TChara::SpawnDust() {
  if (List == nullptr) return;
  TSmoke* s = new TSmoke(List);
  // The offset is not multiplied by Facing, so the dust starts 28 to the right of Pos.X whichever
  // way the character looks.
  s->SetPosition(Offset(Pos, 28, 0, 40));
  s->Facing = -1;
  s->DirX = Facing;
  s->OwnerID = ID;
  List->AddMover(s);
}

// The spark is already in the list when it is returned, so a caller may still change it, as
// JetPuff does with its drift and layer. The result is null when there is no list.
TMover* TChara::SpawnHitSpark(const TPos3& p, const std::string& image, uint8_t blendKind, int32_t sheetX,
                              int32_t sheetY) {
  if (List == nullptr) return nullptr;
  THitEffect* e = new THitEffect(List);
  PlaceJittered(*this, e, p, image, blendKind, sheetX, sheetY);
  return e;
}

// Unlike the sparks, this effect is not jittered and faces against the character. It stands 28
// ahead: with Facing -1 and p.X = 200 it is placed at 172.
TMover* TChara::SpawnHitEffect(const TPos3& p, const std::string& image, TPoint sheet) {
  if (List == nullptr) return nullptr;
  THitEffect* e = new THitEffect(List);
  e->SetPosition(TPos3{WrapAdd(p.X, WrapMul(Facing, 28)), p.Y, p.Z});
  e->Facing = WrapNeg(Facing);
  e->DirX = DirX;
  e->SetImage(image);
  e->SheetX = sheet.X;
  e->SheetY = sheet.Y;
  e->OwnerID = ID;
  List->AddMover(e);
  return e;
}

void TChara::SpawnFlames(const std::string& image, uint8_t blendKind, std::span<const TPos3> positions,
                         int32_t sheetX, int32_t sheetY) {
  if (List == nullptr) return;
  for (const TPos3& p : positions) {
    // Each position gets its own TFire and its own pair of random draws, so neighbouring flames do
    // not shift in step.
    PlaceJittered(*this, new TFire(List), p, image, blendKind, sheetX, sheetY);
  }
}

// Copies the shooter's Facing, knock and power at this moment; later changes to the shooter do not
// reach the ball through these fields. ShootFireFan and JetBall adjust the returned ball after it
// has joined the list.
TFireBall* TChara::ShootFireBall(const TPos3& p, const std::string& image, int32_t sheetX, int32_t sheetY) {
  if (List == nullptr) return nullptr;
  TFireBall* b = new TFireBall(List);
  b->SetPosition(p);
  b->Facing = Facing;
  b->DirX = Facing;
  b->SetImage(image);
  b->SheetX = sheetX;
  b->SheetY = sheetY;
  // The sheet cell also selects the hit count. State 14 shoots this cell singly and keeps the 2;
  // the fan of state 37 uses it too but replaces the count with 3.
  if (sheetX == 192 && sheetY == 112) b->HitsLeft = 2;
  b->KnockX = HalfRound(KnockX);
  b->KnockY = KnockY;
  b->KnockZ = HalfRound(KnockZ);
  // The skill factor of the current State is baked in here, because Damaged applies such a factor
  // only when the attacker is a TChara. Power 20 with a factor of 1.5 gives 30.
  b->Power = SafeRound(static_cast<long double>(double(Power) * double(SkillPowerOf(State))));
  b->OwnerID = ID;
  List->AddMover(b);
  return b;
}

void TChara::ShootFireFan(const TPos3& p, const std::string& image, int32_t sheetX, int32_t sheetY) {
  if (List == nullptr) return;
  struct Row {
    int32_t fx, dy, addX, dirZ, speedZ;
  };
  // Only fx is mirrored by Facing. For p = (100, 0, 50) and Facing -1 the first ball starts at
  // (100, -15, 50) and the middle one at (90, 0, 50). The middle ball flies without depth drift
  // and gets the largest extra speed.
  static constexpr std::array<Row, 5> rows = {{
      {0, -15, 30, -1, 10},
      {5, -8, 35, -1, 5},
      {10, 0, 40, 0, 0},
      {5, 8, 35, 1, 5},
      {0, 15, 30, 1, 10},
  }};
  std::array<TFireBall*, 5> balls{};
  for (size_t i = 0; i < rows.size(); ++i)
    balls[i] = ShootFireBall(Offset(p, WrapMul(Facing, rows[i].fx), rows[i].dy, 0), image, sheetX, sheetY);
  const int32_t power = SafeRound(static_cast<long double>(double(Power) * double(SkillPowerOf(State))));
  for (size_t i = 0; i < rows.size(); ++i) {
    TFireBall* b = balls[i];
    if (b == nullptr) continue;
    b->Power = power;
    // Must follow ShootFireBall, which sets 2 for the cell at 192, 112.
    b->HitsLeft = 3;
    b->SheetX = sheetX;
    b->SheetY = sheetY;
    // Added to the speed the ball already has, whereas DirZ and SpeedZ are overwritten.
    b->SpeedX = WrapAdd(b->SpeedX, rows[i].addX);
    b->DirZ = rows[i].dirZ;
    b->SpeedZ = rows[i].speedZ;
  }
}

namespace {

void Drop(TChara& c, TFood* item) {
  // Uses the list without a test; DropDrink and DropMeat check it before they create the item.
  const int32_t rx = c.List->Random(32);
  // With Pos = (100, 0, 60) and a draw of 10 the item starts at (118, 0, 100).
  item->SetPosition(TPos3{WrapAdd(WrapAdd(c.Pos.X, rx), 8), c.Pos.Y, WrapAdd(c.Pos.Z, 40)});
  item->Facing = -1;
  item->DirX = c.DropDirection();
  item->SpeedY = 350;
  item->SpeedX = 64;
  item->OwnerID = c.ID;
  c.List->AddMover(item);
}

}  // namespace

void TChara::DropDrink() {
  if (List != nullptr) Drop(*this, new TDrink(List));
}

void TChara::DropMeat() {
  if (List != nullptr) Drop(*this, new TMeat(List));
}

void TChara::ShowDamage(int32_t amount) {
  if (List == nullptr) return;
  TDamager* d = new TDamager(List);
  d->SetPosition(TPos3{WrapAdd(WrapAdd(Pos.X, Width / 2), 8), Pos.Y, Pos.Z});
  d->Facing = -1;
  // ApplyDamage calls this before Damaged turns the character, so the number moves against the
  // facing held before the hit.
  d->DirX = WrapNeg(Facing);
  d->Amount = amount;
  d->OwnerID = ID;
  List->AddMover(d);
}

// ---- Frame script ----

namespace {

// A ball of the flame jets: 200 px/s forward, drifting up or down the screen
// at random, gone at the end of its strip.
TFireBall* JetBall(TChara& c, const TPos3& p) {
  TFireBall* b = c.ShootFireBall(p, kEffectsImage, 192, 144);
  if (b == nullptr) return nullptr;
  b->SpeedX = 200;
  // Maps a draw of 0 to -1 and a draw of 1 to 1, so the ball never flies without a depth
  // direction.
  const int32_t dz = WrapSub(WrapMul(c.List->Random(2), 2), 1);
  b->DirZ = dz;
  // Balls going up the screen get 20 more: a draw of 7 gives speed 27 upward but 7 downward.
  b->SpeedZ = dz == -1 ? WrapAdd(c.List->Random(30), 20) : c.List->Random(30);
  b->DieAtEnd = true;
  return b;
}

// A puff drifting up the screen behind the character.
void JetPuff(TChara& c) {
  TMover* s = c.SpawnHitSpark(c.Pos, kEffectsImage, 2, 0, 192);
  if (s == nullptr) return;
  s->DirZ = -1;
  s->SpeedZ = 80;
  s->Layer = -50;
}

}  // namespace

// Acts on the current State and Frame. Cases without a frame test run on each call, and state 44
// even flips Facing, so a second call for the same frame would repeat its spawns and undo the
// turn.
void TChara::FrameChanged() {
  if (List == nullptr) return;
  const int32_t f = Frame;
  auto sound = [this](const char* name) { List->PlaySound(name, false); };
  auto pitched = [this](const char* name, float ratio) { List->PlaySoundPitched(name, ratio); };
  switch (State) {
    case stRun:
      if (f == 3 || f == 7) SpawnDust();
      break;
    case stAir:
      // A fall begun by LeftPlatform ends up with acLedgeDrop as its Act and does not pass this
      // test.
      if (f == 0 && Act == acJump) sound("ska3.wav");
      if (f == 9) sound("step_jump.wav");
      break;
    case 6:
    case 12:
      if (f == 2) sound("ska.wav");
      break;
    case 7:
    case 9:
      if (f == 2) sound("ska2.wav");
      break;
    case 8:
      if (f == 3) sound("ska2.wav");
      break;
    case 10:
      if (f == 3) sound("ura0.wav");
      break;
    case 11:
    case 13:
      if (f == 1) sound("ska2.wav");
      break;
    case 14:
      if (f == 2) {
        sound("throw.wav");
        ShootFireBall(Pos, kEffectsImage, 192, 112);
      }
      break;
    case 15:
      if (f == 0) sound("ska3.wav");
      break;
    case 16:
      // Clearing on each call rather than once is what makes this a multi-hit: targets already
      // struck in this state can be struck again.
      ClearHitList();
      break;
    case 17:
      SpawnHitEffect(Pos, kEffectsImage, MakePoint(0, 288));
      break;
    case 23:
      if (f == 2) SpawnHitEffect(Pos, kEffectsImage, MakePoint(0, 240));
      if (f == 3) {
        ShootFireBall(Pos, kEffectsImage, 192, 48);
        sound("ura0.wav");
      }
      break;
    case 24:
    case 27:
      ClearHitList();
      if (f >= 0 && f <= 11) sound("ska2.wav");
      if (f == 14 || f == 17) sound("ura0.wav");
      if (f == 25) sound("ura1.wav");
      break;
    case stThrown:
      if (f == 3) {
        sound("se01.wav");
        sound("se01.wav");
      }
      break;
    case 36:
      if (f == 0) {
        // Three flames in a row: for Pos.X = 100 they are centred on 100, 120 and 80 before the
        // jitter.
        const std::array<TPos3, 3> at = {Pos, Offset(Pos, 20, 0, 0), Offset(Pos, -20, 0, 0)};
        SpawnFlames(kEffectsImage, 4, at, 0, 192);
      }
      if (f == 1) SpawnHitEffect(Pos, kEffectsImage, MakePoint(0, 240));
      if (f == 3) sound("ura0.wav");
      if (f == 4) ShootFireFan(Pos, kEffectsImage, 192, 80);
      break;
    case 37:
      if (f == 2) {
        sound("throw.wav");
        ShootFireFan(Pos, kEffectsImage, 192, 112);
      }
      break;
    case 41:
      pitched("se05.wav", 2.0f);
      SpawnHitEffect(Pos, kEffectsImage, MakePoint(0, 336));
      ClearHitList();
      break;
    case 42:
      // Frames 0 to 14 each send one ball; the mask below picks frames 0, 4, 8 and 12 for the
      // puffs.
      if (f >= 0 && f <= 14) {
        pitched("ska.wav", 3.0f);
        ClearHitList();
        TFireBall* b = JetBall(*this, Offset(Pos, WrapMul(Facing, 24), 0, 0));
        if (b != nullptr) {
          const TRect box = MakeRect(4, 10, 28, 18);
          // Replaces the ball's own attack boxes by one that is 24 wide and 8 high, the same in
          // both entries.
          b->AttackRects = {box, box};
        }
        if ((f & 3) == 0) JetPuff(*this);
      }
      break;
    case 43:
      SpawnHitEffect(Pos, kEffectsImage, MakePoint(0, 336));
      if ((f & 3) == 0) sound("charge.wav");
      break;
    case 44:
      // The turn comes before JetBall because the ball copies Facing when it is shot. Starting
      // from 1, the calls for frames 0, 1 and 2 give -1, 1 and -1.
      Facing = WrapNeg(Facing);
      DirX = WrapNeg(DirX);
      pitched("ska.wav", 3.0f);
      ClearHitList();
      if ((f & 1) == 0) JetBall(*this, Pos);
      if ((f & 3) == 0) JetPuff(*this);
      break;
    case 45:
      // A single turn partway through. DirX is set from the new Facing here instead of being
      // negated, so the two agree afterwards whatever DirX was.
      if (f == 16) {
        Facing = WrapNeg(Facing);
        DirX = Facing;
      }
      pitched("se05.wav", 2.0f);
      SpawnHitEffect(Pos, kEffectsImage, MakePoint(0, 336));
      ClearHitList();
      break;
    case 46:
      ClearHitList();
      // True on frames 3, 7, 11 and so on.
      if ((f & 3) == 3) sound("ska2.wav");
      break;
    case 47:
      if ((f & 1) == 0) SpawnHitEffect(Offset(Pos, 0, 0, 16), kEffectsImage, MakePoint(0, 480));
      break;
    case stBackStep:
      if (f == 0) sound("charge.wav");
      break;
    default:
      break;
  }
}
