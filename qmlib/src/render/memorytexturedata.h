#pragma once

#include "render/texturedata.h"

#include <vector>

// Texture surfaces kept in main memory: the texture data of every texture when no OpenGL
// back end is installed (tests, tools). Surfaces are sized like GPU ones (powers of two,
// square when the renderer asks for it, exact for slow textures), so loading behaves the
// same; copies between memory textures copy texels, copies to the screen draw nothing.
class TMemoryTextureData : public TTextureData {
public:
	TMemoryTextureData() = default;

	void Release() override {}
	void Restore() override {}
	bool FillSurface(uint32_t w, uint32_t h, TColor32* pixels) override;
	bool CreateSurface(uint32_t w, uint32_t h, bool clear) override;
	void CopyPixels(int32_t x, int32_t y, TRect const* source,
	                std::shared_ptr<TTexture> destination) override;
	void Clear() override;
	bool Lock(TColor32** pixels, uint32_t* pitch) override;
	void Unlock() override;
	void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, TColor const& color,
	              bool avoidIf16Bit) override;
	void ProcessColor() override;

	bool IsColorKeyed() const { return mColorKeyed; }

private:
	std::vector<TColor32> mPixels;
	bool mColorKeyed = false;
};
