// The corner waypoints of every obstacle equal those of the plain rule on a
// whole grid per obstacle (set the members' crosses and the gaps' crosses to
// 0, the members' diagonals to 1 unless 0, collect the 1s in index order),
// on maps from nearly empty to nearly full of blocked cells.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/MapNav.h"

namespace {

std::vector<std::vector<TPoint>> PlainCorners(const TMapNav& nav) {
  auto in = [](int32_t c, int32_t r) { return c >= 0 && c < kMapColumns && r >= 0 && r < kMapRows; };
  std::vector<std::vector<TPoint>> out;
  for (int32_t k = 1; k <= nav.ObstacleCount; ++k) {
    std::vector<int32_t> grid(kMapCellCount, -1);
    auto zero = [&](int32_t c, int32_t r) {
      if (in(c, r)) grid[size_t(r * kMapColumns + c)] = 0;
    };
    auto one = [&](int32_t c, int32_t r) {
      if (in(c, r) && grid[size_t(r * kMapColumns + c)] != 0) grid[size_t(r * kMapColumns + c)] = 1;
    };
    auto cross = [&](int32_t c, int32_t r) {
      zero(c, r);
      zero(c + 1, r);
      zero(c - 1, r);
      zero(c, r + 1);
      zero(c, r - 1);
    };
    for (int32_t i = 0; i < kMapCellCount; ++i) {
      if (nav.NavCells[size_t(i)].ObstacleId != k) continue;
      const int32_t c = i % kMapColumns, r = i / kMapColumns;
      cross(c, r);
      one(c + 1, r + 1);
      one(c - 1, r + 1);
      one(c + 1, r - 1);
      one(c - 1, r - 1);
    }
    for (int32_t i = 0; i < kMapCellCount; ++i)
      if (nav.NavCells[size_t(i)].Gap) cross(i % kMapColumns, i / kMapColumns);
    std::vector<TPoint> list;
    for (int32_t i = 0; i < kMapCellCount; ++i)
      if (grid[size_t(i)] == 1) list.push_back({i % kMapColumns, i / kMapColumns});
    out.push_back(list);
  }
  return out;
}

std::vector<std::vector<TPoint>> BuiltCorners(const TMapNav& nav) {
  std::vector<std::vector<TPoint>> out;
  for (int32_t i = 0; i <= nav.ObstacleCount + 1; ++i) {
    const TPointList* list = nav.Corners.GetList(i);
    if (list == nullptr) continue;
    std::vector<TPoint> points;
    for (int32_t p = 0; p < list->PointCount(); ++p) points.push_back(list->GetPoint(p));
    out.push_back(points);
  }
  return out;
}

TEST(MapNavCorners, EqualThePlainRuleOnRandomMaps) {
  std::mt19937 rng(12345);
  for (int density : {2, 10, 30, 50, 70, 90, 98}) {
    for (int n = 0; n < 30; ++n) {
      std::array<uint8_t, kMapCellCount> attributes;
      for (uint8_t& a : attributes) a = int(rng() % 100) < density ? 0 : 1;
      TMapNav nav;
      nav.Build(attributes);
      ASSERT_EQ(BuiltCorners(nav), PlainCorners(nav)) << density << " " << n;
    }
  }
}

}  // namespace
