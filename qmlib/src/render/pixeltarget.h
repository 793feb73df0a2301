#pragma once

#include <cstdint>

// A pixel surface of 32-bit pixels stored blue, green, red, alpha. Lock gives the first
// pixel, the size and the row pitch in pixels; false when it cannot be locked. Textures are
// pixel targets; the glyph rasteriser above draws into them through this interface.
class TPixelTarget {
public:
	virtual ~TPixelTarget() = default;
	virtual bool Lock(uint8_t** pixels, int32_t* width, int32_t* height, int32_t* pitchPixels) = 0;
	virtual void Unlock() = 0;
};
