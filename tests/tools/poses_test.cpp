// The demo fighters' art against the sequences the game plays: in the written
// body sheets a punch reaches forward with a fist and a kick with a leg; and,
// with the generated pose file, the player's jump and guard buttons do what
// the controls make of them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/charaData.h"
#include "gfx/K5GL2DEngineUnit.h"
#include "platform/Files.h"
#include "tests/actors/PlayerFixture.h"
#include "tests/support/TempDir.h"
#include "tools/datagen/BodyLayout.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/Palette.h"
#include "tools/datagen/Sequences.h"

namespace {

using testing_support::TempDir;

// The strike poses (those whose hit record attacks) of a sequence.
std::vector<int32_t> StrikePoses(TPoseSeq seq) {
  std::vector<int32_t> out;
  for (size_t i = 0; i + 1 < seq.size(); ++i)
    if (datagen::PoseCell(seq[i]).attacking && std::find(out.begin(), out.end(), seq[i]) == out.end())
      out.push_back(seq[i]);
  return out;
}

// The chains of the punch button (commands 32, 16, 17, the rapid punches 6 and
// their enemy codes 3, 5, 7, 11) and of the kick button (33, 20, 21, 22, the
// rapid kicks 3, the kick-ending chains 13, 14 and 1, the side kick 4).
const TPoseSeq kPunches[] = {AttackPoses15, AttackPoses16, AttackPoses17, AttackPoses31, AttackPoses2, AttackPoses20, AttackPoses22, AttackPoses23};
const TPoseSeq kKicks[] = {AttackPoses8, AttackPoses9, AttackPoses11, AttackPoses10, AttackPoses26,
                           AttackPoses12, AttackPoses13, AttackPoses14, AttackPoses27, AttackPoses7, AttackPoses25, AttackPoses29};

// Forward extents in one pose cell of a written body sheet (figures face
// left: forward is towards x 0): the frontmost inked pixel, and the frontmost
// pixel in the colours of the trousers outside the head.
struct Reach {
  int32_t figure = 99, legs = 99;
};

class FighterArt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    datagen::MakeDir(dir_->path() + "graphics");
    datagen::GenerateImages(dir_->path());
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // A body sheet as the game's bitmap loader reads it, top row first.
  struct Pixels {
    int32_t width = 0;
    std::vector<uint8_t> pixels;
  };
  static Pixels Sheet(const std::string& name) {
    auto engine = MakeEngine8();
    auto surface = engine->CreateSurface(0, 0);
    surface->LoadFromFile(plat::ResolvePath(dir_->path() + "graphics/" + name));
    Pixels b;
    b.width = surface->GetWidth();
    for (int32_t y = 0; y < surface->GetHeight(); ++y)
      for (int32_t x = 0; x < b.width; ++x) b.pixels.push_back(uint8_t(engine->GetPixel(surface.get(), x, y)));
    return b;
  }
  static Reach ReachOf(const Pixels& b, int32_t pose, const std::vector<uint8_t>& legColours) {
    const datagen::PoseCellInfo c = datagen::PoseCell(pose);
    Reach r;
    for (int32_t y = 0; y < datagen::kPoseCell; ++y)
      for (int32_t x = 0; x < datagen::kPoseCell; ++x) {
        uint8_t v = b.pixels[size_t(c.top + y) * size_t(b.width) + size_t(c.left + x)];
        if (v == datagen::kPalKey || v == datagen::kPalOutline) continue;
        r.figure = std::min(r.figure, x);
        // Hair may share a colour with the trousers: the head is no leg.
        const bool head = x >= c.faceX && x < c.faceX + datagen::kFaceCellW && y >= c.faceY &&
                          y < c.faceY + datagen::kFaceCellH;
        if (!head && std::find(legColours.begin(), legColours.end(), v) != legColours.end())
          r.legs = std::min(r.legs, x);
      }
    return r;
  }

 private:
  static TempDir* dir_;
};
TempDir* FighterArt::dir_ = nullptr;

TEST_F(FighterArt, PunchesReachWithTheFistAndKicksWithTheLegInEveryBodySheet) {
  const char* sheets[] = {"sp09.bmp", "sp07.bmp", "sp05.bmp", "sp03.bmp", "sp_bn.bmp", "sp_b0.bmp"};
  for (int32_t look = 0; look < 6; ++look) {
    SCOPED_TRACE(sheets[look]);
    const Pixels b = Sheet(sheets[look]);
    ASSERT_EQ(b.width, datagen::kBodySheetWidth);
    const std::vector<uint8_t> legs = datagen::LegColoursOf(look);
    for (TPoseSeq seq : kPunches) {
      ASSERT_FALSE(StrikePoses(seq).empty());
      for (int32_t p : StrikePoses(seq)) {
        Reach r = ReachOf(b, p, legs);
        EXPECT_GE(r.legs - r.figure, 8) << "punch pose " << p << ": the fist leads by too little";
      }
    }
    for (TPoseSeq seq : kKicks) {
      ASSERT_FALSE(StrikePoses(seq).empty());
      for (int32_t p : StrikePoses(seq)) {
        Reach r = ReachOf(b, p, legs);
        EXPECT_LE(r.legs - r.figure, 6) << "kick pose " << p << ": something leads the leg";
      }
    }
  }
}

TEST_F(FighterArt, ThePunchAndTheKickShowDifferentCells) {
  const Pixels b = Sheet("sp09.bmp");
  auto cell = [&](int32_t pose) {
    const datagen::PoseCellInfo c = datagen::PoseCell(pose);
    std::vector<uint8_t> px;
    for (int32_t y = 0; y < datagen::kPoseCell; ++y)
      for (int32_t x = 0; x < datagen::kPoseCell; ++x)
        px.push_back(b.pixels[size_t(c.top + y) * size_t(b.width) + size_t(c.left + x)]);
    return px;
  };
  for (size_t i = 0; i + 1 < std::size(AttackPoses15); ++i)
    for (size_t j = 0; j + 1 < std::size(AttackPoses8); ++j)
      EXPECT_NE(cell(AttackPoses15[i]), cell(AttackPoses8[j])) << AttackPoses15[i] << " " << AttackPoses8[j];
}

TEST(FighterSequences, TheContactSheetHasARowForEverySequence) {
  const auto& all = datagen::FighterSequences();
  EXPECT_EQ(all.size(), 27u + 31u);
  datagen::Raster sheet = datagen::SequenceContactSheet();
  EXPECT_GT(sheet.h, int32_t(all.size()) * datagen::kPoseCell);
}

// A player on an open map with the generated pose file loaded.
class PlayerButtons : public playerfx::PlayerWorld {
 protected:
  void SetUp() override {
    TempDir d;
    datagen::MakeDir(d.path() + "other");
    datagen::MakeDir(d.path() + "text");
    datagen::GenerateStartupTables(d.path());
    std::vector<uint8_t> f = plat::ReadWholeFile(d.path() + "other/drawpos.drf");
    ASSERT_EQ(f.size(), size_t(kPoseFileSize));
    for (size_t i = 0; i < 256; ++i) {
      std::memcpy(PoseDrawTable[i].data(), f.data() + i * kPoseDrawRecordSize, kPoseDrawRecordSize);
      std::memcpy(PoseHitTable[i].data(), f.data() + 256 * kPoseDrawRecordSize + i * kPoseHitRecordSize,
                  kPoseHitRecordSize);
    }
    MakeWorld();
    Place(200, 0, 200);
    for (int i = 0; i < 5; ++i) Frame(playerfx::Keys({}));
  }
  // Lowest height (most negative Pos.Y) over n frames of input s, then n idle frames.
  int32_t HighestAfter(const plat::StateSet& s, int n = 3) {
    int32_t top = p->Pos.Y;
    for (int i = 0; i < n; ++i) {
      Frame(s);
      top = std::min(top, p->Pos.Y);
    }
    for (int i = 0; i < 30; ++i) {
      Frame(playerfx::Keys({}));
      top = std::min(top, p->Pos.Y);
    }
    return top;
  }
};

// The jump is punch and kick pressed together (command 18). Button 4 makes a
// button code that no command of the table uses, so alone it does nothing.
TEST_F(PlayerButtons, PunchAndKickTogetherJumpAndButtonFourAloneDoesNot) {
  constexpr int kJumpButton = playerfx::kPunch + 3;
  EXPECT_EQ(HighestAfter(playerfx::Keys({kJumpButton})), 0);
  EXPECT_EQ(p->State, stStand);
  for (int i = 0; i < 30; ++i) Frame(playerfx::Keys({}));
  Frame(playerfx::Keys({playerfx::kPunch, playerfx::kKick}));
  EXPECT_EQ(p->State, stAir);
  Frame(playerfx::Keys({}));  // the pose follows at the next animation step
  EXPECT_TRUE(p->Pose >= 16 && p->Pose <= 19) << p->Pose;
  EXPECT_LT(HighestAfter(playerfx::Keys({}), 0), -40);
}

// The guard button throws: alone it starts no stance (there is none), next
// to a dizzy opponent it grabs with the first throw's poses.
TEST_F(PlayerButtons, TheGuardButtonThrowsADizzyOpponentInReach) {
  Frame(playerfx::Keys({playerfx::kGuard}));
  Frame(playerfx::Keys({}));
  EXPECT_EQ(p->State, stStand);
  EXPECT_EQ(p->Pose, 0);
  for (int i = 0; i < 30; ++i) Frame(playerfx::Keys({}));

  TChara* foe = new TChara(w.get());
  foe->Team = 1;
  w->AddMover(foe);
  foe->SetPosition(TPos3{p->Pos.X - 16, 0, p->Pos.Z});
  Frame(playerfx::Keys({}));
  foe->Dizzy();
  ASSERT_EQ(foe->State, stDizzy);
  Frame(playerfx::Keys({playerfx::kGuard}));
  EXPECT_EQ(p->State, 29);
  Frame(playerfx::Keys({}));
  EXPECT_EQ(p->Pose, AttackPoses6[0]);
  EXPECT_EQ(foe->State, stHeld);
}

}  // namespace
