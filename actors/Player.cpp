// The player character: construction, the frame update, the controls and the
// command dispatch.
#include "actors/Enemy.h"
#include "actors/Player.h"

#include <algorithm>

#include "actors/ScoreTally.h"
#include "actors/StatusPanel.h"
#include "engine/Food.h"
#include "engine/MessageWindow.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"

using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapSub;

// In this and the following tables the index is the character row that SetupCharacter stores; a
// new character needs an entry in each of them.
const std::array<int32_t, kCharRows> CharMaxHP = {150, 140, 170, 130, 100};
const std::array<int32_t, kCharRows> CharAttack = {15, 16, 20, 14, 20};
const std::array<int32_t, kCharRows> CharDefence = {9, 9, 9, 10, 15};
// Entry 0 is the speed across and entry 2 the speed in depth, as LeftPlatform uses them.
const std::array<std::array<int32_t, 3>, kCharRows> CharWalkSpeed = {
    {{96, 200, 48}, {80, 180, 40}, {64, 150, 32}, {120, 220, 60}, {0, 0, 0}}};
const std::array<std::array<int32_t, 3>, kCharRows> CharRunSpeed = {
    {{240, 300, 120}, {220, 280, 110}, {200, 250, 100}, {300, 350, 150}, {0, 0, 0}}};
// Time per gauge point, so a smaller number makes costs cheaper: 20 points move GaugeBase by 1600
// in row 3 and by 2400 in row 2.
const std::array<int32_t, kCharRows> CharGaugeRate = {100, 90, 120, 80, 100};

namespace {

// Rows outside the table read row 0.
int32_t CharRow(int32_t row) { return row >= 0 && row < kCharRows ? row : 0; }

// Poses of the dispatch table.
constexpr int32_t Id0[] = {60, 63, 63, 140, 59, 60, 60, 15};
// Some lists serve two commands: this one is used by 1 and 34, Id2 by 2 and 14, Id17 by 17 and 25,
// and Id0 by 0 and 10. An edit changes both moves.
constexpr int32_t Id1[] = {37, 57, 56, 58, 27, 24, 24, 24, 10};
constexpr int32_t Id2[] = {24, 56, 27, 24, 15};
constexpr int32_t Id3[] = {24, 37, 38, 39, 38, 39, 37, 37, 37, 37, 12};
constexpr int32_t Id4[] = {27, 27, 27, 27, 24, 10};
constexpr int32_t Id5[] = {61, 65, 65, 65, 65, 10};
constexpr int32_t Id6[] = {40, 42, 44, 46, 40, 42, 44, 46, 47, 60, 60, 12};
constexpr int32_t Id9[] = {128, 129, 130, 131, 131, 131, 131, 131, 131, 131, 131, 20};
constexpr int32_t Id11[] = {69, 69, 68, 69, 69, 68, 15};
constexpr int32_t Id12[] = {10, 11, 18, 70, 70, 70, 70, 70, 10};
constexpr int32_t Id13[] = {56, 27, 24, 15};
constexpr int32_t Id15Ground[] = {78, 78, 77, 77, 10};
constexpr int32_t Id15Air[] = {79, 80, 81, 81, 81, 12};
constexpr int32_t Id16[] = {44, 46, 46, 47, 18};
constexpr int32_t Id17[] = {52, 54, 55, 55, 53, 18};
constexpr int32_t Id20[] = {34, 36, 36, 35, 16};
constexpr int32_t Id21[] = {24, 28, 28, 27, 24, 15};
constexpr int32_t Id22[] = {29, 32, 32, 31, 33, 15};
constexpr int32_t Id23[] = {59, 59, 61, 62, 62, 62, 63, 63, 59, 60, 15};
constexpr int32_t Id26[] = {59, 60, 61, 62, 63, 63, 63, 59, 59, 12};
constexpr int32_t Id27[] = {59, 59, 60, 61, 62, 63, 63, 59, 10};
constexpr int32_t Id32[] = {40, 42, 42, 43, 18};
constexpr int32_t Id33[] = {24, 26, 26, 25, 16};
// Runs through 112 to 119 four times. FrameChanged turns the character at frame 16 of this state,
// which is where the third run begins.
constexpr int32_t Id36[] = {112, 113, 114, 115, 116, 117, 118, 119, 112, 113, 114, 115, 116, 117, 118, 119,
                            112, 113, 114, 115, 116, 117, 118, 119, 112, 113, 114, 115, 116, 117, 118, 119, 15};
constexpr int32_t Id204[] = {76, 74, 75, 75, 75, 75, 75, 10};
constexpr int32_t Id205[] = {97, 94, 95, 96, 95, 94, 93, 12};

// Special-move commands: learned skill, command id, steps (button, direction), limit.
struct TSpecialRow {
  // Index into Learned; RegisterSpecials leaves the row out until that entry is true.
  int32_t Skill;
  // The number DoCommand switches on once the input is recognised.
  int32_t Id;
  // Attached to the last step only; the earlier steps are given 0.
  int32_t Limit;
  std::vector<std::pair<uint8_t, uint8_t>> Steps;
};

const std::vector<TSpecialRow>& SpecialRows() {
  constexpr uint8_t o = bcNone, P = bcPunch, K = bcKick;
  constexpr uint8_t D = dcDown, DR = dcDownRight, DL = dcDownLeft, R = dcRight, L = dcLeft, A = dcAny, U = dcUp,
                    UL = dcUpLeft, UR = dcUpRight;
  // Each motion is listed once toward the right and once toward the left. The first two moves also
  // come with an extra step of no button and any direction before the final press, so letting go
  // of the stick first still counts. Command 36 leads to state 45, 27 to state 36 and 1 to state
  // 14.
  static const std::vector<TSpecialRow> rows = {
      {41, 36, 1500, {{o, D}, {o, DR}, {o, R}, {o, A}, {o, D}, {o, DR}, {o, R}, {K, A}}},
      {41, 36, 1500, {{o, D}, {o, DL}, {o, L}, {o, A}, {o, D}, {o, DL}, {o, L}, {K, A}}},
      {41, 36, 1500, {{o, D}, {o, DR}, {o, R}, {o, A}, {o, D}, {o, DR}, {o, R}, {o, A}, {K, A}}},
      {41, 36, 1500, {{o, D}, {o, DL}, {o, L}, {o, A}, {o, D}, {o, DL}, {o, L}, {o, A}, {K, A}}},
      {36, 27, 1500, {{o, D}, {o, DR}, {o, R}, {o, A}, {o, D}, {o, DR}, {o, R}, {P, A}}},
      {36, 27, 1500, {{o, D}, {o, DL}, {o, L}, {o, A}, {o, D}, {o, DL}, {o, L}, {P, A}}},
      {36, 27, 1500, {{o, D}, {o, DR}, {o, R}, {o, A}, {o, D}, {o, DR}, {o, R}, {o, A}, {P, A}}},
      {36, 27, 1500, {{o, D}, {o, DL}, {o, L}, {o, A}, {o, D}, {o, DL}, {o, L}, {o, A}, {P, A}}},
      {51, 1, 1000, {{o, D}, {o, DL}, {o, L}, {o, UL}, {o, U}, {K, U}}},
      {51, 1, 1000, {{o, D}, {o, DR}, {o, R}, {o, UR}, {o, U}, {K, U}}},
  };
  return rows;
}

}  // namespace

// ---- Construction ----

TCustomPlayer::TCustomPlayer(TMoverList* list) : TChara(list) {
  TimeLeft = kStageTime;
  TimeOverFlag = false;
  if (list != nullptr) {
    list->PlayerCount = WrapAdd(list->PlayerCount, 1);
    // Taken after the increment, so the first player of a list whose count was 0 gets number 1,
    // the one UpdateCamera follows.
    PlayerNo = list->PlayerCount;
  }
  SaveRecord.SavedMap.clear();
  Keys = std::make_unique<TKeyManager>(GameDI);
  Compiler = std::make_unique<TObjectCompiler>(list, CreateHazard);  // the map's bombs and fire traps
  Name = plat::Cp932("プレーヤー");
  SetupCharacter(SelectedChara);
  Kills = 0;
  Score = 0;
  PlayTime = 0;
  Team = tmPlayer;
  // Nothing is learned at the start, so RegisterSpecials adds no command until entries are set.
  Learned.fill(false);
  for (auto& row : SaveRecord.Progress) row.fill(false);
  if (list != nullptr) {
    // The list holds these four objects and the player keeps only raw pointers to them, which
    // MoverFreed clears when one goes away. Code that uses them must therefore allow for null.
    Info = new TInfoClass(list);
    list->AddMover(Info);
    Info->Player = this;
    NextArrow = new TNext(list);
    NextArrow->Visible = true;
    list->AddMover(NextArrow);
    ClearTimer = new TClearTimer(list);
    list->AddMover(ClearTimer);
    RankingOverlay = new TRankingView2(list);
    list->AddMover(RankingOverlay);
  }
  // Starts with a full gauge by dating its base back: a maximum of 100 at a rate of 90 puts it
  // 9000 before LastAnimate. It needs the GaugeRate set by SetupCharacter above.
  GaugeBase = WrapSub(LastAnimate, WrapMul(GaugeMax, GaugeRate));
}

void TCustomPlayer::SetupCharacter(int32_t row) {
  // CharRow turns an invalid row into 0, so the table reads below stay in range.
  const int32_t r = CharRow(row);
  CharacterRow = r;
  FaceRow = CharGraphic[size_t(r)];
  AP = CharAttack[size_t(r)];
  Defence = CharDefence[size_t(r)];
  SetHP(CharMaxHP[size_t(r)], CharMaxHP[size_t(r)]);
  WalkSpeed = CharWalkSpeed[size_t(r)];
  RunSpeed = CharRunSpeed[size_t(r)];
  GaugeRate = CharGaugeRate[size_t(r)];
  // Must follow the assignment of FaceRow, which decides the sheets.
  SetSheets();
}

void TCustomPlayer::SetSheets() {
  switch (FaceRow) {
    case 0:
      BodySheet = "SP09.BMP";
      SecondSheet = "SP10.BMP";
      break;
    case 4:
      BodySheet = "SP07.BMP";
      SecondSheet = "SP08.BMP";
      break;
    case 9:
      BodySheet = "SP05.BMP";
      SecondSheet = "SP06.BMP";
      break;
    default:
      BodySheet = "SP03.BMP";
      SecondSheet = "SP04.BMP";
      break;
  }
  FaceSheet = "FACE_S.BMP";
}

void TCustomPlayer::BeforeFree() {
  // Info points back at the player, so the link is cut before the player goes away.
  if (Info != nullptr) Info->Player = nullptr;
  Info = nullptr;
  // Only a player freed with no HP left counts as dead; freeing a living one leaves PlayerCount
  // unchanged.
  if (HP < 1) {
    OnDeath();
    if (List != nullptr) List->PlayerCount = WrapSub(List->PlayerCount, 1);
    WriteLog(plat::Cp932("プレーヤーがやられた"));
  }
  TChara::BeforeFree();
}

void TCustomPlayer::MoverFreed(TMover* gone) {
  if (gone == Info) Info = nullptr;
  if (gone == NextArrow) NextArrow = nullptr;
  if (gone == ClearTimer) ClearTimer = nullptr;
  if (gone == RankingOverlay) RankingOverlay = nullptr;
  // The base class may hold references of its own, such as Thrower, so the call must be passed on.
  TChara::MoverFreed(gone);
}

// ---- The frame ----

void TCustomPlayer::Update() {
  PlayTime = WrapAdd(PlayTime, Delta);
  TChara::Update();
  // Input is read after the base update, so commands act on the state and position this frame has
  // just reached.
  ProcessInput();
  CollectPickups();
  FrameHook();
  if (NextArrow != nullptr) NextArrow->SetTarget(Pos);
  // Tested before the subtraction, so the timeout comes one update later: with 10 left and a Delta
  // of 16 this call ends at -6 and the next one calls TimeOver. A cleared stage cannot time out.
  if (!ModeStageCleared() && TimeLeft <= 0 && !TimeOverFlag) TimeOver();
  TimeLeft = WrapSub(TimeLeft, Delta);
  StageTime = WrapAdd(StageTime, Delta);
}

void TCustomPlayer::ProcessInput() {
  // Keys are read even when the player is dead or inactive, so the key states do not go stale;
  // only the reaction to them is held back.
  ReadInput();
  if (HP > 0 && Active) Control();
}

void TCustomPlayer::Draw() {
  // The scroll is brought up to date before the character is drawn, so the sprite and the camera
  // agree within the frame.
  UpdateCamera();
  const int32_t left = WrapMul(FaceCol, kFaceWidth);
  const int32_t top = WrapMul(FaceRow, kFaceHeight);
  FaceRect = MakeRect(left, top, WrapAdd(left, kFaceWidth), WrapAdd(top, kFaceHeight));
  TChara::Draw();
}

void TCustomPlayer::SetPosition(const TPos3& p) {
  TChara::SetPosition(p);
  PrevPos = FixedPos;
  if (TMAP* map = Map()) {
    // The scroll is in thousandths: p.X = 400 gives 240000, which puts the player 160 from the
    // left edge. No limits apply here; UpdateCamera clamps the values at the next draw.
    map->ScrollX = WrapSub(WrapMul(p.X, 1000), 160000);
    map->ScrollY = WrapSub(WrapMul(p.Z, 1000), 80000);
  }
}

void TCustomPlayer::UpdateCamera() {
  // With several players only the first moves the shared map scroll.
  if (PlayerNo != 1) return;
  TMAP* map = Map();
  if (map == nullptr) return;
  // From 1120000 on, the horizontal scroll keeps its last value. Near the left end the clamp below
  // takes over: X = 100000 gives -60000, which becomes 0.
  if (FixedPos.X < 1120000) map->ScrollX = WrapSub(FixedPos.X, 160000);
  // Height is added to depth, so the view follows jumps as well as walking up and down.
  map->ScrollY = WrapSub(WrapAdd(FixedPos.Y, FixedPos.Z), 80000);
  map->ScrollX = std::clamp(map->ScrollX, 0, 1280000);
  map->ScrollY = std::clamp(map->ScrollY, 0, 280000);
}

void TCustomPlayer::PollDirection() {
  DirX = Keys->AxisX;
  DirZ = Keys->AxisY;
}

bool TCustomPlayer::AnyEnemyHigh() const {
  if (List == nullptr) return false;
  for (const TMover* m : List->Objects()) {
    if (dynamic_cast<const TEnemy*>(m) == nullptr) continue;
    // Up is negative Y but positive SpeedY, so this finds enemies more than 200 above the floor or
    // rising fast. Jump passes the answer to LiftJump.
    if (m->SpeedY > 300 || m->Pos.Y < -200) return true;
  }
  return false;
}

void TCustomPlayer::CollectPickups() {
  if (HP <= 0 || List == nullptr) return;
  // One pass per kind of item. Items are only marked Dead, not removed, so the indices stay valid,
  // and the mark keeps an item from being collected twice.
  for (size_t i = 0; i < List->Objects().size(); ++i) {
    TMover* m = List->ObjectAt(i);
    if (dynamic_cast<TMamusi*>(m) == nullptr || m->Dead || !BodiesOverlap(m)) continue;
    m->Dead = true;
    m->Owner = this;
    // The attack gain goes straight into AP and stays there until SetupCharacter sets AP anew.
    AP = WrapAdd(AP, m->Power);
    m->HP = 0;
  }
  for (size_t i = 0; i < List->Objects().size(); ++i) {
    TMover* m = List->ObjectAt(i);
    if ((dynamic_cast<TRecover*>(m) == nullptr && dynamic_cast<TShowAPUp*>(m) == nullptr) || m->Dead ||
        !BodiesOverlap(m))
      continue;
    m->Dead = true;
    m->HP = 0;
  }
  for (size_t i = 0; i < List->Objects().size(); ++i) {
    TMover* m = List->ObjectAt(i);
    // Food is matched by footprint against the foot box, while the other items need overlapping
    // bodies.
    if (dynamic_cast<TFood*>(m) == nullptr || m->Dead || !RectsOverlap(m->Footprint, FootBox)) continue;
    m->Dead = true;
    // Healing stops at the maximum: 130 HP plus 40 with a MaxHP of 150 gives 150.
    HP = std::min(WrapAdd(HP, m->HP), MaxHP);
    m->HP = 0;
  }
  for (size_t i = 0; i < List->Objects().size(); ++i) {
    TMover* m = List->ObjectAt(i);
    if (dynamic_cast<TMoney*>(m) == nullptr || m->Dead || !BodiesOverlap(m)) continue;
    m->Dead = true;
    List->PlaySound("Coin.wav", false);
    Money = WrapAdd(Money, m->Money);
  }
}

void TCustomPlayer::EndMode(int32_t fadeMs) {
  // The fade is skipped without a list or palette, but the game is still marked as finished.
  if (List != nullptr && List->Pal) List->Pal->FadeOut(0, fadeMs);
  if (CurrentGame != nullptr) CurrentGame->Finished = true;
}

bool TCustomPlayer::ModeStageCleared() const { return CurrentGame != nullptr && CurrentGame->StageCleared; }

int32_t TCustomPlayer::CurrentMapNo() const {
  // The running game's number takes precedence over the one stored in the map; with neither, the
  // result is 0.
  if (CurrentGame != nullptr) return CurrentGame->MapNo;
  const TMAP* map = Map();
  return map != nullptr ? map->Block.MapNumber : 0;
}

// ---- Controls ----

void TCustomPlayer::Control() {
  TKeyManager& k = *Keys;
  if (ModeStageCleared()) {
    // One trigger at most per update, even if several buttons go down together. The normal
    // controls below still run on a cleared stage.
    for (int32_t b = 0; b < 3; ++b) {
      if (k.ButtonState(b) != ksPressed) continue;
      if (ClearTimer != nullptr) ClearTimer->Trigger();
      break;
    }
  }
  if (k.ButtonState(7) == ksPressed) EndMode(500);
  // Counts fresh presses only, so holding a key does not help with the mashing below.
  auto presses = [&] {
    int32_t n = 0;
    for (int32_t b = 0; b < 5; ++b) n += k.ButtonState(b) == ksPressed ? 1 : 0;
    for (int32_t d = 0; d < 4; ++d) n += k.DirKeyState(d) == ksPressed ? 1 : 0;
    return n;
  };
  // Speeds up the get-up animation: three new presses add 1500 to its accumulated time.
  if (IsGettingUp()) AnimAcc = WrapAdd(AnimAcc, WrapMul(500, presses()));
  // Each press is worth two gauge points: at a rate of 90, three presses move GaugeBase back by
  // 540, or six points.
  if (IsStunned()) GaugeBase = WrapSub(GaugeBase, WrapMul(WrapMul(2, GaugeRate), presses()));
  // During an attack only cancel commands get through, and walking, guarding and ordinary commands
  // wait.
  if (InAttack) {
    const int32_t id = TakeCancelCommand();
    if (id == -1) return;
    // TakeCancelCommand has already emptied the buffer, so during a rapid skill the command is
    // dropped, not kept for later.
    if (IsRapidSkill()) return;
    // The running attack may have locked actions, and the new command must be able to replace it.
    Perm.MayAct = 1;
    DoCommand(id);
    return;
  }
  // Releases are handled before presses, so when both fall in one update the new press has the
  // final say.
  for (int32_t d = 0; d < 4; ++d)
    if (k.DirKeyState(d) == ksReleased) DirectionReleased();
  for (int32_t d = 0; d < 4; ++d)
    if (k.DirKeyState(d) == ksPressed) DirectionPressed(d);
  DoCommand(PopCommand());
}

int32_t TCustomPlayer::TakeCancelCommand() {
  TSkillBuffer& buf = Keys->Skills;
  for (int32_t i = 0; i < buf.Count(); ++i) {
    const int32_t id = buf.Items(i).Id;
    // Takes the first buffered entry that may cancel and discards the rest. If none matches, the
    // buffer is left as it is for PopCommand.
    if (std::find(CancelCommands.begin(), CancelCommands.end(), id) != CancelCommands.end()) {
      buf.FreeSkills();
      return id;
    }
  }
  return -1;
}

int32_t TCustomPlayer::PopCommand() {
  TSkillBuffer& buf = Keys->Skills;
  if (buf.Count() == 0) return kNoCommand;
  const TSkillEntry e = buf.Items(0);
  buf.DeleteFirst();
  // The entry is removed even when it is too old, so a stale command cannot block the ones behind
  // it. An age equal to the limit already counts as too old.
  return WrapSub(Now(), e.Time) < kCommandMaxAge ? e.Id : kNoCommand;
}

void TCustomPlayer::SteerPressed() {
  if (Perm.KeysSteer == 0 || Act == acLedgeDrop) return;
  const TKeyManager& k = *Keys;
  // One axis: a fresh press of the plus key, else of the minus key, sets the
  // direction; none of the two held clears it.
  auto axis = [&k](int32_t dir, int32_t minus, int32_t plus) {
    // With both keys held and no fresh press, the earlier direction stays; if both go down at
    // once, the plus key wins.
    if (k.DirKeyState(plus) == ksPressed)
      dir = 1;
    else if (k.DirKeyState(minus) == ksPressed)
      dir = -1;
    if (!k.DirKeyDown(minus) && !k.DirKeyDown(plus)) dir = 0;
    return dir;
  };
  const int32_t z = axis(DirZ, dkUp, dkDown);
  const int32_t x = axis(DirX, dkLeft, dkRight);
  int32_t facing = x;
  // Without sideways input the character faces the side whose key was let go last; a tie gives
  // right.
  if (facing == 0) facing = k.DirReleaseTime(dkLeft) > k.DirReleaseTime(dkRight) ? -1 : 1;
  SetMoveDirection(x, DirY, z, facing);
}

void TCustomPlayer::DirectionPressed(int32_t d) {
  if (Perm.DirKeys == 0) return;
  SteerPressed();
  if (Perm.KeysSteer == 0) return;
  const TKeyManager& k = *Keys;
  bool releasedLater = false;
  // Releasing another direction after this one breaks the double tap, so right, left, right does
  // not start a run.
  for (int32_t j = 0; j < 4; ++j)
    if (k.DirReleaseTime(j) > k.DirReleaseTime(d)) releasedLater = true;
  // The gap is measured from the key's last release to its new press: released at 1000 and pressed
  // at 1150 gives 150.
  const bool doubleTap = !releasedLater && WrapSub(k.DirPressTime(d), k.DirReleaseTime(d)) < kDoubleTapWindow;
  if (doubleTap && CanDash) {
    // Left and right together give no clear direction, so no run starts, and no walk either.
    if (k.DirKeyDown(dkLeft) && k.DirKeyDown(dkRight)) return;
    StartRun();
    return;
  }
  WalkOrStand();
}

void TCustomPlayer::DirectionReleased() {
  if (Perm.DirKeys == 0) return;
  const TKeyManager& k = *Keys;
  // Directions are rebuilt from the keys still held, so releasing one of two keys continues with
  // the other. Down wins over up, and right over left.
  const int32_t z = k.DirKeyDown(dkDown) ? 1 : (k.DirKeyDown(dkUp) ? -1 : 0);
  const int32_t x = k.DirKeyDown(dkRight) ? 1 : (k.DirKeyDown(dkLeft) ? -1 : 0);
  int32_t facing = x;
  if (facing == 0) facing = k.DirReleaseTime(dkLeft) > k.DirReleaseTime(dkRight) ? -1 : 1;
  SetMoveDirection(x, DirY, z, facing);
  bool any = false;
  for (int32_t j = 0; j < 4; ++j) any = any || k.DirKeyDown(j);
  if (!any && Perm.KeysSteer != 0) Stand();
}

void TCustomPlayer::WalkOrStand() {
  if (Perm.DirKeys == 0) return;
  int32_t held = 0;
  for (int32_t j = 0; j < 4; ++j) held += Keys->DirKeyDown(j) ? 1 : 0;
  // All four keys held cancel out and count as none.
  if (held == 0 || held == 4)
    Stand();
  else if (!Running)
    StartWalk();
}

// ---- Command dispatch ----

void TCustomPlayer::DoCommand(int32_t id) {
  // An empty gauge blocks everything here, including jumps, dodges and the guard handling at the
  // end.
  if (Gauge <= 0) return;
  const int32_t before = State;
  switch (id) {
    case 0: AttackA(23, Id0, 1); break;
    case 1: AttackB(14, Id1, 1); break;
    case 2: AttackB(15, Id2, 1); break;
    case 3: AttackB(24, Id3, 257); break;
    case 4: AttackB(25, Id4, 1); break;
    case 5: AttackA(26, Id5, 1); break;
    case 6: AttackA(27, Id6, 257); break;
    case 9: AttackB(47, Id9, 1); break;
    case 10: AttackA(10, Id0, 4); break;
    case 11: AttackB(16, Id11, 1); break;
    case 12: AttackA(17, Id12, 1); break;
    case 13: AttackB(18, Id13, 32); break;
    case 14: AttackB(19, Id2, 1); break;
    case 15:
      // The ground version needs the floor itself at height 0; standing on a platform selects the
      // air version.
      if (Platform == nullptr && Pos.Y == 0)
        AttackA(30, Id15Ground, 1);
      else
        AttackA(31, Id15Air, 1);
      break;
    case 16: AttackA(12, Id16, 1); break;
    case 17: AttackA(8, Id17, 32); break;
    case 18: Jump(); break;
    case 20: AttackB(9, Id20, 1); break;
    case 21: AttackB(11, Id21, 32); break;
    case 22: AttackB(13, Id22, 1); break;
    case 23: AttackA(32, Id23, 4); break;
    case 25: AttackA(34, Id17, 32); break;
    case 26: AttackA(35, Id26, 4); break;
    case 27: AttackA(36, Id27, 1); break;
    case 32: AttackA(6, Id32, 1); break;
    case 33: AttackB(7, Id33, 1); break;
    case 34: AttackB(51, Id1, 1); break;
    case 36: AttackA(45, Id36, 4); break;
    case 37: BackDodge(1); break;
    case 38: BackDodge(-1); break;
    case 39: SideDodge(-1); break;
    case 40: SideDodge(1); break;
    // Throw installs its first argument as the State and hands its last one to the victim as the
    // hit attribute, which also selects the held poses.
    case 204: Throw(29, Id204, 8); break;
    case 205: Throw(38, Id205, 16); break;
    default: break;
  }
  // A changed state means the command took effect, so the guard button is ignored this time. With
  // no command, or a refused one, the guard checks below run.
  if (State != before) return;
  if (Keys->ButtonState(2) == ksPressed) Guard();
  // The second test ends a guard whose button is already up, even if the moment of release was not
  // seen here, for instance during an attack.
  if (Keys->ButtonState(2) == ksReleased || (Keys->ButtonState(2) == ksUp && State == stGuard)) CancelGuard();
}

bool TCustomPlayer::Jump() {
  // With no sideways input the jump goes straight up instead of keeping an earlier direction.
  if (Keys->AxisX == 0) DirX = 0;
  // The lift is applied only if the base class accepted the jump.
  if (TChara::Jump()) LiftJump(AnyEnemyHigh());
  return true;
}

void TCustomPlayer::RegisterSpecials() {
  for (const TSpecialRow& row : SpecialRows()) {
    // The range test guards the index into Learned, and it must stand before it.
    if (row.Skill < 0 || row.Skill > 255 || !Learned[size_t(row.Skill)]) continue;
    std::vector<TStepRec> steps;
    for (size_t i = 0; i < row.Steps.size(); ++i)
      steps.push_back(MakeStep(row.Steps[i].first, row.Steps[i].second, i + 1 == row.Steps.size() ? row.Limit : 0));
    // For the first table row this passes eight steps, of which only the final kick carries the
    // limit of 1500.
    Keys->AddCommand(steps, row.Id, true);
  }
}

// ---- TNormalPlayer ----

TNormalPlayer::TNormalPlayer(TMoverList* list) : TCustomPlayer(list) { ShowNextArrow(); }

void TNormalPlayer::ReadInput() {
  // Without an input device the keys are not updated and keep their last state.
  if (GameDI != nullptr) Keys->Update(GameDI->States(), Now());
}
