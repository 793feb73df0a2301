#pragma once

// A real window with its OpenGL context under the X server of the tests, and pixel reads
// of the drawing buffer.
#include "base/color.h"
#include "app/platform.h"
#include "render/renderer.h"
#include "render/vertexset.h"
#include "gl/gldisplayhandler.h"
#include "platform/platformdata.h"

#include <gtest/gtest.h>
#include <SDL.h>


#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

inline std::ostream& operator<<(std::ostream& out, TColor32 const& c)
{
	return out << "(" << int(c.Red()) << "," << int(c.Green()) << "," << int(c.Blue()) << ","
	           << int(c.Alpha()) << ")";
}

// Each channel within tol of the expected one.
inline ::testing::AssertionResult NearColor(TColor32 got, TColor32 want, int tol = 1)
{
	auto off = [tol](int a, int b) { return std::abs(a - b) > tol; };
	if (off(got.Red(), want.Red()) || off(got.Green(), want.Green()) ||
	    off(got.Blue(), want.Blue()) || off(got.Alpha(), want.Alpha()))
		return ::testing::AssertionFailure() << "got " << got << ", want " << want;
	return ::testing::AssertionSuccess();
}

class GLWindowTest : public ::testing::Test {
protected:
	void OpenDisplay(unsigned width, unsigned height)
	{
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
		mPlatform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
		mPlatform->SetDisplay(width, height, false);
		mHandler = TGLDisplayHandler::GetInstance();
		mRenderer = TRenderer::GetInstance();
		ASSERT_NE(mHandler, nullptr);
	}

	void SetUp() override
	{
		if (!std::getenv("DISPLAY"))
			GTEST_SKIP() << "needs an X server (DISPLAY)";
	}

	// The set-up of a test that opens its display first: false when the test is skipped or
	// the display did not open (the caller's SetUp then stops).
	bool SetUpDisplay(unsigned width, unsigned height)
	{
		GLWindowTest::SetUp();
		if (IsSkipped())
			return false;
		OpenDisplay(width, height);
		return !HasFatalFailure();
	}

	void TearDown() override
	{
		mPlatform.reset();
		SDL_Quit();
	}

	TColor32 Pixel(int32_t x, int32_t y)
	{
		TColor32 c;
		mHandler->ReadPixels(x, y, 1, 1, &c);
		return c;
	}

	// A quad over (left, top)-(right, bottom) of the viewport, every corner the colour.
	static void Quad(TTransformedLitVert* out, float left, float top, float right, float bottom,
	                 TColor32 color)
	{
		TVec2 corners[4] = {TVec2(left, top), TVec2(right, top), TVec2(right, bottom),
		                    TVec2(left, bottom)};
		TVec2 uv[2] = {TVec2(0, 0), TVec2(1, 1)};
		CreateVertsFromRect(TVec2(), out, corners, uv, TMat3(), 1.0f, TColor(1, 1, 1, 1));
		for (int i = 0; i < 4; ++i)
			out[i].mDiffuse = color;
	}

	std::unique_ptr<TPlatform> mPlatform;
	TGLDisplayHandler* mHandler = nullptr;
	TRenderer* mRenderer = nullptr;
};
