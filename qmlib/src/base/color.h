#pragma once

#include <bit>
#include <cstdint>

// Float colour, channels 0..1.
class TColor {
public:
	TColor() = default;
	TColor(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}

	bool operator==(TColor const&) const = default;

	float r = 0.0f;
	float g = 0.0f;
	float b = 0.0f;
	float a = 0.0f;
};

// Packed colour: one word alpha << 24 | red << 16 | green << 8 | blue. On the little-endian
// targets we build for, its bytes in memory are blue, green, red, alpha, so arrays of TColor32
// are texture pixels that OpenGL reads as GL_BGRA with GL_UNSIGNED_INT_8_8_8_8_REV.
class TColor32 {
public:
	// Transparent black.
	TColor32() = default;
	TColor32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
	// The packed word as it is.
	explicit TColor32(uint32_t value) : mValue(value) {}
	// Each channel times 255, clamped to 0..255 and truncated (1.0 gives 255, 0.5 gives 127;
	// NaN gives 0).
	explicit TColor32(TColor const& color);

	bool operator==(TColor32 const&) const = default;

	uint32_t Value() const { return mValue; }

	uint8_t Alpha() const { return static_cast<uint8_t>(mValue >> 24); }
	uint8_t Red() const { return static_cast<uint8_t>(mValue >> 16); }
	uint8_t Green() const { return static_cast<uint8_t>(mValue >> 8); }
	uint8_t Blue() const { return static_cast<uint8_t>(mValue); }

	void SetAlpha(uint8_t alpha) { SetByte(24, alpha); }
	void SetRed(uint8_t red) { SetByte(16, red); }
	void SetGreen(uint8_t green) { SetByte(8, green); }
	void SetBlue(uint8_t blue) { SetByte(0, blue); }

private:
	void SetByte(int shift, uint8_t byte)
	{
		mValue = (mValue & ~(0xffu << shift)) | (uint32_t(byte) << shift);
	}

	uint32_t mValue = 0;
};

static_assert(sizeof(TColor32) == 4, "texture pixels are arrays of TColor32");
static_assert(std::endian::native == std::endian::little,
              "TColor32 pixels are handed to OpenGL as BGRA bytes");
