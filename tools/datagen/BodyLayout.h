// Layout shared by every body sheet (SP03/05/07/09, SP_BN, SP_B0) and the face
// sheet, for the writer of the pose file.
//
// Body sheets: 16 columns of 56 x 56 cells, pose p in the cell at
// ((p mod 16) * 56, (p div 16) * 56), poses 0-159 (10 rows, 896 x 560).
// Figures face left (facing -1, unmirrored) and stand on the cell's bottom row.
// Poses 160-255 have no cell of their own: they show pose 0.
//
// Face sheet face_s.bmp: 24 x 26 cells, column = expression, row = FaceRow,
// 8 columns x 18 rows (192 x 468). In a face cell the head's centre is at
// (kFaceHeadX, kFaceHeadY); FaceOffset(p) puts it onto the head of pose p.
#pragma once
#include <cstdint>

namespace datagen {

constexpr int32_t kPoseCell = 56;
constexpr int32_t kPoseColumns = 16;
constexpr int32_t kPoseCount = 160;  // poses with a cell of their own
constexpr int32_t kBodySheetWidth = kPoseColumns * kPoseCell;                               // 896
constexpr int32_t kBodySheetHeight = (kPoseCount + kPoseColumns - 1) / kPoseColumns * kPoseCell;  // 560

constexpr int32_t kFaceCellW = 24;
constexpr int32_t kFaceCellH = 26;
constexpr int32_t kFaceColumns = 8;
constexpr int32_t kFaceRows = 18;
constexpr int32_t kFaceHeadX = 12;
constexpr int32_t kFaceHeadY = 14;

// Face columns (expressions).
enum FaceColumn : uint8_t {
  kFaceNormal = 0,
  kFaceShout = 1,   // attacking
  kFaceHurt = 2,
  kFaceLying = 3,   // eyes shut, turned a quarter (lying on the back)
  kFaceDizzy = 4,
  kFaceTired = 5,
  kFaceUpsideDown = 6,  // eyes shut, upside down (thrown, tumbling)
  kFaceTipped = 7,      // eyes shut, turned a quarter the other way (head towards the front)
};

struct PoseCellInfo {
  int32_t left, top;       // body cell in the body sheet (56 x 56)
  int32_t faceX, faceY;    // face offset in the cell for facing -1
  uint8_t faceColumn;
  bool lying;              // the body lies on the floor
  bool attacking;          // a striking pose of the attack sequences, or a thrown body (it strikes others)
  bool vulnerable;         // false for the dodges (106-111, 141-146) and the get-up (132-136)
};

// Cell, face offset and expression of pose p (0-255; 160-255 as pose 0).
// Striking poses (attacking, except the thrown bodies) show the shouting face.
PoseCellInfo PoseCell(int32_t pose);

}  // namespace datagen
