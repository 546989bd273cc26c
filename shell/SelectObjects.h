// The objects of the character-selection screen: the title sprite, a static
// panel, the chooser of the four faces (which reads the input and records the
// choice), the profile card and the animated preview.
#pragma once
#include <array>
#include <memory>
#include <span>
#include <string>

#include "engine/KeyManager.h"
#include "engine/Caches.h"
#include "engine/World.h"

class TPSelect : public TMover {
 public:
  explicit TPSelect(TMoverList* list);
};

class TPlayerPlay : public TMover {
 public:
  explicit TPlayerPlay(TMoverList* list);
};

class TPlayerPanel : public TMover {
 public:
  explicit TPlayerPanel(TMoverList* list);
  void SetInfo(const std::string& name, const std::string& style, const std::string& line1, const std::string& line2,
               const std::string& line3);
  void Draw() override;
  std::array<std::string, 5> Profile;  // name, style, three lines (CP932)
};

class THuman : public TMover {
 public:
  explicit THuman(TMoverList* list);
  // A new preview of graphic index code; the last element of poses is the speed.
  void SetSequence(int32_t code, std::span<const int32_t> poses);
  void Animate() override;
  void Draw() override;
  TAniDataList Frames;
  TK5GL2DSurface* FaceImage = nullptr;
  int32_t CharCode = 0;
};

class TPlayerFace : public TMover {
 public:
  explicit TPlayerFace(TMoverList* list);
  void Update() override;
  void Draw() override;

  bool InputEnabled = true;
  int32_t Choice = 0;
  std::unique_ptr<TKeyManager> Keys;
  TPlayerPanel* Panel = nullptr;  // owned by the world
  THuman* Preview = nullptr;      // owned by the world
  bool Chosen = false;

  void MoverFreed(TMover* gone) override;
};

// Preview pose sequences by choice; the last element is the speed.
std::span<const int32_t> PreviewSequence(int32_t choice);
// The five profile strings of a choice (CP932).
std::array<std::string, 5> CharacterProfile(int32_t choice);
