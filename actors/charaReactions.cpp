// The fighting character's reactions to hits, throws, landings and recovery,
// and its frame events.
//
// Operations under "not built yet" keep their place in the state machine and
// change nothing (a throw refuses, as its callers read Accepted; the throw
// finder finds no one).
#include "actors/charaUni.h"

// ---- Built ----

void TChara::Remove() { Dead = true; }

void TChara::Recovered() {
  InAttack = false;
  Jumping = false;
}

void TChara::ImpactSound() {
  if ((State == stKnockedDown || State == stThrown || State == stLying) && Thrower == nullptr && List != nullptr)
    List->PlaySound("se04.wav", false);
}

void TChara::GetUpChoice() {
  if (Gauge < 0)
    GetUpTired();
  else
    GetUp();
}

// ---- Not built yet ----

void TChara::FrameChanged() {}
void TChara::HitWall() {}
void TChara::Damaged(TMover* attacker, uint8_t flag) {
  (void)attacker;
  (void)flag;
}
void TChara::HitTarget(TMover* target) { (void)target; }
void TChara::LeftPlatform() {}
void TChara::Landed() {}
void TChara::CheckDeath() {}
void TChara::SpawnDust() {}

void TChara::Grabbed(int32_t attr, TChara* thrower) {
  (void)attr;
  (void)thrower;
}
void TChara::Throw(int32_t skill, TPoseSeq poses, int32_t attr) {
  (void)skill;
  (void)poses;
  (void)attr;
  RefuseAction();
}
TChara* TChara::FindThrowTarget() { return nullptr; }
void TChara::Land() {}
void TChara::Hurt() {}
void TChara::KnockDown(int32_t attr) { (void)attr; }
void TChara::FallDown() {}
void TChara::Held() {}
void TChara::Thrown() {}
void TChara::StunA() {}
void TChara::StunB() {}
void TChara::Dizzy() {}
void TChara::Recover() {}
void TChara::BackStep() {}
void TChara::GetUpTired() {}
void TChara::GetUp() {}
