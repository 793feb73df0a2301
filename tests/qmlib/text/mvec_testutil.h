#pragma once

// Hand-built MVC4 font files and outline programs for the font and rasteriser tests.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/byteorder.h"

namespace mvectest {

using Bytes = std::vector<unsigned char>;

// An outline program; coordinates in font units, stored as fixed point (x 128).
struct Program {
	Bytes bytes;

	Program& Op(uint8_t op)
	{
		bytes.push_back(op);
		return *this;
	}
	Program& Point(float x, float y)
	{
		AppendLE16(bytes, uint16_t(int16_t(std::lround(x * 128.0f))));
		AppendLE16(bytes, uint16_t(int16_t(std::lround(y * 128.0f))));
		return *this;
	}
	Program& Layer() { return Op(1); }
	Program& Fill(uint8_t n) { return Op(2).Op(n); }
	Program& Fill2(uint8_t n) { return Op(3).Op(n); }
	Program& Move(float x, float y) { return Op(4).Point(x, y); }
	Program& Line(float x, float y) { return Op(5).Point(x, y); }
	Program& Curve(float cx, float cy, float x, float y) { return Op(6).Point(cx, cy).Point(x, y); }
	Program& Color(uint8_t r, uint8_t g, uint8_t b) { return Op(7).Op(r).Op(g).Op(b); }
	Program& End() { return Op(8); }
	// A closed axis-aligned rectangle contour.
	Program& Rect(float x0, float y0, float x1, float y1)
	{
		return Move(x0, y0).Line(x1, y0).Line(x1, y1).Line(x0, y1).Line(x0, y0);
	}
};

struct Glyph {
	uint32_t code;
	int16_t minX, maxX, top, bottom, advance; // fixed point
	Bytes program = {8};
};

// Fixed point of font units.
inline int16_t Fx(float units) { return int16_t(std::lround(units * 128.0f)); }

// A font file of the glyphs in the order given (callers keep them sorted).
inline Bytes BuildFont(std::vector<Glyph> const& glyphs)
{
	Bytes file = {'M', 'V', 'C', '4'};
	AppendLE16(file, uint16_t(glyphs.size()));
	for (int i = 0; i < 6; ++i)
		file.push_back(0xA5);
	uint32_t offset = uint32_t(12 + 18 * glyphs.size());
	Bytes programs;
	for (Glyph const& g : glyphs) {
		AppendLE32(file, g.code);
		AppendLE16(file, uint16_t(g.minX));
		AppendLE16(file, uint16_t(g.maxX));
		AppendLE16(file, uint16_t(g.top));
		AppendLE16(file, uint16_t(g.bottom));
		AppendLE16(file, uint16_t(g.advance));
		AppendLE32(file, offset + uint32_t(programs.size()));
		programs.insert(programs.end(), g.program.begin(), g.program.end());
	}
	file.insert(file.end(), programs.begin(), programs.end());
	return file;
}

// A copy made with array new, as TMvecFont takes ownership of its bytes. Exactly the size
// given, so that the sanitizer catches any read past the end.
inline unsigned char* NewCopy(Bytes const& bytes)
{
	unsigned char* copy = new unsigned char[bytes.empty() ? 1 : bytes.size()];
	if (!bytes.empty())
		std::memcpy(copy, bytes.data(), bytes.size());
	return copy;
}

} // namespace mvectest
