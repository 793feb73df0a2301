#pragma once

// PNG output shared by the picture-making tools (mkatlas, mkwidgets) and the golden pictures
// of the drawing tests: 8-bit RGB or RGBA pictures, rows top first, written with libpng.

#include <cstdint>
#include <string>
#include <vector>

namespace pngwrite {

// A 0..1 colour value as an 8-bit channel, rounded; values outside the range are clamped.
uint8_t Byte(float value);

// Writes width x height pixels of channels bytes each (3: RGB, 4: RGBA), rows top first, as
// the PNG file. A failure is reported on stderr under the tool's name and answers false.
bool Write(char const* tool, std::string const& file, int width, int height, int channels,
           std::vector<uint8_t> const& pixels);

} // namespace pngwrite
