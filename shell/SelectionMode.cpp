/*
 * Runs the fighter choice as a mode. The constructor loads the images and adds the objects, Run
 * steps the world, and the chooser among those objects sets Finished through CurrentGame when a
 * fighter is taken.
 */
#include "shell/SelectionMode.h"

#include "engine/Globals.h"
#include "engine/PaletteManager.h"
#include "shell/RotateZoomBackground.h"
#include "shell/SelectObjects.h"

TSelectMode::TSelectMode() {
  Movers = std::make_unique<TMoverList>("SP05.bmp", 8, true);
  Movers->ShowMap = false;
  Movers->PanelLayout = false;
  for (const char* image : {"SP03.bmp", "SP05.bmp", "SP07.bmp", "SP09.bmp", "face_s.bmp"}) Movers->GetSurface(image);
  // The objects are created while CurrentGame is still empty.
  CurrentGame = nullptr;
  Movers->AddMover(new TPSelect(Movers.get()));
  Movers->AddMover(new TPlayerPlay(Movers.get()));
  Movers->AddMover(new TPlayerFace(Movers.get()));
  Movers->AddMover(new TRotZoomer(Movers.get()));
  // Must precede the first frame step, since the chooser finishes the mode through this pointer.
  CurrentGame = this;
  Movers->LoadPalette("SP05.bmp");
  Movers->FrameStep(true);
  Movers->PlayMusic("R03.wav");
}

TSelectMode::~TSelectMode() { Movers.reset(); }

void TSelectMode::Run() {
  Movers->FrameStep(true);
  if (Movers->Keys && Movers->Keys->ButtonState(7) == ksPressed) {
    if (ModeStack) {
      // Drops the codes waiting beneath, so that leaving here does not go on into a stage.
      ModeStack->Clear();
      ModeStack->Push(gmTitle);
    }
    if (Movers->Pal) Movers->Pal->FadeOut(0, 500);
    Finished = true;
  }
  if (Movers->Count() == 0) Finished = true;
}
