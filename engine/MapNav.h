// Navigation data of a stage map: numbered obstacle regions of blocked cells,
// gap cells squeezed between two cells of one obstacle, corner waypoints per
// obstacle, and the straight-line walks over the cell grid that the enemies'
// route finding and the characters' side probe use.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/Utils.h"

constexpr int32_t kMapColumns = 80;
constexpr int32_t kMapRows = 30;
constexpr int32_t kMapCellCount = kMapColumns * kMapRows;  // 2,400
constexpr int32_t kMapCellPixels = 16;

// Cell points are TPoint: X = column, Y = row.
using k5::TPoint;


struct TNavCell {
  uint8_t Attribute = 0;   // copy of the file cell's attribute: 0 blocked
  int32_t ObstacleId = 0;  // 0 on floor, 1..ObstacleCount on a blocked cell
  bool Gap = false;
};

// Cell points of one obstacle's corner waypoints.
class TPointList {
 public:
  void AddPoint(TPoint p) { points_.push_back(p); }
  void FreePoints() { points_.clear(); }
  int32_t PointCount() const { return static_cast<int32_t>(points_.size()); }
  // (-16, -16) when i is outside 0..PointCount - 1.
  TPoint GetPoint(int32_t i) const {
    if (i < 0 || i >= PointCount()) return {-16, -16};
    return points_[size_t(i)];
  }

 private:
  std::vector<TPoint> points_;
};

// Owning list of point lists; index = obstacle id - 1.
class TPointListList {
 public:
  void AddList(std::unique_ptr<TPointList> list) { lists_.push_back(std::move(list)); }
  void FreeLists() { lists_.clear(); }
  int32_t Count() const { return static_cast<int32_t>(lists_.size()); }
  // nullptr when i is out of range.
  TPointList* GetList(int32_t i) const {
    if (i < 0 || i >= Count()) return nullptr;
    return lists_[size_t(i)].get();
  }

 private:
  std::vector<std::unique_ptr<TPointList>> lists_;
};

// Result of WalkLine.
struct TLineWalk {
  int32_t EndColumn = 0;
  int32_t EndRow = 0;
  int32_t StartColumn = 0;
  int32_t StartRow = 0;
  bool Reached = false;
};

// Step callback of WalkGridLine: Cur is the cell just entered (the callback may
// change it), StepX/StepY the step that led there (both 0 on the first call);
// setting Stop ends the walk.
using TGridStepProc = void (*)(void* Context, TPoint From, TPoint To, TPoint& Cur, int32_t StepX,
                               int32_t StepY, bool& Stop);

// Four-connected staircase walk from From towards To, the minor-axis step
// before the major-axis step of each iteration. It has no end test of its own:
// the callback must stop it (at the latest on reaching To). Last is the cell of
// the last callback, as the callback left it.
void WalkGridLine(TPoint From, TPoint To, TPoint& Last, TGridStepProc Step, void* Context);

class TMapNav {
 public:
  // Rebuilds everything from the 2,400 cell attributes (index r * 80 + c):
  // cells, obstacles, gaps, corner lists.
  void Build(const std::array<uint8_t, kMapCellCount>& attributes);

  std::array<TNavCell, kMapCellCount> NavCells{};
  TPointListList Corners;
  int32_t ObstacleCount = 0;

  // The cell's attribute; 0 outside the grid.
  uint8_t IsFloor(int32_t column, int32_t row) const;
  // The cell's attribute; -1 outside the grid.
  int32_t FloorAt(int32_t column, int32_t row) const;
  // The cell's obstacle id; -1 outside the grid.
  int32_t ObstacleAt(int32_t column, int32_t row) const;
  // True outside the grid, on blocked cells and on gaps.
  bool IsBlockedCell(int32_t column, int32_t row) const;

  // Walk over floor cells between two pixel points (x, z).
  void WalkLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TLineWalk& result) const;
  // The last passable cell before the first blocked one; To when clear; From
  // when From itself is blocked.
  void TraceLine(TPoint from, TPoint to, TPoint& end) const;
  bool LineClear(int32_t c1, int32_t r1, int32_t c2, int32_t r2) const;
  // Obstacle id of the first blocked cell on the line; 0 when the line reaches
  // (c2, r2) on floor; -1 when it ends outside the grid.
  int32_t TraceToObstacle(int32_t c1, int32_t r1, int32_t c2, int32_t r2) const;
  // Pixel variants: cells are the points' logical shift right by 4.
  bool LineClearPx(int32_t x1, int32_t z1, int32_t x2, int32_t z2) const;
  void TraceLinePx(int32_t x1, int32_t z1, int32_t x2, int32_t z2, TPoint& end) const;

 protected:
  void BuildObstacles();
  void BuildGaps();
  void BuildCorners();
};

// Pixel coordinate to cell: logical shift right by 4 of the 32-bit value.
constexpr int32_t PixelToCell(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) >> 4); }
