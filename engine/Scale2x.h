// The pixel-art doubler (Scale2x, also called AdvMAME2x) on 8-bit indices.
#pragma once
#include <cstdint>

// Doubles a width x height picture that stands inside a one-pixel border:
// `src` points at the top-left corner of the border, so the centre of output
// block (x, y) is src pixel (x + 1, y + 1) and the border gives the edge
// pixels their neighbours. Writes 2 width x 2 height pixels at `dst`. Each
// picture is addressed through its own pitch; the two must not overlap.
void Scale2x(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width, int32_t height);
