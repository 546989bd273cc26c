// The stage boss: special move, music, defeat text and stage clear.
#include "actors/Boss.h"

#include <algorithm>

#include "engine/MessageWindow.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"

using plat::WrapSub;

// Construction stamps LastSpecial, so the first special picked in AttackDecision has to wait out a
// full pause.
TBoss1::TBoss1(TMoverList* list) : TZako1(list) {
  SpecialPause = 10;
  SpecialOdds = 10;
  LastSpecial = LastUpdate;
  DizzyTime = 200;
  PointSet = 2;
}

// ApplyData calls this as its last step, when BossMusic has already been copied from the data.
void TBoss1::AfterDataLoaded() {
  if (List == nullptr || BossMusic.empty()) return;
  if (!IsBareFileName(BossMusic)) {
    WriteLog(plat::Cp932("ERR:BGMファイル") + BossMusic + plat::Cp932("の名前が不正です"));
    return;
  }
  List->PlayMusic(BossMusic);
}

void TBoss1::OnKnockedOut() {
  TZako1::OnKnockedOut();
  if (List == nullptr || List->MessageBox == nullptr || DefeatFile.empty()) return;
  if (!IsBareFileName(DefeatFile)) {
    WriteLog(plat::Cp932("ERR:テキストファイル") + DefeatFile + plat::Cp932("の名前が不正です"));
    return;
  }
  List->MessageBox->LoadText(EnemyDir, DefeatFile);
}

void TBoss1::BeforeFree() {
  if (HP <= 0 && Dead && KOAreaNumber > 0 && CurrentGame != nullptr) {
    CurrentGame->StageCleared = true;
    if (Target != nullptr) Target->BeginScoreTally();
  }
  TZako1::BeforeFree();
}

int32_t TBoss1::HealthLost() const {
  const long double ratio = static_cast<long double>(HP) / static_cast<long double>(std::max(MaxHP, 1));
  // HP 250 of 1000 gives a ratio of 0.25 and a result of 3; negative HP gives more than 4.
  return SafeRound((1.0L - ratio) * 4.0L);
}

void TBoss1::AttackDecision() {
  if (KO) return;
  const int32_t lost = HealthLost();
  const int32_t now = LastUpdate;
  // 64-bit: an HP far outside 0..MaxHP gives a lost value of any size.
  const int64_t window = (int64_t(lost) + 1) * 1000;
  const int64_t pause = (int64_t(SpecialPause) - lost) * 1000;
  const int32_t odds = int32_t(std::clamp<int64_t>(int64_t(SpecialOdds) - lost, 1, 0x7FFFFFFF));
  // At HP 250 of 1000, lost is 3: the window is 4000 ms, the pause 7000 ms and the odds 7. The
  // random draw stands after the time and health tests, so a number is used up only when those
  // pass.
  if ((WrapSub(now, RecoverTime) < window || WrapSub(now, DizzyStamp) < window) && WrapSub(now, LastSpecial) > pause &&
      HP < MaxHP / 2 && List != nullptr && List->Random(odds) == 0 && Specials[0] != 0) {
    // Stamped before DoAction, so a refused move restarts the pause too.
    LastSpecial = now;
    DoAction(Specials[0]);
    return;
  }
  TZako1::AttackDecision();
}

void TBoss1::Recovered() {
  TZako1::Recovered();
  // This path tests neither the pause nor the half-health limit, but its stamp still holds back
  // the next special from AttackDecision.
  if (List != nullptr && List->Random(std::max(Aggression / 5, 1)) == 0 && HP > 0 && Specials[0] != 0) {
    LastSpecial = LastUpdate;
    DoAction(Specials[0]);
  }
}
