/*
 * Shows a wait message and does the loading mode's whole job inside the constructor. A mover list
 * with one TShowMessage draws a single frame, then the engine's Setup builds its data. Finished is
 * set before the constructor returns, so the main loop calls Run once more and then deletes the
 * mode.
 */
#include "shell/LoadingMode.h"

#include "engine/Utilities.h"
#include "engine/Globals.h"
#include "platform/Cp932.h"

// ======================================================================
// TShowMessage
// ======================================================================

TShowMessage::TShowMessage(TMoverList* list) : TMover(list) {}

TShowMessage::~TShowMessage() { Lines.clear(); }

void TShowMessage::Draw() {
  if (List == nullptr || List->BackBuffer == nullptr) return;
  // FixedPos counts thousandths of a pixel: a Z of 100000 puts the first line at y = 100.
  ScreenX = FixedPos.X / 1000;
  ScreenY = FixedPos.Z / 1000;
  TK5Canvas* canvas = List->BackBuffer->GetCanvas();
  if (canvas == nullptr) return;
  canvas->Reset();
  canvas->SetFontSize(10);
  canvas->SetBrushClear(true);
  for (size_t i = 0; i < Lines.size(); ++i) {
    const std::string& line = Lines[i];
    const int32_t x = 160 - canvas->TextWidth(line) / 2;
    const int32_t y = ScreenY + int32_t(i) * canvas->TextHeight(line);
    TextOutBordered(canvas, x, y, line, plat::Rgb(255, 255, 255), plat::Rgb(96, 96, 96), 0);
  }
}

// ======================================================================
// TLoadingMode
// ======================================================================

TLoadingMode::TLoadingMode() {
  // NextMode publishes a mode after its constructor returns, but this one already draws a frame
  // while being constructed.
  CurrentGame = this;
  const std::string path = GraphicsDir + PlayPaletteFile;
  Movers = std::make_unique<TMoverList>(path, 8, false);
  Movers->ShowMap = false;
  Movers->PanelLayout = false;
  TShowMessage* message = new TShowMessage(Movers.get());
  message->SetPosition(MakePos3(0, 0, 100));
  message->SpeedX = message->SpeedY = message->SpeedZ = 0;
  message->AddLine(plat::Cp932("データを作成中です。"));
  message->AddLine(plat::Cp932("しばらくお待ちください..."));
  message->AddLine("");
  message->AddLine(plat::Cp932("CPU速度によっては、一分くらいかかるかもしれません。"));
  Movers->AddMover(message);
  // Setup blocks, so the frame with the message has to be drawn first.
  Run();
  Movers->Engine->Setup(path, path + ".Palette", path + ".Effect");
  Finished = true;
}

TLoadingMode::~TLoadingMode() { Movers.reset(); }

void TLoadingMode::Run() { Movers->FrameStep(true); }
