// Minimal writer of an 8-bit uncompressed bottom-up bitmap file (screenshots).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Pixels.h"

namespace plat {

std::vector<uint8_t> EncodeBmp8(const Image8& image);

}  // namespace plat
