// Feeds arbitrary bytes to the MVC4 font reader, asks every metric of every glyph, and runs
// the outline programs of the first glyphs through the rasteriser, bounded by the file's end,
// with and without outline bands. The first byte picks the scale.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "text/minivecdraw.h"
#include "text/mvec.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size > (1u << 20))
		return 0;
	unsigned char* bytes = new unsigned char[size ? size : 1];
	if (size)
		std::memcpy(bytes, data, size);
	TMvecFont font(bytes, uint32_t(size));

	float sum = font.GetAscent() + font.GetDescent() + font.GetLeading(true) + font.GetLeading(false);
	for (int i = -1; i <= font.GetGlyphCount(); ++i) {
		sum += font.GetGlyphMinX(i) + font.GetGlyphMaxX(i) + font.GetGlyphAdvance(i) + font.GetGlyphScaleY(i);
		font.GetGlyphData(i);
	}
	for (unsigned long code : {32ul, 65ul, 87ul, 0x2100ul})
		font.GetGlyphIndex(code);

	// A fresh rasteriser per input: its glyph cache is keyed by program address, which a
	// later input's allocation may reuse.
	auto rasteriser = std::make_unique<TQmMiniVecDraw>();
	rasteriser->Calibrate();
	float const scale = size > 0 ? float(data[0]) / 64.0f : 1.0f;
	rasteriser->mScaleX = scale;
	rasteriser->mScaleY = scale;
	rasteriser->mItalic = size > 1 && (data[1] & 1);
	rasteriser->mOutlineWidth[0] = size > 1 && (data[1] & 2) ? 1.5f : 0.0f;
	rasteriser->mOutlineWidth[1] = size > 1 && (data[1] & 4) ? 3.0f : 0.0f;
	rasteriser->Start(10.25f, 20.5f, nullptr);
	int const count = font.GetGlyphCount() < 16 ? font.GetGlyphCount() : 16;
	for (int i = 0; i < count; ++i)
		rasteriser->Draw(font.GetGlyphData(i), i * 7, -i * 5, font.GetDataEnd());
	DrawBox(rasteriser.get(), -3, -40, 50, 2, 0, 0);
	rasteriser->Stop();
	return sum == 12345.678f ? 1 : 0;
}
