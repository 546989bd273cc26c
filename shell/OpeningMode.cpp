/*
 * Plays a scripted two-actor scene in a mover list of its own. The mode's constructor sets up the
 * list, the timed actors and the music, and Run then advances one frame a call. Control comes back
 * through TOpenMan, a mover inside that list, which reads the keys and sets Finished on
 * CurrentGame.
 */
#include "shell/OpeningMode.h"

#include "engine/MessageWindow.h"
#include "engine/Globals.h"
#include "engine/PaletteManager.h"
#include "shell/CutsceneActors.h"

TOpenMan::TOpenMan(TMoverList* list) : TMover(list), Keys(std::make_unique<TKeyManager>(GameDI)) {}

TOpenMan::~TOpenMan() {
  Keys.reset();
  GameSpeed = 10;
}

void TOpenMan::Update() {
  TMover::Update();
  if (Keys && List) Keys->Update(GameDI ? GameDI->States() : plat::StateSet{}, List->Time);
  // Reset before the buttons are read, so releasing them brings the speed back to 10; two held
  // buttons still give 50, not more.
  GameSpeed = 10;
  for (int32_t b = 0; b < 6; ++b)
    if (Keys && Keys->ButtonDown(b)) GameSpeed = 50;
  if (Keys && Keys->ButtonState(6) == ksPressed) {
    if (List && List->Pal) List->Pal->FadeOut(0, 300);
    if (CurrentGame) CurrentGame->Finished = true;
    Dead = true;
  }
}

TOpeningMode::TOpeningMode() {
  if (GameDD) {
    GameDD->ClearBackBuffer();
    GameDD->Flip();
    GameDD->ClearBackBuffer();
  }
  Movers = std::make_unique<TMoverList>("SP05.BMP", 8, true);
  Movers->LoadPalette("sp05.bmp");
  Movers->AddMover(new TOpenMan(Movers.get()));
  auto* manager = new TAnimeManager(Movers.get());
  manager->Schedule(0, 11, TPos3{200, 0, 120}, OpeningScript1);
  manager->Schedule(0, 10, TPos3{-60, 0, 130}, OpeningScript2);
  Movers->AddMover(manager);
  Movers->ShowMap = false;
  Movers->PanelLayout = false;
  Movers->ForceMessageBox = true;
  if (Movers->MessageBox) {
    Movers->MessageBox->SpeedX = 15;
    Movers->MessageBox->SetTypeSound("po.wav");
  }
  // Set before the first frame step, because TOpenMan::Update finishes whatever mode CurrentGame
  // names.
  CurrentGame = this;
  Movers->FrameStep(true);
  Movers->PlayMusic("newbgm.wav");
  if (Movers->Pal) Movers->Pal->FadeIn(0, 300);
}

TOpeningMode::~TOpeningMode() {
  if (ModeStack) ModeStack->Push(gmOpeningEnd);
  Movers.reset();
}

void TOpeningMode::Run() { Movers->FrameStep(true); }
