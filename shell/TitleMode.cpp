/*
 * Runs a fire on palette indices with a four-item menu burning in it. Run handles the keys, lets
 * TTitleFire burn one step, copies the result to the back buffer and then draws the selected item
 * into the fire's own surface, where it fuels the next burn. Confirm, Escape and the idle timeout
 * leave their outcome in Cursor and set Finished. The destructor translates Cursor into the codes
 * of the modes that follow, so Cursor must not change after that point.
 */
#include "shell/TitleMode.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Utilities.h"
#include "engine/Globals.h"
#include "engine/PlayerNotices.h"
#include "engine/RandomTable.h"
#include "platform/Arith.h"
#include "platform/Files.h"

// ======================================================================
// TTitleFire
// ======================================================================

TTitleFire::TTitleFire(TK5GL2DEngine* engine) : Engine(engine) {
  // Four 8-bit pixels add up to at most 1020, so 1024 entries a column cover every sum Burn can
  // form.
  ColumnDivide.assign(size_t(kWidth) * kSums, 0);
  Cooler.assign(size_t(kWidth) * kHeight, 0);

  Surface = Engine->CreateSurface(kWidth, kHeight);
  Surface->SetTransparentColor(0);
  Surface->SetColor(kFloor);
  Engine->RectangleXYWH(Surface.get(), MakeXYWH(0, 0, kWidth, kHeight), uint8_t(dfFill | dfOpaque));

  Logo = Engine->CreateSurface(0, 0);
  Logo->SetTransparentColor(48);
  Logo->LoadFromFile(GraphicsDir + "titlelogo.bmp");
  Message = Engine->CreateSurface(0, 0);
  Message->SetTransparentColor(48);
  Message->LoadFromFile(GraphicsDir + "titlemessage.bmp");

  RowOffset = 0;

  // The file's rows run bottom-up: its first row becomes the last.
  std::vector<uint8_t> rows(Cooler.size());
  ReadFileBlock(rows.data(), int32_t(rows.size()), GraphicsDir + "cooler.bmp", kCoolerOffset);
  for (int32_t r = 0; r < kHeight; ++r)
    std::copy_n(rows.begin() + std::ptrdiff_t(r) * kWidth, kWidth,
                Cooler.begin() + std::ptrdiff_t(kHeight - 1 - r) * kWidth);

  // Results below kFloor are lifted to it: 47 becomes 50, while 198 stays 198.
  for (int32_t i = 0; i < 256; ++i) HeatColour[size_t(i)] = uint8_t(i < kFloor ? kFloor : i);
  BuildTables(3.98);
}

TTitleFire::~TTitleFire() = default;

// The divisor shrinks towards both sides, so the edges stay slightly hotter: a sum of 800 gives
// 201 in column 160 (800 / 3.98) but 203 in column 0 (800 / 3.94).
void TTitleFire::BuildTables(double divisor) {
  Divisor = divisor;
  for (int32_t c = 0; c < kWidth; ++c) {
    const double d = double(std::abs(c - 160)) / 160.0;
    const double e = 0.04 * d * d * d;
    const long double q = static_cast<long double>(divisor) - static_cast<long double>(e);
    for (int32_t k = 0; k < kSums; ++k) {
      const int32_t v = SafeRound(static_cast<long double>(k) / q);
      // The cap protects the 8-bit store: 1020 / 3.98 rounds to 256, which would wrap to 0 and
      // turn the hottest spot cold.
      ColumnDivide[size_t(c) * kSums + size_t(k)] = uint8_t(std::min(v, 254));
    }
  }
}

// Logo and message are drawn before the burn, so they are smeared in the same step. When the
// random draw skips the logo, its old pixels burn on without fresh heat, which makes it flicker.
void TTitleFire::Step() {
  RowOffset = (RowOffset + 1) % kHeight;
  if (RuntimeRandom(4) != 0)
    Engine->Draw(Surface.get(), 0, 24, Logo.get(), MakeXYWH(0, 0, Logo->GetWidth(), Logo->GetHeight()), 0);
  Engine->Draw(Surface.get(), 0, kHeight - Message->GetHeight(), Message.get(),
               MakeXYWH(0, 0, Message->GetWidth(), Message->GetHeight()), 0);
  Burn();
}

void TTitleFire::Burn() {
  uint8_t* bits = Surface->GetBits();
  if (bits == nullptr) return;
  const ptrdiff_t pitch = Surface->GetPitch();
  // Each pixel reads the row below it and the two rows around that one, none
  // of them written yet in this pass: in place equals double-buffered.
  for (int32_t y = 0; y <= kHeight - 3; ++y) {
    uint8_t* row = bits + pitch * y;
    const uint8_t* below = row + pitch;
    const uint8_t* below2 = below + pitch;
    // As RowOffset grows, a given cooler value meets a row one higher at each step, so the cooling
    // pattern rises with the flames.
    const int32_t q = (y + 1 + RowOffset) % kHeight;
    for (int32_t x = 1; x <= kWidth - 2; ++x) {
      const int32_t s = below[x - 1] + below[x + 1] + row[x] + below2[x];
      // A sum of 800 in column 160 gives 201; a cooler value of 3 leaves 198. A sum of 200 gives
      // 50, then 47, which HeatColour lifts back to 50. The table's cap and the test for negatives
      // keep the index within 0..254.
      const int32_t v = int32_t(ColumnDivide[size_t(x) * kSums + size_t(s)]) - Cooler[size_t(x) * kHeight + size_t(q)];
      row[x] = HeatColour[size_t(v < 0 ? 0 : v)];
    }
  }
}

// ======================================================================
// TTitle
// ======================================================================

TTitle::TTitle() {
  DemoStarted = false;
  MenuActive = true;
  Keys = std::make_unique<TKeyManager>(GameDI);
  Movers = std::make_unique<TMoverList>("titlelogo.bmp", 8, false);
  Movers->GetSurface("system.bmp");
  Movers->GetSurface("select2.bmp");
  IdleSince = Movers->Time;
  Movers->ShowMap = false;
  Movers->PanelLayout = false;
  // Needs the world's engine, so the world has to exist first.
  Fire = std::make_unique<TTitleFire>(Movers->Engine.get());
  CurrentGame = this;
  MenuStrip = Movers->GetSurface("select2.bmp");
  Movers->LoadPalette("titlelogo.bmp");
  Movers->FrameStep(true);
  Movers->PlayMusic("title.wav");
}

TTitle::~TTitle() {
  if (ModeStack != nullptr) {
    switch (Cursor) {
      case 0:
      case 1:
      case 2:
        // The stage code lies beneath the selection, which therefore runs first. Adding Cursor
        // requires the three stage codes to be consecutive.
        ModeStack->PushMany({gmStage1 + Cursor, gmSelect});
        break;
      case 3:
        ModeStack->Push(gmReplayViewer);
        break;
      case kCursorDemo:
        ModeStack->Push(gmDemo);
        break;
      default:
        ModeStack->Push(gmQuit);
        break;
    }
    // Pushed last, so loading comes before the modes chosen above.
    if (!plat::FileExists(GraphicsDir + "SP05.BMP.Effect")) ModeStack->Push(gmLoading);
  }
  Keys.reset();
  // The fire's surfaces come from the engine it borrows from the world, so it goes before the
  // world does.
  Fire.reset();
  Movers.reset();
}

void TTitle::DrawFire() {
  Fire->Step();
  DrawSurface(Movers->Engine.get(), Fire->Surface.get(), Movers->BackBuffer.get(), 0, 0,
              MakeRect(0, 0, TTitleFire::kWidth, TTitleFire::kHeight), dfOpaque);
}

void TTitle::Run() {
  Keys->Update(Keys->Input != nullptr ? Keys->Input->States() : plat::StateSet{}, Movers->Time);
  if (MenuActive && !DemoStarted) {
    if (Keys->DirKeyState(dkUp) == ksPressed) {
      Cursor = plat::WrapSub(Cursor, 1);
      // The idle time restarts even when the clamp below leaves the cursor where it was, as with
      // Up on item 0.
      IdleSince = Movers->Time;
    }
    if (Keys->DirKeyState(dkDown) == ksPressed) {
      Cursor = plat::WrapAdd(Cursor, 1);
      IdleSince = Movers->Time;
    }
    Cursor = std::clamp(Cursor, 0, 3);
    if (Keys->ButtonState(0) == ksPressed || Keys->ButtonState(6) == ksPressed) {
      Movers->PlaySound("burning.wav", false);
      Movers->Pal->FadeOut(0x000000, 1000);
      Finished = true;
      // Also keeps the idle check and the menu drawing further down from running in this same
      // call.
      MenuActive = false;
    }
    // After the confirm keys: Escape wins when both arrive together.
    if (Keys->ButtonState(7) == ksPressed) {
      Movers->Pal->FadeOut(0x000000, 500);
      Cursor = kCursorQuit;
      Finished = true;
      MenuActive = false;
    }
  }
  DrawFire();
  // Measured on the world's clock with wrapping subtraction; exactly 20000 ms does not yet start
  // the demo.
  if (MenuActive && !DemoStarted && plat::WrapSub(Movers->Time, IdleSince) > kIdleLimit) {
    DemoStarted = true;
    Movers->Pal->FadeOut(0xFFFFFF, 800);
    Finished = true;
    Cursor = kCursorDemo;
  }
  if (MenuActive) {
    // The item shifts by 0 or 1 pixel at random. It is drawn after DrawFire has copied the
    // surface, so it reaches the screen one Run later, already burnt once. Cursor 2 takes the
    // strip's band from row 80 to 120.
    const int32_t jitter = RuntimeRandom(2);
    const int32_t top = plat::WrapMul(Cursor, kBandHeight);
    Movers->DrawImage(MenuStrip, Fire->Surface.get(), 64 + jitter, 144, MakeRect(0, top, 200, top + kBandHeight),
                      true, false, 1.0, 0);
  }
  // A file the last play could not save is told at the top of the title.
  ShowPlayerNotices(*Movers, true);
  Movers->FrameStep(true);
}
