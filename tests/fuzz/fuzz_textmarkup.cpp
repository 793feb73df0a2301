// Feeds arbitrary text to the markup parser and the text layout: the bytes are the text of a
// graphic in the built-in font, laid out in a box whose size the first two bytes pick, then
// queried and drawn into a small pixel buffer. Each tag the parser accepts at the start of
// the input is also applied to a state of its own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/minivecdraw.h"
#include "text/textgraphic.h"
#include "text/textstate.h"

namespace {

class TBuffer : public TQmMiniVecDraw::TPixelTarget {
public:
	bool Lock(uint8_t** pixels, int32_t* width, int32_t* height, int32_t* pitch) override
	{
		*pixels = reinterpret_cast<uint8_t*>(mData.data());
		*width = *height = *pitch = 64;
		return true;
	}
	void Unlock() override {}
	std::vector<uint32_t> mData = std::vector<uint32_t>(64 * 64);
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size < 2 || size > 4096)
		return 0;
	unsigned const width = data[0];
	unsigned const flags = data[1] & 15;
	// The text type holds no zero byte: the text ends at the first one.
	std::string const text(reinterpret_cast<char const*>(data + 2), size - 2);

	TTextState state;
	state.Reset("__DEFAULT", 16, TColor(1, 1, 1, 1));
	char const* p = text.c_str();
	for (int n = 0; n < 64; ++n) {
		int consumed = 0, pad = 0, tab = 0;
		bool lineBreak = false, cursor = false, alignChanged = false;
		if (!state.ParseTag(p, &consumed, &lineBreak, &pad, &cursor, &alignChanged, &tab))
			break;
		p += consumed;
	}

	static TQmMiniVecDraw* rasteriser = [] {
		auto* r = new TQmMiniVecDraw();
		r->Calibrate();
		return r;
	}();
	TTextGraphic::SetRasteriser(rasteriser);
	TTextGraphic::mLegacyLineWrap = (data[1] & 16) != 0;

	std::unique_ptr<TTextGraphic> g = TTextGraphic::Create(text.c_str(), width, 64, flags,
	                                                       "__DEFAULT", 16, TColor(1, 1, 1, 1));
	TRect bounds;
	g->GetTextBounds(&bounds, 1.0f);
	g->GetMaxScroll(1.0f, 2);
	TPoint const point(width / 2, 8);
	g->Rollover(&point, 0);
	g->mScroll = float(data[1] >> 5) * 0.5f;
	g->Draw(TVec2(0, 0), 64, 1.0f, 0, 1.0f, std::make_shared<TBuffer>());
	return 0;
}
