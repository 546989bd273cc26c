/*
 * Supplies the sprites of the fighter choice and the logic behind them. TPlayerFace is the centre:
 * it creates the profile card and the animated preview, hands both to the world, and passes them
 * new data from its Update when the choice moves. Confirming stores the choice in the global
 * SelectedChara, starts the fade and finishes the current mode. A choice runs from 0 to 3, and
 * CharGraphic translates it into the graphic index by which sheets and face rows are picked.
 */
#include "shell/SelectObjects.h"

#include <cmath>

#include "actors/FighterData.h"
#include "engine/Utilities.h"
#include "engine/Globals.h"
#include "engine/PaletteManager.h"
#include "engine/GameMode.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"

using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapSub;

namespace {

// A repeated number holds its pose for one more frame, as 62, 62 does here. The closing 10 is no
// pose: SetSequence takes it as the speed.
constexpr int32_t kPreview0[] = {0,  1,  2,  3,  4,  5,  6,  7,  0,  1,  2,  3,  4,  5,  6,  7,  40, 40, 42, 44, 46, 40, 42,
                                 44, 46, 40, 42, 44, 46, 40, 53, 54, 55, 53, 54, 55, 53, 59, 60, 61, 62, 62, 63, 63, 10};
constexpr int32_t kPreview1[] = {8,  9,  10, 11, 12, 13, 14, 15, 24, 24, 37, 37, 38, 39, 38, 39, 38, 39, 38, 39, 38,
                                 39, 37, 37, 37, 37, 37, 37, 24, 56, 27, 24, 37, 57, 56, 58, 27, 24, 24, 24, 10};
constexpr int32_t kPreview2[] = {8,  9,  10, 11, 12, 13, 14, 15, 8,  9,  10, 11, 12, 13, 14, 15, 61, 65, 65, 65, 78,
                                 78, 77, 77, 77, 10, 11, 18, 70, 70, 70, 16, 17, 18, 19, 80, 79, 79, 81, 81, 81, 10};
constexpr int32_t kPreview3[] = {0,  1,  2,  3,  4,  5,  6,  7,  0,  1,  2,  3,  4,  5,  6,  7,  60, 63, 63, 59, 59,
                                 60, 60, 63, 63, 59, 59, 60, 59, 59, 59, 59, 60, 61, 62, 63, 63, 63, 59, 59, 10};

TRect Rect4(int32_t x, int32_t y, int32_t w, int32_t h) { return MakeRect(x, y, x + w, y + h); }

void Place(TMover& m, const char* image, int32_t sheetX, int32_t sheetY, int32_t w, int32_t h, TPos3 pos) {
  m.Image = m.List ? m.List->GetSurface(image) : nullptr;
  m.SheetX = sheetX;
  m.SheetY = sheetY;
  m.SetSize(w, h, 0);
  m.SetPosition(pos);
  m.Facing = -1;
  m.Layer = 0;
}

// Body sheet of a graphic index; nullptr for none.
const char* BodySheet(int32_t code) {
  switch (code) {
    case 0: return "SP09.bmp";
    case 1: return "SP03.bmp";
    case 4: return "SP07.bmp";
    case 9: return "SP05.bmp";
    case 8: return nullptr;
    // The remaining indices up to 18 share one sheet: 5 gives SPBN.bmp, while 19 and negative
    // codes give none. Index 8 has no sheet, so THuman::Draw shows nothing for it.
    default: return code >= 0 && code <= 18 ? "SPBN.bmp" : nullptr;
  }
}

}  // namespace

std::span<const int32_t> PreviewSequence(int32_t choice) {
  switch (choice) {
    case 1: return kPreview1;
    case 2: return kPreview2;
    case 3: return kPreview3;
    default: return kPreview0;
  }
}

std::array<std::string, 5> CharacterProfile(int32_t choice) {
  static const char* const rows[4][4] = {
      {"パンチ系", "すごいスピーカー", "へヴィだぜ！！", ""},
      {"キック系", "富と名誉", "かかってこいよ！！", ""},
      {"肉体系", "チョウランとか", "うざいよ、オマエ", ""},
      {"飛び道具系", "特になし", "見た目で選んで、", "何が悪いの？"},
  };
  // Must come before the lookups, as choice indexes both CharGraphic and rows.
  if (choice < 0 || choice > 3) choice = 0;
  std::array<std::string, 5> p;
  p[0] = CharDisplayName(CharGraphic[size_t(choice)]);
  for (int i = 0; i < 4; ++i) p[size_t(i + 1)] = plat::Cp932(rows[choice][i]);
  return p;
}

TPSelect::TPSelect(TMoverList* list) : TMover(list) { Place(*this, "system.bmp", 192, 80, 96, 32, TPos3{0, 0, 0}); }

TPlayerPlay::TPlayerPlay(TMoverList* list) : TMover(list) {
  Place(*this, "panel2.bmp", 0, 0, 120, 80, TPos3{10, 0, 50});
}

TPlayerPanel::TPlayerPanel(TMoverList* list) : TMover(list) {
  Place(*this, "panel.bmp", 0, 0, 180, 120, TPos3{140, 0, 10});
}

void TPlayerPanel::SetInfo(const std::string& name, const std::string& style, const std::string& line1,
                           const std::string& line2, const std::string& line3) {
  // Only stored here; the text reaches the screen at the next Draw.
  Profile = {name, style, line1, line2, line3};
}

void TPlayerPanel::Draw() {
  // The card image goes first, so that the text lies on top of it.
  TMover::Draw();
  if (!List || !List->BackBuffer) return;
  TK5Canvas* canvas = List->BackBuffer->GetCanvas();
  if (!canvas) return;
  canvas->Reset();
  canvas->SetBrushClear(true);
  canvas->SetFontSize(10);
  static const struct { int32_t dx, dy; plat::ColorRef text, border; } rows[5] = {
      {9, 6, 0xFFFFFF, 0x404040}, {80, 28, 0, 0xCCCCCC}, {80, 44, 0, 0xCCCCCC}, {30, 75, 0, 0xCCCCCC},
      {30, 91, 0, 0xCCCCCC}};
  for (size_t i = 0; i < 5; ++i)
    TextOutBordered(canvas, ScreenX + rows[i].dx, ScreenY + rows[i].dy, Profile[i], rows[i].text, rows[i].border, 0);
}

THuman::THuman(TMoverList* list) : TMover(list) {
  Image = list ? list->GetSurface("SP03.bmp") : nullptr;
  FaceImage = list ? list->GetSurface("face_s.bmp") : nullptr;
  SetSequence(0, kPreview0);
  SetPosition(TPos3{40, 0, 60});
  Layer = 100000;
}

void THuman::SetSequence(int32_t code, std::span<const int32_t> poses) {
  // An empty sequence leaves no frames, and Draw then rejects the frame number and shows nothing.
  Frames.FreeFrames();
  if (poses.empty()) return;
  const size_t n = poses.size() - 1;
  Frames.AddFrames(poses.first(n));
  // Splits the speed from the poses: the 45 numbers of kPreview0 give 44 poses, last index 43, and
  // speed 10.
  SetAnimation(poses[n], int32_t(n) - 1);
  AnimAcc = 0;
  // Starts the new preview at its first pose; a frame number kept from a longer sequence could lie
  // past the end of this one.
  Frame = 0;
  CharCode = code;
}

void THuman::Animate() {
  int32_t f = StepMilliFrame();
  // Outside the range, the rectangles and flags of the last valid pose stay in force. Frame still
  // takes the number, so Draw checks it again.
  if (f >= 0 && f < Frames.Count()) {
    TPoseHit h = PoseHitOf(Frames[f]);
    BodyRects = h.BodyRects;
    AttackRects = h.AttackRects;
    Attacking = h.Attacking;
    Vulnerable = h.Vulnerable;
  }
  if (List) LastAnimate = List->Time;
  Frame = f;
}

void THuman::Draw() {
  if (!List) return;
  const char* sheet = BodySheet(CharCode);
  TK5GL2DSurface* body = sheet ? List->GetSurface(sheet) : nullptr;
  if (!body) return;
  UpdateScreenPosition();
  SrcRect = MakeRect(0, 0, 56, 56);
  if (!OnScreen(ScreenX, ScreenY, 32, 32)) return;
  if (Frame < 0 || Frame >= Frames.Count()) return;
  TPoseDraw d = PoseDrawOf(Frames[Frame]);
  // The pose picks the column of the face sheet and the character the row: column 2 of code 4
  // starts at x 48, y 104.
  const TRect face = Rect4(d.FaceColumn * 24, CharCode * 26, 24, 26);
  auto drawBody = [&] { DrawImage(body, List->BackBuffer.get(), ScreenX + d.BodyX, ScreenY + d.BodyY, d.Body, true, false, 1.0, 0); };
  auto drawFace = [&] {
    if (FaceImage) DrawImage(FaceImage, List->BackBuffer.get(), ScreenX + d.FaceX, ScreenY + d.FaceY, face, true, false, 1.0, 0);
  };
  // The pose decides whether face or body is drawn first, so both are passed as callbacks.
  DrawInPoseOrder(d.DrawOrder, drawBody, drawFace);
}

TPlayerFace::TPlayerFace(TMoverList* list) : TMover(list) {
  Place(*this, "system.bmp", 0, 64, 300, 60, TPos3{42, 0, 140});
  Keys = std::make_unique<TKeyManager>(GameDI);
  InputEnabled = true;
  if (list) {
    // The world owns both objects once they are added; the pointers kept here only observe them.
    Panel = new TPlayerPanel(list);
    list->AddMover(Panel);
    Preview = new THuman(list);
    list->AddMover(Preview);
  }
  Chosen = false;
}

void TPlayerFace::MoverFreed(TMover* gone) {
  TMover::MoverFreed(gone);
  // Forgets a freed object, because Update writes through these pointers and tests them for null
  // alone.
  if (gone == Panel) Panel = nullptr;
  if (gone == Preview) Preview = nullptr;
}

void TPlayerFace::Update() {
  // After the choice is made no more input counts, so the fade cannot be started twice.
  if (Chosen || !InputEnabled) return;
  if (Keys && List) Keys->Update(GameDI ? GameDI->States() : plat::StateSet{}, List->Time);
  bool changed = false;
  if (Keys && Keys->DirKeyState(dkLeft) == ksPressed) {
    --Choice;
    if (List) List->PlaySound("don.wav", false);
    changed = true;
  }
  if (Keys && Keys->DirKeyState(dkRight) == ksPressed) {
    ++Choice;
    if (List) List->PlaySound("don.wav", false);
    changed = true;
  }
  // The upper bound is passed first. The choice stops at the ends: Right at 3 stays at 3, though
  // the sound plays and the preview restarts. It has to precede the uses of Choice as an index
  // below.
  Choice = Clamp(Choice, 3, 0);
  if (Keys && (Keys->ButtonState(0) == ksPressed || Keys->ButtonState(6) == ksPressed)) {
    if (List) List->PlaySound("click.wav", false);
    InputEnabled = false;
    // Stores the choice from 0 to 3, not the graphic index.
    SelectedChara = Choice;
    if (List && List->Pal) List->Pal->FadeOut(0, 500);
    if (CurrentGame) CurrentGame->Finished = true;
    Chosen = true;
  }
  if (Panel) {
    std::array<std::string, 5> p = CharacterProfile(Choice);
    Panel->SetInfo(p[0], p[1], p[2], p[3], p[4]);
  }
  // Done only on a key press, since SetSequence starts the animation over; the card above is
  // refreshed on each update.
  if (changed && Preview) Preview->SetSequence(CharGraphic[size_t(Choice)], PreviewSequence(Choice));
  TMover::Update();
}

void TPlayerFace::Draw() {
  const TMAP* map = Map();
  ScreenX = WrapSub(FixedPos.X, map ? map->ScrollX : 0) / 1000;
  // Height is drawn as Y plus Z, in thousandths of a pixel. Position {42, 0, 140} without
  // scrolling puts the faces at row 140 and at columns 42, 102, 162 and 222.
  ScreenY = WrapSub(WrapAdd(FixedPos.Y, FixedPos.Z), map ? map->ScrollY : 0) / 1000;
  if (!List || !List->BackBuffer) return;
  const uint8_t flags = MakeDrawFlags(false, false, 0);
  for (int32_t i = 0; i < 4; ++i) {
    const TRect dest = Rect4(ScreenX + 60 * i, ScreenY, 60, 64);
    // Cells of 30 x 32 are drawn at double size.
    if (Image) List->StretchDraw(Image, List->BackBuffer.get(), Rect4(30 * i, 64, 30, 32), dest, flags);
    if (i == Choice) {
      const double t = double(WrapSub(LastUpdate, Born)) / 1000.0;
      // The highlight pulses once a second, from 15/256 up to 255/256 at the half second, so it
      // never fades out entirely.
      const double level = (std::fabs(std::sin(static_cast<double>(kPi) * t) * 240.0) + 15.0) / 256.0;
      List->FillRectEffect(List->BackBuffer.get(), dest, FaceColours[size_t(Choice)], level, 2, flags);
    }
  }
}
