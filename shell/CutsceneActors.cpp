/*
 * Plays scripted scenes with fighting characters. Schedule queues an entry, SpawnDue turns it into
 * an actor once the list's clock has passed its due time, and the actor then works through its own
 * copy of the steps from the front. StartStep sets the action, heading and target of a step,
 * CheckStep or AnimationEnded decides when it is over, and NextStep drops it and starts the
 * following one. Actors wait for each other through two flags that the manager recomputes in its
 * Update, and for speech through the line count of the shared message box.
 */
#include "shell/CutsceneActors.h"

#include <cstdlib>

#include "actors/FighterData.h"
#include "actors/Enemy.h"
#include "engine/MessageWindow.h"
#include "engine/Utilities.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "engine/PaletteManager.h"
#include "platform/Arith.h"

using plat::WrapAdd;
using plat::WrapMul;

// Columns are Kind, DX, DY, DZ, Action, Ms, Talk. {2, -1, 0, 0, 0, 500, 0} stands facing left
// until more than 500 ms have passed; {3, 50, 0, 0, 1, 5000, 0} walks until the feet are close to
// a point 50 to the right, and its Ms is not read by CheckStep.
const std::array<TAnimeStep, 16> OpeningScript1 = {{
    {4, -1, 0, 0, 200, 3000, 0}, {2, -1, 0, 0, 0, 500, 0},   {3, 50, 0, 0, 1, 5000, 0},   {2, 1, 0, 0, 0, 500, 0},
    {4, 1, 0, 0, 0, 3000, 1},    {2, 1, 0, 0, 0, 500, 0},    {3, -50, 0, 0, 1, 5000, 0},  {2, -1, 0, 0, 0, 500, 0},
    {4, -1, 0, 0, 200, 3000, 2}, {7, -1, 0, 0, 0, 500, 0},   {4, -1, 0, 0, 200, 3000, 4}, {7, -1, 0, 0, 0, 500, 0},
    {4, -1, 0, 0, 200, 3000, 6}, {7, -1, 0, 0, 0, 500, 0},   {2, -1, 0, 0, 0, 1000, 0},   {2, -1, 0, 0, 0, 15000, 0},
}};

// Starts with kind 5, so this actor holds until the message box has no lines left. The closing
// kind 8 step fades out with Ms 2000 and ends the game mode.
const std::array<TAnimeStep, 13> OpeningScript2 = {{
    {5, 100, 0, 0, 0, 5000, 0}, {3, 200, 0, 0, 2, 5000, 0},  {4, 1, 0, 0, 200, 3000, 3}, {7, 1, 0, 0, 0, 500, 0},
    {6, 1, 0, 0, 0, 5000, 0},   {2, 1, 0, 0, 0, 1000, 0},    {4, 1, 0, 0, 200, 3000, 5}, {7, 1, 0, 0, 0, 500, 0},
    {6, 1, 0, 0, 0, 1000, 0},   {4, 1, 0, 0, 200, 3000, 7},  {7, 1, 0, 0, 0, 500, 0},    {3, -200, 0, 0, 2, 5000, 0},
    {8, 1, 0, 0, 0, 2000, 0},
}};

TAnimeManager::TAnimeManager(TMoverList* list) : TMover(list) {}

// Due is on the list's clock: a delay of 500 at time 2000 gives 2500. Only the pointer to the
// steps is kept here; the actor copies them when it is created.
void TAnimeManager::Schedule(int32_t delay, int32_t look, const TPos3& pos, std::span<const TAnimeStep> steps) {
  TPendingActor a;
  a.Due = WrapAdd(delay, List ? List->Time : 0);
  a.Look = look;
  a.X = pos.X;
  a.Y = pos.Y;
  a.Z = pos.Z;
  a.Steps = steps.data();
  a.Count = int32_t(steps.size());
  Pending.push_back(a);
}

void TAnimeManager::SpawnDue() {
  if (!List) return;
  // The index moves on only when an entry stays, because erasing shifts the next entry into the
  // same place.
  for (size_t i = 0; i < Pending.size();) {
    if (Pending[i].Steps == nullptr || Pending[i].Count <= 0) {
      Pending.erase(Pending.begin() + std::ptrdiff_t(i));
      continue;
    }
    // Strictly later: an entry due at 2500 appears at 2501 or after.
    if (Pending[i].Due < List->Time) {
      TPendingActor a = Pending[i];
      auto* c = new TAnimeChara(List);
      c->SetLook(a.Look);
      c->SetPosition(TPos3{a.X, a.Y, a.Z});
      // Manager and position must be set before LoadSteps, which starts the first step at once and
      // measures its target from the current position.
      c->Manager = this;
      c->LoadSteps(a.Steps, a.Count, true);
      List->AddMover(c);
      Pending.erase(Pending.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
}

void TAnimeManager::Update() {
  TMover::Update();
  SpawnDue();
  if (!List) return;
  // Both flags start true and any single actor can clear them, so they also hold when there are no
  // actors. They keep their value until the next Update here; the first actor to leave a barrier
  // therefore does not close it for the others.
  AllAtBarrier = true;
  NobodyTalking = true;
  for (size_t i = 0; i < List->Objects().size(); ++i) {
    auto* c = dynamic_cast<TAnimeChara*>(List->ObjectAt(i));
    if (!c) continue;
    AllAtBarrier = AllAtBarrier && c->Step.Kind == 7;
    NobodyTalking = NobodyTalking && c->NotTalking;
  }
}

TAnimeChara::TAnimeChara(TMoverList* list) : TChara(list) {
  MapCollision = false;
  PlatformCollision = false;
  Steps.clear();
  DirX = 0;
  DirZ = 0;
  RemoveWhenDone = false;
  TalkStart = TalkEnd = -1;
}

void TAnimeChara::MoverFreed(TMover* gone) {
  TChara::MoverFreed(gone);
  // Kinds 6 and 7 read flags through this pointer, so it must not outlive the manager. Without a
  // manager their tests give false.
  if (gone == Manager) Manager = nullptr;
}

void TAnimeChara::SetLook(int32_t look) {
  // The number is kept even when the sheets come from the default case: look 2 uses the default
  // pair but face row 2.
  FaceRow = look;
  switch (look) {
    case 0: BodySheet = "SP09.BMP"; SecondSheet = "SP10.BMP"; break;
    case 1: BodySheet = "SP03.BMP"; SecondSheet = "SP04.BMP"; break;
    case 4: BodySheet = "SP07.BMP"; SecondSheet = "SP08.BMP"; break;
    case 9: BodySheet = "SP05.BMP"; SecondSheet = "SP06.BMP"; break;
    default: BodySheet = "SP_BN.BMP"; SecondSheet = "SP_BM.BMP"; break;
  }
}

// Bottom centre of the body's box: with X 100 and Width 32 the foot X is 116.
TPos3 TAnimeChara::FootPoint() const {
  return TPos3{WrapAdd(Pos.X, plat::Shr(Width, 1)), Pos.Y, WrapAdd(Pos.Z, Height)};
}

void TAnimeChara::SetTarget() {
  TPos3 f = FootPoint();
  Target = TPos3{WrapAdd(f.X, Step.DX), WrapAdd(f.Y, Step.DY), WrapAdd(f.Z, Step.DZ)};
  // A DX of 0 also faces left. Steps that do not travel use DX -1 or 1 just to choose a side.
  Facing = Step.DX <= 0 ? -1 : 1;
}

void TAnimeChara::LoadSteps(const TAnimeStep* src, int32_t n, bool removeWhenDone) {
  // A negative count is treated as an empty list, which starts nothing.
  Steps.assign(src, src + (n > 0 ? n : 0));
  RemoveWhenDone = removeWhenDone;
  if (!Steps.empty()) StartStep(true);
}

void TAnimeChara::StartStep(bool first) {
  Step = Steps.front();
  Perm.MayAct = 1;
  DoAction(Step.Action);
  Heading = Direction(static_cast<int16_t>(Step.DX), static_cast<int16_t>(Step.DZ));
  SetTarget();
  NotTalking = true;
  if (Step.Kind == 4) {
    NotTalking = false;
    TMessageBox* box = List ? List->MessageBox : nullptr;
    if (box) {
      int32_t before = int32_t(box->Lines().size());
      TalkStart = box->LinesDone;
      // The first step takes its name from the table of the 16 talk files;
      // a number outside it adds nothing.
      std::string name;
      if (!first) name = "talk" + std::to_string(Step.Talk) + ".txt";
      else if (Step.Talk >= 0 && Step.Talk < int32_t(TalkFiles.size())) name = TalkFiles[size_t(Step.Talk)];
      if (!name.empty()) box->AddTextFile(TextDir + name);
      int32_t after = int32_t(box->Lines().size());
      // The end is LinesDone plus the number of lines this step added. With LinesDone 10 and the
      // box growing from 3 to 8 lines, TalkEnd is 8 + 10 - 3 = 15. If no text was added it equals
      // TalkStart.
      TalkEnd = after + TalkStart - before;
    }
  }
}

void TAnimeChara::DeleteStep(int32_t i) {
  if (i >= 0 && i < int32_t(Steps.size())) Steps.erase(Steps.begin() + i);
}

void TAnimeChara::NextStep() {
  // Step itself is not cleared when the list runs out, which is why Update and AnimationEnded test
  // Steps first.
  TalkStart = TalkEnd = -1;
  DeleteStep(0);
  if (Steps.empty()) {
    Perm.MayAct = 1;
    Stand();
    if (RemoveWhenDone) Dead = true;
    return;
  }
  StartStep(false);
}

void TAnimeChara::DoAction(int32_t code) {
  switch (code) {
    case 0: Stand(); return;
    case 1: StartWalk(); return;
    case 2: StartRun(); return;
    case 98: Jump(); return;
    case 99: Guard(); return;
    case 200: Idle(); return;
    default: break;
  }
  // The attacks and throws are the enemy action codes of the same numbers.
  if (!((code >= 3 && code <= 27) || code == 90 || code == 91)) return;
  const TAttackCode a = ActionOf(code);
  switch (a.Kind) {
    case TActionKind::AttackA: AttackA(a.Skill, a.Poses, a.Attr); break;
    case TActionKind::AttackB: AttackB(a.Skill, a.Poses, a.Attr); break;
    case TActionKind::Throw: Throw(a.Skill, a.Poses, a.Attr); break;
    default: break;
  }
}

// Ends at most one step per call. Kind 1 is absent because AnimationEnded finishes it.
void TAnimeChara::CheckStep() {
  TMessageBox* box = List ? List->MessageBox : nullptr;
  bool done = false;
  switch (Step.Kind) {
    case 2: done = plat::WrapSub(LastUpdate, ActionTime) > Step.Ms; break;
    case 3: {
      TPos3 f = FootPoint();
      // Arrival means within 15 on both X and Z, so for a target X of 150 anything from 135 to 165
      // will do. Y is ignored.
      done = std::abs(plat::WrapSub(f.X, Target.X)) <= 15 && std::abs(plat::WrapSub(f.Z, Target.Z)) <= 15;
      break;
    }
    case 4: done = box && box->LinesDone >= TalkEnd; break;
    case 5: done = box && box->Lines().empty(); break;
    case 6: done = Manager && Manager->NobodyTalking; break;
    case 7: done = Manager && Manager->AllAtBarrier; break;
    case 8:
      if (List && List->Pal) List->Pal->FadeOut(0, Step.Ms);
      if (CurrentGame) CurrentGame->Finished = true;
      done = true;
      break;
    default: break;
  }
  if (done) NextStep();
}

void TAnimeChara::Update() {
  TChara::Update();
  if (!Steps.empty()) CheckStep();
}

void TAnimeChara::AnimationEnded() {
  TChara::AnimationEnded();
  if (Step.Kind == 1 && !Steps.empty()) NextStep();
}

void TAnimeChara::ToNeutral() {
  Perm.MayAct = 1;
  Stand();
}

void TAnimeChara::SetPoses(TPoseSeq poses) {
  TChara::SetPoses(poses);
  // Divides whatever AnimSpeed the base call leaves: 90 becomes 60.
  AnimSpeed = SafeRound(static_cast<long double>(AnimSpeed) / 1.5L);
}

// Rebuilds the velocity from Delta on each call. While reeling or attacking the actor moves along
// DirX and DirZ; otherwise it follows Heading.
void TAnimeChara::Walk() {
  VX = 0;
  VZ = 0;
  if (IsReeling() || InAttack) {
    VX = WrapAdd(VX, WrapMul(WrapMul(Delta, SpeedX), DirX));
    VZ = WrapAdd(VZ, WrapMul(WrapMul(Delta, SpeedZ), DirZ));
  } else {
    const int32_t h = Heading;
    // A full turn is 1024 entries, so adding 256 gives the cosine for X while Z takes the sine.
    // The mask wraps negative headings, -1 becoming 1023. Both axes use SpeedX, which keeps the
    // pace equal in all directions.
    VX = WrapAdd(VX, SafeRound(static_cast<long double>(Delta) * SpeedX * SinTab[size_t((h + 256) & 1023)]));
    VZ = WrapAdd(VZ, SafeRound(static_cast<long double>(Delta) * SpeedX * SinTab[size_t(h & 1023)]));
  }
  PrevPos.X = FixedPos.X;
  PrevPos.Z = FixedPos.Z;
  if (FixedPos.X == 0) FixedPos.X = 1;
  if (FixedPos.Z == 0) FixedPos.Z = 1;
}
