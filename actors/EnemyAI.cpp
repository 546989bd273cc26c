// The ordinary enemy's AI: think, gait, navigation, attack decision,
// reactions, spawn placement and defeat.
#include "actors/EnemyAI.h"

#include <algorithm>
#include <cstdlib>
#include <numbers>

#include "actors/Boss.h"
#include "engine/MessageWindow.h"
#include "engine/Effects.h"
#include "engine/Globals.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"
#include "platform/Files.h"

using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapSub;

using plat::Abs32;

namespace {

// Integer division truncates toward zero, so pixels -15 to 15 all land in cell 0.
TPos3 Div16(const TPos3& p) { return TPos3{p.X / 16, p.Y / 16, p.Z / 16}; }

}  // namespace

// A count outside the listed ranges, negative or above 20, gets 30. Five enemies alive give 10,
// which Think adds to ThinkBase.
int32_t CrowdBonus(int32_t alive) {
  if (alive >= 0 && alive <= 1) return 0;
  if (alive >= 2 && alive <= 3) return 5;
  if (alive >= 4 && alive <= 6) return 10;
  if (alive >= 7 && alive <= 10) return 15;
  if (alive >= 11 && alive <= 20) return 20;
  return 30;
}

// The footprint is refreshed before the first gait is chosen. Target may still be null here, and
// then TargetPoint keeps its zero default.
TZako1::TZako1(TMoverList* list) : TEnemy(list) {
  BeforeMove();
  StartWalk();
  if (Target != nullptr) TargetPoint = Target->Pos;
  NavMode = nmChase;
  PointSet = 1;
}

// ---- Placement ----

bool TZako1::PlaceIsFree() {
  // The tests work from the footprint, so it must be rebuilt after the caller has moved FixedPos.
  // Axis 1, the height, is left out of the verdict: only X and Z must be open on both the map and
  // the platforms.
  BeforeMove();
  std::array<bool, 3> m{};
  std::array<bool, 3> p{};
  CheckMap(m);
  TestPlatforms(p);
  return m[0] && m[2] && p[0] && p[2];
}

void TZako1::PlaceAtSpawnPoint() {
  const TMAP* map = Map();
  TPos3 pos{};
  bool placed = false;
  if (map != nullptr) {
    // Points are stored in cells, and a point with all three values 0 counts as unused.
    const auto& set = PointSet == 2 ? map->Block.BossPoints : map->Block.SpawnPoints;
    // Several used points: the one farthest from the target (in X and Z);
    // ties keep the earlier point. The squares are exact for every point of
    // the 32-bit range (|dx| < 2^36, so dx^2 + dz^2 < 2^73).
    using Square = unsigned __int128;
    Square best = 0;
    for (const TPos3& p : set) {
      if (p.X == 0 && p.Y == 0 && p.Z == 0) continue;
      // Without a target every distance stays 0, and since only a greater one replaces the choice,
      // the first used point wins.
      Square d = 0;
      if (Target != nullptr) {
        const int64_t dx = int64_t(p.X) * 16 - int64_t(Target->Pos.X);
        const int64_t dz = int64_t(p.Z) * 16 - int64_t(Target->Pos.Z);
        const uint64_t ax = uint64_t(dx < 0 ? -dx : dx);
        const uint64_t az = uint64_t(dz < 0 ? -dz : dz);
        d = Square(ax) * ax + Square(az) * az;
      }
      if (!placed || d > best) {
        best = d;
        // Turns a cell into the sprite's top left corner so that the feet of a 56 x 56 cell stand
        // on the point: cell (10, 20) is pixel (160, 320) and gives position (132, 264). The
        // point's own Y is dropped.
        pos = TPos3{WrapSub(WrapMul(p.X, 16), 28), 0, WrapSub(WrapMul(p.Z, 16), 56)};
        placed = true;
      }
    }
  }
  if (!placed && List != nullptr) {
    VX = VY = VZ = 0;
    // A bounded random search, then a scan of the same area, so that a map
    // without a free spot cannot hang the spawn.
    constexpr int32_t kTries = 4096;
    bool found = false;
    for (int32_t i = 0; i < kTries && !found; ++i) {
      const int32_t z = List->Random(400) + 20;
      const int32_t x = List->Random(1000) + 80;
      pos = TPos3{x, 0, z};
      // The free-spot tests need the trial position in FixedPos, which holds thousandths of a
      // pixel.
      FixedPos = TPos3{x * 1000, 0, z * 1000};
      found = PlaceIsFree();
    }
    // Covers the same area in steps of 8 px, 50 rows of 125 spots. If none is free, pos keeps the
    // last spot tried and the enemy is still placed there after the log line.
    for (int32_t z = 20; z < 420 && !found; z += 8)
      for (int32_t x = 80; x < 1080 && !found; x += 8) {
        pos = TPos3{x, 0, z};
        FixedPos = TPos3{x * 1000, 0, z * 1000};
        found = PlaceIsFree();
      }
    if (!found) WriteLog(plat::Cp932("ERR:敵の出現位置が見つかりません"));
  }
  SetPosition(pos);
}

// ---- Think ----

void TZako1::Think() {
  // A dead enemy or one without a target keeps its old gait, TargetTile and LastThink.
  if (HP <= 0 || Target == nullptr) return;
  Aggression = WrapAdd(ThinkBase, CrowdBonus(List != nullptr ? List->EnemiesAlive : 0));
  LastThink = LastUpdate;
  // The distance is measured to TargetPoint, which Navigate may have set to a corner or flank
  // point, not to the target itself.
  ChooseGait(ApproxDistXZ(Foot(), TargetPoint));
  TargetTile = Div16(TargetPoint);
}

// Changes nothing during an attack, a jump or a queued combo, so those are not cut short by a new
// gait.
void TZako1::ChooseGait(int32_t distance) {
  if (InAttack || Jumping || HasCombo() || List == nullptr) return;
  const int32_t r = List->Random(200);
  // Rolls 0 to 5, about 3 in 100, take the other branch, which runs from as near as 65 px and does
  // not stop at the point.
  if (r > 5) {
    if (distance < 200)
      StartWalk();
    else
      StartRun();
    const TPos3 o = Foot();
    // Comes after the gait so that standing replaces it. Both axes must be within 15 px.
    if (Abs32(WrapSub(o.X, TargetPoint.X)) < 16 && Abs32(WrapSub(o.Z, TargetPoint.Z)) < 16) Stand();
  } else {
    if (distance > 64)
      StartRun();
    else
      StartWalk();
  }
}

// ---- Navigation ----

void TZako1::SteerToward(int32_t dx, int32_t dz) {
  // Only the signs of dx and dz matter, so callers may pass pixels or cells. A dx of 0 sets DirX
  // to 1 but keeps Facing, which stops the sprite from flipping when the goal is level with it.
  if (!CanSteer() || Perm.MayTurn == 0) return;
  DirX = dx < 0 ? -1 : 1;
  if (dx < 0)
    Facing = -1;
  else if (dx > 0)
    Facing = 1;
  DirZ = dz < 0 ? -1 : 1;
}

bool TZako1::HasClearLine() {
  const TMAP* map = Map();
  if (map == nullptr) return false;
  const TPos3 o = Foot();
  TPos3 t;
  TargetFoot(t);
  return map->LineClearPx(o.X, o.Z, t.X, t.Z);
}

// Compares two stored cells, not the enemy's own position: it holds once Think has copied the
// chosen corner's cell from TargetPoint into TargetTile.
bool TZako1::AtWaypoint() const { return Waypoint.X == TargetTile.X && Waypoint.Z == TargetTile.Z; }

// Works in cells, with a TPoint's Y holding the map's Z. It sets TargetPoint and NavMode, so
// callers that need the old values must read them first.
void TZako1::Route() {
  const TMAP* map = Map();
  if (map == nullptr) return;
  const TPos3 o = Div16(Foot());
  TPos3 tf;
  TargetFoot(tf);
  const TPos3 t = Div16(tf);
  TPoint e{};
  map->TraceLine(TPoint{o.X, o.Z}, TPoint{t.X, t.Z}, e);
  if (e.X == t.X && e.Y == t.Z) {
    TargetPoint = TPos3{t.X * 16, t.Y * 16, t.Z * 16};
    NavMode = nmChase;
    return;
  }
  RouteObstacle = map->TraceToObstacle(o.X, o.Z, t.X, t.Z);
  NavMode = nmRoute;
  // Fallback goal: the cell where the line ended. It stands when the obstacle has no corner list
  // or no corner qualifies, and Waypoint then keeps its old value.
  TargetPoint = TPos3{e.X * 16, 0, e.Y * 16};
  if (RouteObstacle <= 0) return;
  // Obstacle numbers start at 1, the corner lists at 0.
  const TPointList* corners = map->Corners.GetList(RouteObstacle - 1);
  if (corners == nullptr) return;
  // A far-off reference point gives a large starting limit for the search.
  int32_t best = PointDistance(TPoint{-1000, -1000}, TPoint{o.X, o.Z});
  for (int32_t i = 0; i < corners->PointCount(); ++i) {
    const TPoint c = corners->GetPoint(i);
    // A corner helps only if the same obstacle no longer blocks the way from it to the target, and
    // if the enemy can walk straight to it. Of those, the one nearest the target wins.
    if (map->TraceToObstacle(c.X, c.Y, t.X, t.Z) == RouteObstacle) continue;
    if (!map->LineClear(o.X, o.Z, c.X, c.Y)) continue;
    const int32_t d = PointDistance(c, TPoint{t.X, t.Z});
    if (d < best) {
      // The extra 8 aims at the middle of the cell: corner (12, 7) becomes pixel (200, 120), and
      // dividing by 16 gives the same cell back.
      TargetPoint = TPos3{c.X * 16 + 8, 0, c.Y * 16 + 8};
      Waypoint = TPos3{c.X, 0, c.Y};
      best = d;
    }
  }
}

void TZako1::FlankPoint(bool closeIn) {
  const TMAP* map = Map();
  const TPos3 o = Foot();
  TPos3 p;
  TargetFoot(p);
  SteerToward(WrapSub(p.X, o.X), WrapSub(p.Z, o.Z));
  const int32_t r = List->Random(80);
  // Rolls 1 to 4 out of 80 pick one of the first four spacings; the rest use the fifth.
  int32_t s = (r >= 1 && r <= 4) ? Spacing[size_t(r - 1)] : Spacing[4];
  const int32_t jitter = RuntimeRandom(50);
  int32_t side = 0;
  // With a spacing of 40 and a jitter of 10, flanking gives s 50 and side 82, closing in gives s
  // 12 and side 28.
  if (closeIn) {
    s = WrapAdd(s, jitter) / 4;
    side = WrapAdd(s, 16);
  } else {
    s = WrapAdd(s, jitter);
    side = WrapAdd(s, 32);
  }
  // The parity of ID fixes the side, so enemies with even and odd numbers spread to the left and
  // right of the target.
  p.X = (ID % 2 == 0) ? WrapSub(p.X, side) : WrapAdd(p.X, side);
  p.Z = List->Random(2) == 0 ? WrapAdd(p.Z, s) : WrapSub(p.Z, s);
  p = TPos3{(p.X / 16) * 16, (p.Y / 16) * 16, (p.Z / 16) * 16};
  TPoint e{};
  if (map != nullptr) map->TraceLinePx(o.X, o.Z, p.X, p.Z, e);
  TargetPoint = TPos3{e.X * 16, 0, e.Y * 16};
  TPos3 t;
  TargetFoot(t);
  // A wall right beside the enemy cuts the line to the flank point back to
  // where the enemy already stands, and it would wait there for good beside
  // a target that stands still: it closes in on the target instead.
  if (map != nullptr && !(e == TPoint{PixelToCell(p.X), PixelToCell(p.Z)}) && ReachedTarget()) TargetPoint = t;
  // Too far away or without a clear line, the enemy goes back to chasing. The caller's roll
  // follows and may still replace this mode.
  if (Distance3(o, t) > 100 || !HasClearLine()) NavMode = nmChase;
}

void TZako1::Navigate() {
  if (Target == nullptr || List == nullptr) return;
  const TPos3 o = Foot();
  const long double a = ArcTan2(static_cast<long double>(WrapSub(TargetPoint.Z, o.Z)),
                                static_cast<long double>(WrapSub(TargetPoint.X, o.X)));
  const int32_t h = SafeRound(a * 512.0L / std::numbers::pi_v<long double>);
  // A full turn is 1024 units. Straight up the map gives h = -256, which wraps to 768. The angle
  // uses TargetPoint as the previous pass left it.
  Heading = (h + 1024) & 1023;
  switch (NavMode) {
    case nmChase: {
      TargetFoot(TargetPoint);
      Waypoint = Div16(TargetPoint);
      // Taken before Route, which may replace TargetPoint: steering and the distance test refer to
      // the target itself, not to a detour.
      const int32_t dx = WrapSub(TargetPoint.X, o.X);
      const int32_t dz = WrapSub(TargetPoint.Z, o.Z);
      const int32_t d = Distance3(o, TargetPoint);
      Route();
      SteerToward(dx, dz);
      if (d < 100 && HasClearLine()) NavMode = nmFlank;
      break;
    }
    case nmFlank:
      FlankPoint(false);
      if (List->Random(20) == 0) NavMode = nmCloseIn;
      break;
    case nmCloseIn:
      FlankPoint(true);
      if (List->Random(30) == 0) NavMode = nmFlank;
      break;
    case nmRoute: {
      // Read before Route can choose a new Waypoint. The values are cells, which suffices because
      // SteerToward uses only signs.
      const int32_t dx = WrapSub(Waypoint.X, TargetTile.X);
      const int32_t dz = WrapSub(Waypoint.Z, TargetTile.Z);
      Route();
      if (HasClearLine()) NavMode = nmChase;
      SteerToward(dx, dz);
      if (AtWaypoint()) {
        NavMode = nmChase;
        TargetFoot(TargetPoint);
      }
      break;
    }
    default:
      break;
  }
}

// ---- Attack decision and reactions ----

void TZako1::AttackDecision() {
  if (KO || IsReeling() || Target == nullptr || List == nullptr) return;
  const TPos3 o = Foot();
  TPos3 t;
  TargetFoot(t);
  const int32_t ax = Abs32(WrapSub(o.X, t.X));
  const int32_t ay = Abs32(WrapSub(o.Y, t.Y));
  const int32_t az = Abs32(WrapSub(o.Z, t.Z));
  const int32_t now = LastUpdate;
  if ((WrapSub(now, RecoverTime) < 3000 || WrapSub(now, DizzyStamp) < 3000) && WrapSub(now, RollTime) > 2000) {
    if (List->Random(5) == 0) RollTime = now;
  }
  const int32_t sinceAttack = WrapSub(now, AttackEndTime);
  // Nothing is queued over a running combo or an action still pending. The attack is only stored
  // here, with its delay.
  if (sinceAttack > AttackInterval && InReach() && Combo.Count() == 0 && PendingAction == -1) {
    ActionDelay = AttackDelay;
    // The mask folds 0 to 99 onto 32 entries, so entries 0 to 3 come up four times in 100 and the
    // others three times.
    PendingAction = Repertoire[size_t(List->Random(100) & 31)];
  }
  // Measures how helpless the target is. GuardTime is 0 for every fighter, so the state terms
  // alone count.
  const int32_t m = WrapAdd(WrapAdd(500 * (Target->IsStunned() ? 1 : 0), 500 * (Target->IsDizzyOrDown() ? 1 : 0)),
                            WrapMul(500, Target->GuardTime() / 1000));
  int32_t code = -1;
  // With m at 500 the wait shrinks by 15,000 ms, and a GrabChance of up to 501 is clamped to 1,
  // which makes the throw certain at close range. The clamp also keeps the roll's range above
  // zero.
  if (WrapSub(AttackInterval, WrapMul(30, m)) < sinceAttack && ax < 72 && ay < 64 && az < 64 &&
      List->Random(std::max(WrapSub(GrabChance, m), 1)) == 0)
    code = 90 + List->Random(2);
  // Replaces a throw chosen just above when the helpless target is out of reach.
  if ((Target->IsDizzyOrDown() || Target->IsStunned()) && !InReach()) code = 2;
  if (code != -1) DoAction(code);
}

void TZako1::React() {
  if (Target == nullptr || List == nullptr) return;
  const int32_t fx = Foot().X;
  TPos3 t;
  TargetFoot(t);
  const int32_t ax = Abs32(WrapSub(fx, t.X));
  // Only the X distance counts here. A successful roll ends the reaction, so projectiles are not
  // looked at in the same pass.
  if ((State == stLying || (State == stKnockedDown && TimeSinceKnockDown() > 100)) && ax < 32 &&
      List->Random(EscapeChance) == 0) {
    EscapeDodge(1);
    return;
  }
  // Walks by index and rereads the size, so the loop holds up if a reaction adds objects to the
  // list.
  for (size_t i = 0; i < List->Objects().size(); ++i) {
    const TEffect* e = dynamic_cast<const TEffect*>(List->ObjectAt(i));
    if (e == nullptr || e->Power == 0 || !e->Attacking || e->OwnerID == ID) continue;
    // The roll is drawn only for effects near enough, and each such effect gets its own.
    if (Abs32(WrapSub(fx, e->Pos.X)) < DodgeDistance && List->Random(JumpDodgeChance) == 0) Jump();
  }
}

// ---- Defeat ----

void TZako1::OnKnockedOut() {
  KOAreaNumber = Map() != nullptr ? Map()->Block.AreaNumber : 0;
  RecordDefeat(1);
  DropItem();
  if (List != nullptr && List->MessageBox != nullptr) {
    const int32_t color = List->Pal != nullptr ? List->Pal->GetColor(53) : 0;
    List->MessageBox->AddLinesColored({DisplayName + plat::Cp932("はたおれた")}, color);
  }
  // One knock-out sends the target notices 5, 1 and 3 in that order; without a target the message
  // still appears.
  if (Target != nullptr) Target->Notify(5, SkillTaught);
  if (Target != nullptr) Target->Notify(1, ScorePoints);
  NotifyCleared(false);
}

void TZako1::NotifyCleared(bool flag) {
  if (Target != nullptr) Target->Notify(flag ? 4 : 3, -1);
}

// ---- Spawning ----

TEnemy* SpawnEnemy(TMoverList* world, const TEnemyCollectionItem& item, bool boss, const std::string& itemName) {
  if (world == nullptr) return nullptr;
  TZako1* e = boss ? new TBoss1(world) : new TZako1(world);
  world->AddMover(e);
  // The order matters: the data supplies MaxHP, which is halved below, so 301 becomes 150 of 150.
  e->ApplyData(item.Data);
  e->PlaceAtSpawnPoint();
  const int32_t half = e->MaxHP / 2;
  e->SetHP(half, half);
  e->ItemName = itemName;
  return e;
}

void SpawnFromLines(TMoverList* world, const TEnemyCollection& enemies,
                    const std::function<bool(const std::string&)>& isUsed) {
  if (world == nullptr || world->Map == nullptr) return;
  // The boss flag and limit are read once, while the alive count is tested anew for each line, as
  // every spawn raises it.
  const bool bossLast = world->Map->Block.BossLast;
  const int32_t limit = world->Map->Block.MaxAlive;
  if (world->EnemiesToAppear <= 0) return;
  while (!world->SpawnLines.empty() && world->EnemiesAlive < limit) {
    const TSpawnLine line = ParseSpawnLine(world->SpawnLines.front());
    // The line is removed before it is judged, so a skipped line is not tried again and cannot
    // stall the loop.
    world->SpawnLines.erase(world->SpawnLines.begin());
    if (line.Blank()) continue;
    if (!IsBareFileName(line.Stem)) {
      WriteLog(plat::Cp932("ERR:敵データ") + line.Stem + plat::Cp932("の名前が不正です"));
      continue;
    }
    const std::string file = line.Stem + ".edf";
    if (!plat::FileExists(EnemyDir + file)) continue;
    // The number is what remains after removal: the first of five lines gets 4. Equal names on
    // different lines thus have different keys.
    const std::string key = FormatUsedKey(int32_t(world->SpawnLines.size()), ReadEnemyName(file));
    if (isUsed && isUsed(key)) {
      world->EnemiesToAppear = WrapSub(world->EnemiesToAppear, 1);
      world->EnemiesDefeated = WrapAdd(world->EnemiesDefeated, 1);
      continue;
    }
    // Looked up by the exact name before anything is created: a line whose
    // data is not loaded under that name changes no counter.
    const TEnemyCollectionItem* item = enemies.FindByName(file);
    if (item == nullptr) continue;
    // Decided before SpawnEnemy, because creating the enemy lowers EnemiesToAppear.
    const bool boss = world->EnemiesToAppear == 1 && bossLast;
    SpawnEnemy(world, *item, boss, line.HasItem ? line.ItemName : std::string());
  }
}
