#pragma once

// Reading a texture's texels back in the toolkit tests.

#include "base/color.h"
#include "render/texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace tktest {

// The texel (x, y) of the texture, through Lock; a failed lock fails the test and reads as
// the default colour.
inline TColor32 Texel(std::shared_ptr<TTexture> const& t, uint32_t x, uint32_t y)
{
	TColor32* px = nullptr;
	uint32_t pitch = 0;
	EXPECT_TRUE(t && t->Lock(&px, &pitch));
	TColor32 c = px ? px[size_t(y) * pitch + x] : TColor32();
	if (t)
		t->Unlock();
	return c;
}

} // namespace tktest
