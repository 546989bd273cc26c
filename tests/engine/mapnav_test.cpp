// Navigation data and line tests of the stage map.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/MapNav.h"

namespace {

using Attrs = std::array<uint8_t, kMapCellCount>;

// All floor, then '#' cells of the picture blocked, its top-left at (c0, r0).
Attrs Picture(const std::vector<std::string>& rows, int c0 = 0, int r0 = 0) {
  // A declared std::array of bytes holds indeterminate values, so the fill has to come before the
  // picture is stamped in. 1 is floor and 0 is blocked; picture characters other than '#' keep the
  // floor value.
  Attrs a;
  a.fill(1);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c] == '#') a[size_t((r0 + int(r)) * kMapColumns + c0 + int(c))] = 0;
  return a;
}

// The index is not range-checked: c must lie in 0..79 and r in 0..29. With 80 columns, Block(a,
// 20, 2) clears entry 180.
void Block(Attrs& a, int c, int r) { a[size_t(r * kMapColumns + c)] = 0; }

// The list must not be null. GetList returns null for an index past the last obstacle, so the
// tests assert Corners.Count() before they come here.
std::vector<TPoint> Points(const TPointList* list) {
  std::vector<TPoint> out;
  for (int i = 0; i < list->PointCount(); ++i) out.push_back(list->GetPoint(i));
  return out;
}

// A window of the navigation data as text: '.' floor, the obstacle id (one
// digit) on blocked cells, 'g' on gaps, 'c' on corner cells of any obstacle.
std::vector<std::string> Render(const TMapNav& nav, int c0, int r0, int w, int h) {
  std::vector<std::string> out(size_t(h), std::string(size_t(w), '.'));
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      // The window must lie wholly inside the grid, since this index is unchecked. Corner points
      // are clipped to the window further down instead.
      const TNavCell& cell = nav.NavCells[size_t((r0 + r) * kMapColumns + c0 + c)];
      if (cell.ObstacleId > 0) out[size_t(r)][size_t(c)] = char('0' + cell.ObstacleId % 10);
      if (cell.Gap) out[size_t(r)][size_t(c)] = 'g';
    }
  // Corners go in last and overwrite whatever the cell pass wrote. List k belongs to obstacle id k
  // + 1, since ids start at 1 and lists at 0.
  for (int k = 0; k < nav.Corners.Count(); ++k) {
    const TPointList* list = nav.Corners.GetList(k);
    for (int i = 0; i < list->PointCount(); ++i) {
      TPoint p = list->GetPoint(i);
      if (p.X >= c0 && p.X < c0 + w && p.Y >= r0 && p.Y < r0 + h) out[size_t(p.Y - r0)][size_t(p.X - c0)] = 'c';
    }
  }
  return out;
}

// The plain walk of the end-on-non-floor callback, as the reference.
int32_t TraceToObstacleReference(const TMapNav& nav, int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
  TPoint last;
  WalkGridLine(
      {c1, r1}, {c2, r2}, last,
      [](void* ctx, TPoint, TPoint to, TPoint& cur, int32_t, int32_t, bool& stop) {
        const TMapNav* n = static_cast<const TMapNav*>(ctx);
        // Stop is set first so that the early return on a blocked cell ends the walk there.
        // FloorAt gives -1 outside the grid, not 0, so a line may start outside, cross the border
        // and go on to its target.
        stop = true;
        if (n->FloorAt(cur.X, cur.Y) == 0) return;
        if (!(cur == to)) stop = false;
      },
      const_cast<TMapNav*>(&nav));
  // The answer is read from the cell the walk ended on: an obstacle id on a blocked cell, 0 on
  // floor, -1 outside the grid.
  return nav.ObstacleAt(last.X, last.Y);
}

std::vector<TPoint> Walk(TPoint from, TPoint to) {
  struct Ctx {
    std::vector<TPoint> cells;
    std::vector<std::pair<int, int>> steps;
  } ctx;
  TPoint last;
  // The callback captures nothing and gets its state through the context pointer. It records the
  // cell before deciding to stop, so both the start and the target appear in the result.
  WalkGridLine(
      from, to, last,
      [](void* c, TPoint, TPoint t, TPoint& cur, int32_t, int32_t, bool& stop) {
        static_cast<Ctx*>(c)->cells.push_back(cur);
        stop = cur == t;
      },
      &ctx);
  EXPECT_EQ(last, to);
  return ctx.cells;
}

TEST(MapNav, UShapedObstacleIdsGapsAndCorners) {
  // A lone cell in row 2 is met first by the row scan: id 1; the U is id 2.
  Attrs a = Picture({"#.#",
                     "#.#",
                     "###"},
                    10, 5);
  Block(a, 20, 2);
  TMapNav nav;
  nav.Build(a);
  ASSERT_EQ(nav.ObstacleCount, 2);
  // The cell (11, 4) is diagonal to (10, 5) but lies directly above the gap (11, 5), whose cross
  // rules it out. That leaves only the four outer corners of the U.
  EXPECT_EQ(Render(nav, 8, 0, 15, 10), (std::vector<std::string>{
                                          "...............",
                                          "...........c.c.",
                                          "............1..",
                                          "...........c.c.",
                                          ".c...c.........",
                                          "..2g2..........",
                                          "..2g2..........",
                                          "..222..........",
                                          ".c...c.........",
                                          "...............",
                                      }));
  EXPECT_EQ(nav.ObstacleAt(20, 2), 1);
  for (auto [c, r] : std::vector<std::pair<int, int>>{{10, 5}, {10, 6}, {10, 7}, {11, 7}, {12, 7}, {12, 6}, {12, 5}})
    EXPECT_EQ(nav.ObstacleAt(c, r), 2) << c << "," << r;
  // A gap is still floor and carries no obstacle id, yet IsBlockedCell below answers true for it.
  // Code that asks one question cannot rely on the other.
  EXPECT_EQ(nav.ObstacleAt(11, 5), 0);

  // The inside of the U is squeezed between cells of one obstacle.
  int gaps = 0;
  for (const TNavCell& cell : nav.NavCells) gaps += cell.Gap;
  EXPECT_EQ(gaps, 2);
  EXPECT_TRUE(nav.NavCells[5 * 80 + 11].Gap);
  EXPECT_TRUE(nav.NavCells[6 * 80 + 11].Gap);
  EXPECT_TRUE(nav.IsBlockedCell(11, 5));
  EXPECT_FALSE(nav.IsBlockedCell(11, 4));

  ASSERT_EQ(nav.Corners.Count(), 2);
  EXPECT_EQ(Points(nav.Corners.GetList(0)), (std::vector<TPoint>{{19, 1}, {21, 1}, {19, 3}, {21, 3}}));
  // The cells diagonal to the U's inner corners touch the gaps: not corners.
  EXPECT_EQ(Points(nav.Corners.GetList(1)), (std::vector<TPoint>{{9, 4}, {13, 4}, {9, 8}, {13, 8}}));

  // Through the gap: not clear, but no obstacle stands in the way of the trace.
  EXPECT_FALSE(nav.LineClear(11, 2, 11, 6));
  TPoint end;
  nav.TraceLine({11, 2}, {11, 6}, end);
  EXPECT_EQ(end, (TPoint{11, 4}));
  EXPECT_EQ(nav.TraceToObstacle(11, 2, 11, 6), 0);
  EXPECT_EQ(nav.TraceToObstacle(11, 2, 11, 9), 2);
}

TEST(MapNav, FullWidthWallHasAnEmptyCornerList) {
  Attrs a = Picture({std::string(80, '#'), std::string(80, '#')});
  Block(a, 40, 10);
  TMapNav nav;
  nav.Build(a);
  ASSERT_EQ(nav.ObstacleCount, 2);
  ASSERT_EQ(nav.Corners.Count(), 2);
  EXPECT_EQ(Render(nav, 0, 0, 6, 4), (std::vector<std::string>{"111111", "111111", "......", "......"}));
  // The diagonals of row 1 fall in row 2, but each of those cells is also directly below a wall
  // cell and so is no corner. The empty list still takes its place, which keeps list index and
  // obstacle id in step.
  EXPECT_EQ(nav.Corners.GetList(0)->PointCount(), 0);
  EXPECT_EQ(Points(nav.Corners.GetList(1)), (std::vector<TPoint>{{39, 9}, {41, 9}, {39, 11}, {41, 11}}));
  EXPECT_EQ(nav.Corners.GetList(2), nullptr);
  EXPECT_EQ(nav.Corners.GetList(-1), nullptr);
  EXPECT_EQ(nav.Corners.GetList(0)->GetPoint(-1), (TPoint{-16, -16}));
  // Four points occupy indices 0 to 3, so 4 is the first one past the end and yields the same
  // (-16, -16) as a negative index.
  EXPECT_EQ(nav.Corners.GetList(1)->GetPoint(4), (TPoint{-16, -16}));
}

TEST(MapNav, DiagonalCellsFormOneObstacle) {
  Attrs a = Picture({"#..",
                     ".#.",
                     "..#"},
                    30, 10);
  TMapNav nav;
  nav.Build(a);
  // Cells that touch only at a corner join into one obstacle. Each cell's diagonals that are
  // members themselves are not corners, which leaves 8 of the 12 diagonals.
  ASSERT_EQ(nav.ObstacleCount, 1);
  EXPECT_EQ(Render(nav, 28, 8, 7, 7), (std::vector<std::string>{
                                          ".......",
                                          ".c.c...",
                                          "..1.c..",
                                          ".c.1.c.",
                                          "..c.1..",
                                          "...c.c.",
                                          ".......",
                                      }));
  EXPECT_EQ(nav.ObstacleAt(30, 10), 1);
  EXPECT_EQ(nav.ObstacleAt(32, 12), 1);
  EXPECT_EQ(Points(nav.Corners.GetList(0)), (std::vector<TPoint>{
                                               {29, 9}, {31, 9}, {32, 10}, {29, 11}, {33, 11}, {30, 12}, {31, 13}, {33, 13}}));
}

TEST(MapNav, FloodFillOverEveryCell) {
  Attrs all{};  // every cell blocked: one region of 2,400 cells
  TMapNav nav;
  nav.Build(all);
  EXPECT_EQ(nav.ObstacleCount, 1);
  for (const TNavCell& cell : nav.NavCells) {
    EXPECT_EQ(cell.ObstacleId, 1);
    EXPECT_FALSE(cell.Gap);
  }
  EXPECT_EQ(nav.Corners.GetList(0)->PointCount(), 0);

  Attrs checker;  // diagonal steps only: still one region
  // Cells with an even column plus row are blocked. Cell 1 is therefore floor between the blocked
  // cells 0 and 2, which makes it a gap.
  for (int i = 0; i < kMapCellCount; ++i) checker[size_t(i)] = ((i % 80 + i / 80) % 2) ? 1 : 0;
  nav.Build(checker);
  EXPECT_EQ(nav.ObstacleCount, 1);
  EXPECT_TRUE(nav.NavCells[1].Gap);

  Attrs floor;
  floor.fill(1);
  nav.Build(floor);  // a rebuild drops the old lists
  EXPECT_EQ(nav.ObstacleCount, 0);
  EXPECT_EQ(nav.Corners.Count(), 0);
  // On a map without obstacles the trace runs to its target and answers 0, in either direction.
  EXPECT_EQ(nav.TraceToObstacle(0, 0, 79, 29), 0);
  EXPECT_EQ(nav.TraceToObstacle(70, 3, 2, 28), 0);
}

TEST(MapNav, OutOfGridAnswers) {
  Attrs a = Picture({"#"});
  TMapNav nav;
  nav.Build(a);
  // Outside the grid the answers differ by method: ObstacleAt and FloorAt give -1, IsFloor gives 0
  // and IsBlockedCell gives true. FloorAt thus tells a blocked cell (0) from no cell at all, which
  // IsFloor does not.
  EXPECT_EQ(nav.ObstacleAt(-1, 0), -1);
  EXPECT_EQ(nav.ObstacleAt(0, 30), -1);
  EXPECT_EQ(nav.IsFloor(-1, 0), 0);
  EXPECT_EQ(nav.FloorAt(0, 30), -1);
  EXPECT_EQ(nav.FloorAt(0, 0), 0);
  EXPECT_TRUE(nav.IsBlockedCell(80, 0));
  EXPECT_TRUE(nav.IsBlockedCell(0, 0));
  EXPECT_FALSE(nav.IsBlockedCell(1, 0));
}

TEST(MapNav, StaircaseStepsMinorAxisFirst) {
  // Each step changes one coordinate only, so a line cannot slip between two blocked cells that
  // touch diagonally. Here the row changes at (2, 0), before the last column step. With equal
  // distances, as in the next case, the column moves first.
  EXPECT_EQ(Walk({0, 0}, {3, 1}), (std::vector<TPoint>{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}}));
  EXPECT_EQ(Walk({2, 2}, {0, 0}), (std::vector<TPoint>{{2, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}}));
  EXPECT_EQ(Walk({0, 0}, {1, 3}), (std::vector<TPoint>{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 3}}));
  EXPECT_EQ(Walk({4, 4}, {4, 4}), (std::vector<TPoint>{{4, 4}}));
}

TEST(MapNav, LineTestsFromBlockedStartsAndOfZeroLength) {
  Attrs a = Picture({"#"}, 5, 5);
  Block(a, 0, 0);
  TMapNav nav;
  nav.Build(a);
  TPoint end;
  // A blocked start ends the trace at once, with the start itself as the end, so an end equal to
  // the start does not show that the cell is free.
  nav.TraceLine({5, 5}, {9, 5}, end);
  EXPECT_EQ(end, (TPoint{5, 5}));
  nav.TraceLine({6, 6}, {6, 6}, end);
  EXPECT_EQ(end, (TPoint{6, 6}));
  EXPECT_TRUE(nav.LineClear(6, 6, 6, 6));
  nav.TraceLine({2, 5}, {9, 5}, end);
  EXPECT_EQ(end, (TPoint{4, 5}));
  // Cell (0, 0) is met first by the row scan and has id 1, so the cell at (5, 5) has id 2.
  EXPECT_EQ(nav.TraceToObstacle(2, 5, 9, 5), 2);
  EXPECT_EQ(nav.TraceToObstacle(5, 5, 5, 5), 2);
  EXPECT_EQ(nav.TraceToObstacle(6, 6, 6, 6), 0);
  EXPECT_EQ(nav.TraceToObstacle(6, 6, 90, 6), -1);

  TLineWalk w;
  nav.WalkLine(0, 0, 0, 0, w);  // no step: reached, though cell (0, 0) is blocked
  EXPECT_TRUE(w.Reached);
  EXPECT_EQ(w.EndColumn, 0);
  EXPECT_EQ(w.EndRow, 0);
  // WalkLine takes pixels, 16 to a cell. Its end is the blocked cell it ran into, column 5,
  // whereas TraceLine above reports column 4, the cell before it.
  nav.WalkLine(2 * 16, 5 * 16 + 3, 9 * 16, 5 * 16, w);
  EXPECT_FALSE(w.Reached);
  EXPECT_EQ(w.StartColumn, 2);
  EXPECT_EQ(w.EndColumn, 5);
  EXPECT_EQ(w.EndRow, 5);
  nav.WalkLine(6 * 16, 6 * 16, 6 * 16 + 80, 6 * 16 + 1, w);  // the end cell is not tested
  EXPECT_TRUE(w.Reached);
  EXPECT_EQ(w.EndColumn, 11);
  EXPECT_EQ(w.EndRow, 6);
  // The target is pixel 1296, column 81. The walk stops at column 80, the first one outside, and
  // so does not reach it.
  nav.WalkLine(76 * 16, 6 * 16, 76 * 16 + 80, 6 * 16 + 1, w);  // leaves the grid
  EXPECT_FALSE(w.Reached);
  EXPECT_EQ(w.EndColumn, 80);
}

TEST(MapNav, PixelVariantsShiftLogically) {
  Attrs a;
  a.fill(1);
  TMapNav nav;
  nav.Build(a);
  // Pixel (1279, 479) is the last one of the grid, in cell (79, 29).
  EXPECT_TRUE(nav.LineClearPx(0, 0, 79 * 16 + 15, 29 * 16 + 15));
  EXPECT_FALSE(nav.LineClearPx(-1, 0, 16, 0));  // -1 lands in column 0x0FFFFFFF
  TPoint end;
  nav.TraceLinePx(-16, 32, 100, 32, end);
  EXPECT_EQ(end, (TPoint{0x0FFFFFFF, 2}));
  // Pixel 20000 is column 1250, but the end is the last free cell inside the grid, column 79. A
  // start outside the grid, as above, comes back unchanged.
  nav.TraceLinePx(40, 40, 20000, 40, end);
  EXPECT_EQ(end, (TPoint{79, 2}));
  TLineWalk w;
  nav.WalkLine(-1, 0, 0, 0, w);
  EXPECT_EQ(w.StartColumn, 0x0FFFFFFF);
  EXPECT_FALSE(w.Reached);
}

TEST(MapNav, TraceToObstacleMatchesThePlainWalk) {
  std::mt19937 rng(7);
  Attrs a;
  // About one cell in six is blocked. The fixed seed makes a failing case repeatable.
  for (uint8_t& v : a) v = (rng() % 6 == 0) ? 0 : 1;
  TMapNav nav;
  nav.Build(a);
  std::uniform_int_distribution<int32_t> near(-40, 120), far(-1500, 1500);
  for (int i = 0; i < 4000; ++i) {
    // Every fourth line uses the far range, giving 1000 long lines and 3000 near ones. Both ranges
    // exceed the grid on all sides, so lines start, end and pass outside it as well.
    auto& d = (i % 4 == 0) ? far : near;
    int32_t c1 = d(rng), r1 = d(rng), c2 = d(rng), r2 = d(rng);
    ASSERT_EQ(nav.TraceToObstacle(c1, r1, c2, r2), TraceToObstacleReference(nav, c1, r1, c2, r2))
        << c1 << "," << r1 << " -> " << c2 << "," << r2;
  }
}

TEST(MapNav, TraceToObstacleBetweenFarCellsEndsAtOnce) {
  Attrs a;
  a.fill(1);
  Block(a, 7, 7);
  Block(a, 50, 5);
  TMapNav nav;
  nav.Build(a);
  // The ends lie 4,000,000,000 cells apart, more than an int32_t difference can hold. The
  // cell-by-cell reference is too slow at this distance, so these lines are compared with shorter
  // ones that cross the grid in the same cells.
  const int32_t big = 2000000000;
  EXPECT_EQ(nav.TraceToObstacle(-big, 5, big, 5), nav.ObstacleAt(50, 5));
  EXPECT_EQ(nav.TraceToObstacle(-big, -big, big, big), nav.TraceToObstacle(-100, -100, 100, 100));
  EXPECT_EQ(nav.TraceToObstacle(-100, -100, 100, 100), TraceToObstacleReference(nav, -100, -100, 100, 100));
  // This line stays far left of the grid in both of its columns, so it ends outside and answers
  // -1.
  EXPECT_EQ(nav.TraceToObstacle(-big, 3, -big + 1, big), -1);
  EXPECT_EQ(nav.TraceToObstacle(big, big, -big, -big), nav.TraceToObstacle(100, 100, -100, -100));
  // Both ends have equal column and row, so the line follows the main diagonal and meets (7, 7)
  // although the distance is 2^32 - 1.
  EXPECT_EQ(nav.TraceToObstacle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), nav.ObstacleAt(7, 7));
}

}  // namespace
