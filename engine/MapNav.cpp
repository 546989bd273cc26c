#include "engine/MapNav.h"

#include <algorithm>
#include <cstdlib>

namespace {

inline bool InGrid(int64_t c, int64_t r) { return c >= 0 && c < kMapColumns && r >= 0 && r < kMapRows; }
inline int32_t CellIndex(int32_t c, int32_t r) { return r * kMapColumns + c; }
inline int32_t Sign(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Ends the walk at the cell before the first blocked one (gaps count as blocked).
void StopAtBlocked(void* context, TPoint, TPoint to, TPoint& cur, int32_t stepX, int32_t stepY,
                   bool& stop) {
  const TMapNav* nav = static_cast<const TMapNav*>(context);
  stop = true;
  if (nav->IsBlockedCell(cur.X, cur.Y)) {
    cur.X -= stepX;
    cur.Y -= stepY;
  } else if (!(cur == to)) {
    stop = false;
  }
}

}  // namespace

void WalkGridLine(TPoint From, TPoint To, TPoint& Last, TGridStepProc Step, void* Context) {
  // Deltas in 64 bits: the walk stays between From and To, whatever they are.
  const int64_t dc = int64_t(To.X) - From.X;
  const int64_t dr = int64_t(To.Y) - From.Y;
  const int32_t sc = Sign(dc), sr = Sign(dr);
  const int64_t ac = std::llabs(dc), ar = std::llabs(dr);
  TPoint cur = From;
  bool stop = false;
  Step(Context, From, To, cur, 0, 0, stop);
  Last = cur;
  if (stop) return;
  if (ac == 0 && ar == 0) {
    Last = To;
    return;
  }
  int64_t e = 0;
  if (ar < ac) {
    for (;;) {
      e += ar;
      if (e >= ac) {
        e -= ac;
        cur.Y += sr;
        Step(Context, From, To, cur, 0, sr, stop);
        Last = cur;
        if (stop) return;
      }
      cur.X += sc;
      Step(Context, From, To, cur, sc, 0, stop);
      Last = cur;
      if (stop) return;
    }
  } else {
    for (;;) {
      e += ac;
      if (e >= ar) {
        e -= ar;
        cur.X += sc;
        Step(Context, From, To, cur, sc, 0, stop);
        Last = cur;
        if (stop) return;
      }
      cur.Y += sr;
      Step(Context, From, To, cur, 0, sr, stop);
      Last = cur;
      if (stop) return;
    }
  }
}

void TMapNav::Build(const std::array<uint8_t, kMapCellCount>& attributes) {
  for (int32_t i = 0; i < kMapCellCount; ++i) {
    NavCells[size_t(i)].Attribute = attributes[size_t(i)];
    NavCells[size_t(i)].Gap = false;
  }
  BuildObstacles();
  BuildGaps();
  BuildCorners();
}

void TMapNav::BuildObstacles() {
  for (TNavCell& cell : NavCells) cell.ObstacleId = cell.Attribute != 0 ? 0 : -1;
  // 8-connected fill; an explicit stack instead of one call level per cell.
  static constexpr int32_t kDc[8] = {1, 0, -1, 0, 1, 1, -1, -1};
  static constexpr int32_t kDr[8] = {0, 1, 0, -1, -1, 1, -1, 1};
  // Each cell is pushed at most once: it is marked before it is pushed.
  std::array<int32_t, kMapCellCount> stack;
  size_t top = 0;
  int32_t n = 0;
  for (int32_t r = 0; r < kMapRows; ++r) {
    for (int32_t c = 0; c < kMapColumns; ++c) {
      if (NavCells[size_t(CellIndex(c, r))].ObstacleId != -1) continue;
      ++n;
      NavCells[size_t(CellIndex(c, r))].ObstacleId = n;
      stack[top++] = CellIndex(c, r);
      while (top > 0) {
        int32_t at = stack[--top];
        int32_t ac = at % kMapColumns, ar = at / kMapColumns;
        for (int k = 0; k < 8; ++k) {
          int32_t nc = ac + kDc[k], nr = ar + kDr[k];
          if (!InGrid(nc, nr)) continue;
          TNavCell& next = NavCells[size_t(CellIndex(nc, nr))];
          if (next.ObstacleId != -1) continue;
          next.ObstacleId = n;
          stack[top++] = CellIndex(nc, nr);
        }
      }
    }
  }
  ObstacleCount = n;
}

void TMapNav::BuildGaps() {
  for (int32_t r = 0; r < kMapRows; ++r) {
    for (int32_t c = 0; c < kMapColumns; ++c) {
      TNavCell& cell = NavCells[size_t(CellIndex(c, r))];
      if (cell.ObstacleId != 0) continue;
      int32_t left = ObstacleAt(c - 1, r), right = ObstacleAt(c + 1, r);
      if (left != 0 && left == right) {
        cell.Gap = true;
        continue;
      }
      int32_t up = ObstacleAt(c, r - 1), down = ObstacleAt(c, r + 1);
      if (up != 0 && up == down) cell.Gap = true;
    }
  }
}

void TMapNav::BuildCorners() {
  Corners.FreeLists();
  // Cells by obstacle (a counting sort: each obstacle's cells in index
  // order), and the gap cells in index order.
  std::vector<int32_t> start(size_t(ObstacleCount) + 2, 0);
  std::array<int32_t, kMapCellCount> byObstacle;
  std::vector<int32_t> gaps;
  for (int32_t i = 0; i < kMapCellCount; ++i) {
    const TNavCell& cell = NavCells[size_t(i)];
    if (cell.ObstacleId > 0) ++start[size_t(cell.ObstacleId) + 1];
    if (cell.Gap) gaps.push_back(i);
  }
  for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  {
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (int32_t i = 0; i < kMapCellCount; ++i) {
      const int32_t id = NavCells[size_t(i)].ObstacleId;
      if (id > 0) byObstacle[size_t(fill[size_t(id)]++)] = i;
    }
  }
  // The corner grid of one obstacle starts unset; its members' cells and
  // their four neighbours, and every gap cell and its four neighbours, are
  // set to 0; the members' diagonal neighbours to 1 unless already 0. A 0
  // never changes again, so a cell ends as 1 exactly when it is a diagonal
  // neighbour of a member, no member's cross covers it and no gap's cross
  // covers it. The gaps' crosses are the same for every obstacle; the
  // members' marks are stamped with the obstacle number, so each obstacle
  // costs only its own cells.
  std::array<bool, kMapCellCount> gapCross{};
  auto cross = [](int32_t i, auto&& mark) {
    const int32_t c = i % kMapColumns, r = i / kMapColumns;
    const int32_t dc[5] = {0, 1, -1, 0, 0}, dr[5] = {0, 0, 0, 1, -1};
    for (int k = 0; k < 5; ++k)
      if (InGrid(c + dc[k], r + dr[k])) mark(CellIndex(c + dc[k], r + dr[k]));
  };
  for (int32_t i : gaps) cross(i, [&](int32_t j) { gapCross[size_t(j)] = true; });
  std::array<int32_t, kMapCellCount> zeroStamp{}, oneStamp{};
  std::vector<int32_t> ones;
  for (int32_t k = 1; k <= ObstacleCount; ++k) {
    ones.clear();
    for (int32_t m = start[size_t(k)]; m < start[size_t(k) + 1]; ++m) {
      const int32_t i = byObstacle[size_t(m)];
      cross(i, [&](int32_t j) { zeroStamp[size_t(j)] = k; });
      const int32_t c = i % kMapColumns, r = i / kMapColumns;
      const int32_t dc[4] = {1, -1, 1, -1}, dr[4] = {1, 1, -1, -1};
      for (int d = 0; d < 4; ++d) {
        if (!InGrid(c + dc[d], r + dr[d])) continue;
        const int32_t j = CellIndex(c + dc[d], r + dr[d]);
        if (oneStamp[size_t(j)] == k) continue;
        oneStamp[size_t(j)] = k;
        ones.push_back(j);
      }
    }
    // In index order: a walk over the span the marks cover when that is
    // cheaper than sorting them.
    auto list = std::make_unique<TPointList>();
    auto add = [&](int32_t j) {
      if (zeroStamp[size_t(j)] != k && !gapCross[size_t(j)]) list->AddPoint({j % kMapColumns, j / kMapColumns});
    };
    if (!ones.empty()) {
      const auto [lo, hi] = std::minmax_element(ones.begin(), ones.end());
      const size_t span = size_t(*hi - *lo) + 1;
      if (span <= ones.size() * 8) {
        for (int32_t j = *lo; j <= *hi; ++j)
          if (oneStamp[size_t(j)] == k) add(j);
      } else {
        std::sort(ones.begin(), ones.end());
        for (int32_t j : ones) add(j);
      }
    }
    Corners.AddList(std::move(list));
  }
}

uint8_t TMapNav::IsFloor(int32_t column, int32_t row) const {
  if (!InGrid(column, row)) return 0;
  return NavCells[size_t(CellIndex(column, row))].Attribute;
}

int32_t TMapNav::FloorAt(int32_t column, int32_t row) const {
  if (!InGrid(column, row)) return -1;
  return NavCells[size_t(CellIndex(column, row))].Attribute;
}

int32_t TMapNav::ObstacleAt(int32_t column, int32_t row) const {
  if (!InGrid(column, row)) return -1;
  return NavCells[size_t(CellIndex(column, row))].ObstacleId;
}

bool TMapNav::IsBlockedCell(int32_t column, int32_t row) const {
  if (!InGrid(column, row)) return true;
  const TNavCell& cell = NavCells[size_t(CellIndex(column, row))];
  return !(cell.Attribute != 0 && !cell.Gap && cell.ObstacleId == 0);
}

void TMapNav::WalkLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TLineWalk& result) const {
  // Cells from logical shifts lie in 0..2^28 - 1: no sum below overflows.
  int32_t c = PixelToCell(x1), r = PixelToCell(y1);
  const int32_t c2 = PixelToCell(x2), r2 = PixelToCell(y2);
  result.StartColumn = c;
  result.StartRow = r;
  const int32_t sc = c < c2 ? 1 : -1;
  const int32_t sr = r < r2 ? 1 : -1;
  const int32_t w = std::abs(c2 - c) + 1;
  const int32_t h = std::abs(r2 - r) + 1;
  int32_t e = 0;
  result.Reached = true;
  // One Bresenham walk along the longer axis; IsFloor sees c and r through the references.
  auto walk = [&](int32_t& major, int32_t majorEnd, int32_t majorStep, int32_t& minor, int32_t minorStep,
                  int32_t majorLen, int32_t minorLen) {
    while (major != majorEnd) {
      e += minorLen;
      if (e > majorLen) {
        e -= majorLen;
        minor += minorStep;
      }
      if (IsFloor(c, r) == 0) {
        result.Reached = false;
        break;
      }
      major += majorStep;
    }
  };
  if (w >= h) {
    walk(c, c2, sc, r, sr, w, h);
  } else {
    walk(r, r2, sr, c, sc, h, w);
  }
  result.EndColumn = c;
  result.EndRow = r;
}

void TMapNav::TraceLine(TPoint from, TPoint to, TPoint& end) const {
  // Every cell outside the grid is blocked, so this walk never leaves it.
  WalkGridLine(from, to, end, StopAtBlocked, const_cast<TMapNav*>(this));
}

bool TMapNav::LineClear(int32_t c1, int32_t r1, int32_t c2, int32_t r2) const {
  TPoint end;
  TraceLine({c1, r1}, {c2, r2}, end);
  return end == TPoint{c2, r2};
}

int32_t TMapNav::TraceToObstacle(int32_t c1, int32_t r1, int32_t c2, int32_t r2) const {
  // The walk of WalkGridLine that stops on the first blocked cell inside the
  // grid or at the end cell. Cells outside the grid never stop it, so a walk
  // between far-away cells would take up to 2^33 steps; the walk is monotone in
  // both axes, so the cells before its entry into the grid are skipped in
  // closed form and the walk ends as soon as it leaves the grid for good.
  // The answer is that of the plain walk.
  const int64_t dc = int64_t(c2) - c1, dr = int64_t(r2) - r1;
  const int32_t sc = Sign(dc), sr = Sign(dr);
  const TPoint to{c2, r2};

  // Result when the walk stands on (c, r); false to go on.
  auto gone = [&](int64_t c, int64_t r) {
    return (c < 0 && sc <= 0) || (c >= kMapColumns && sc >= 0) || (r < 0 && sr <= 0) || (r >= kMapRows && sr >= 0);
  };
  int32_t answer = 0;
  auto visit = [&](int64_t c, int64_t r) -> bool {
    if (InGrid(c, r)) {
      if (NavCells[size_t(CellIndex(int32_t(c), int32_t(r)))].Attribute == 0 || (c == to.X && r == to.Y)) {
        answer = ObstacleAt(int32_t(c), int32_t(r));
        return true;
      }
      return false;
    }
    if ((c == to.X && r == to.Y) || gone(c, r)) {
      answer = -1;  // every later cell, the end cell too, lies outside
      return true;
    }
    return false;
  };
  if (visit(c1, r1)) return answer;

  // Major axis M (the one with more steps; rows on a tie), minor axis m.
  const bool rowsMajor = !(std::llabs(dr) < std::llabs(dc));
  const int64_t aM = rowsMajor ? std::llabs(dr) : std::llabs(dc);
  const int64_t am = rowsMajor ? std::llabs(dc) : std::llabs(dr);
  const int32_t sM = rowsMajor ? sr : sc, sm = rowsMajor ? sc : sr;
  const int64_t M0 = rowsMajor ? r1 : c1, m0 = rowsMajor ? c1 : r1;
  const int64_t hiM = (rowsMajor ? kMapRows : kMapColumns) - 1, him = (rowsMajor ? kMapColumns : kMapRows) - 1;

  // First iteration that can hold a cell inside the grid (minus one).
  int64_t lo = 0;
  if (!InGrid(c1, r1)) {
    int64_t needM = sM > 0 ? -M0 : M0 - hiM;  // major steps before the range
    int64_t loM = needM - 1;
    int64_t loMinor = 0;
    int64_t needm = sm > 0 ? -m0 : (sm < 0 ? m0 - him : 0);  // minor steps before the range
    if (needm > 0 && am > 0) {
      __int128 num = __int128(needm) * aM;  // first j with floor(j * am / aM) >= needm
      __int128 j = (num + am - 1) / am;
      loMinor = int64_t(j) - 1;
    }
    lo = std::max<int64_t>(std::max(loM, loMinor) - 1, 0);
    if (lo > aM) lo = aM;
  }
  int64_t q = int64_t(__int128(lo) * am / aM);
  int64_t e = int64_t(__int128(lo) * am - __int128(q) * aM);
  int64_t M = M0 + sM * lo, m = m0 + sm * q;
  auto cellC = [&] { return rowsMajor ? m : M; };
  auto cellR = [&] { return rowsMajor ? M : m; };
  for (int64_t i = lo; i < aM; ++i) {
    e += am;
    if (e >= aM) {
      e -= aM;
      m += sm;
      if (visit(cellC(), cellR())) return answer;
    }
    M += sM;
    if (visit(cellC(), cellR())) return answer;
  }
  return ObstacleAt(c2, r2);  // not reached: the last step lands on the end cell
}

bool TMapNav::LineClearPx(int32_t x1, int32_t z1, int32_t x2, int32_t z2) const {
  return LineClear(PixelToCell(x1), PixelToCell(z1), PixelToCell(x2), PixelToCell(z2));
}

void TMapNav::TraceLinePx(int32_t x1, int32_t z1, int32_t x2, int32_t z2, TPoint& end) const {
  TraceLine({PixelToCell(x1), PixelToCell(z1)}, {PixelToCell(x2), PixelToCell(z2)}, end);
}
