#include "base/color.h"

namespace {

// Channel to byte: scale, clamp, truncate towards zero. Outside values saturate and NaN
// gives 0, so no float reaches the integer conversion out of range.
uint8_t ChannelByte(float channel)
{
	float const scaled = channel * 255.0f;
	if (!(scaled > 0.0f))
		return 0;
	if (scaled >= 255.0f)
		return 255;
	return static_cast<uint8_t>(scaled);
}

} // namespace

TColor32::TColor32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
	: mValue(uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue)
{
}

TColor32::TColor32(TColor const& color)
	: TColor32(ChannelByte(color.r), ChannelByte(color.g), ChannelByte(color.b),
	           ChannelByte(color.a))
{
}
