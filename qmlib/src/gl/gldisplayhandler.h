#pragma once

#include "base/color.h"
#include "base/mat.h"
#include "base/rect.h"
#include "render/renderer.h"
#include "base/str.h"

#include <cstdint>
#include <memory>
#include <vector>

class TGLSurface;
class TTexture;
class TVertexSet;

// Colours and power of OpenGL's lighting material.
struct TMaterial {
	TColor mDiffuse;
	TColor mAmbient;
	TColor mSpecular;
	TColor mEmissive;
	float mPower = 0.0f;
};

// A light of the 3D path; nothing fills the light slots.
struct TLight {
	TColor mDiffuse;
	TVec3 mPosition;
};

// The renderer's OpenGL back end: a singleton owning the fixed-function state of the drawing
// surface (display W x H, origin top left, y downwards). OpenGL rows count upwards, so every
// viewport and scissor rectangle is mirrored. While a render target of w x h is open, drawing
// goes to the top-left w x h corner of the buffer, mirrored vertically there, so that copying
// the area into the texture yields the texture's top row first.
//
// The game draws into an offscreen framebuffer of the display size, which is shown scaled
// and letterboxed in the window at each present; without framebuffer objects it draws
// straight into the window's back buffer.
//
// Main thread only, with the platform's OpenGL context current for every operation that
// touches OpenGL (construction, options and the pure queries do not).
class TGLDisplayHandler {
public:
	// An OpenGL viewport or scissor box: x, y from the bottom left, width, height.
	struct TGLBox {
		int32_t x = 0;
		int32_t y = 0;
		int32_t width = 0;
		int32_t height = 0;
		bool operator==(TGLBox const&) const = default;
	};

	// ---- lifetime and queries ----
	// Replaces the instance with a new one.
	static TGLDisplayHandler* CreateInstance();
	static TGLDisplayHandler* GetInstance() { return sInstance.get(); }
	static void DeleteInstance();
	~TGLDisplayHandler();
	TGLDisplayHandler(TGLDisplayHandler const&) = delete;
	TGLDisplayHandler& operator=(TGLDisplayHandler const&) = delete;

	void GetDisplay(unsigned* width, unsigned* height, bool* fullScreen) const;
	bool IsFullscreen() const;
	void GetViewport(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
	bool GetTextureSquareFlag() const { return mSquareOnly; }
	bool IsSquareOnly() const { return mSquareOnly; }
	bool GetAvoidFillRect() const { return mAvoidFillRect; }
	bool GetUseHardwareCursors() const { return mUseHardwareCursors; }
	bool RenderTargetIsScreen() const { return mRenderTarget == nullptr; }
	// The mouse in game pixels.
	TPoint GetMouse() const;
	void RebuildDisplay() {}
	size_t GetViewportDepth() const { return mViewports.size(); }
	int32_t GetBlendMode() const { return mBlendMode; }

	// ---- set-up ----
	// Prepares OpenGL for a display of width x height (the flags are not consulted). Each
	// call adds one whole-display entry to the viewport stack.
	void SetDisplay(unsigned width, unsigned height, bool flag1, bool flag2, bool flag3,
	                bool flag4);

	// ---- frames ----
	bool BeginDraw(bool keepPrevious);
	// Without present: flush. With it: the software cursor when it belongs on screen.
	void EndDraw(bool present);
	// After the renderer has left its frame: the armed capture, then with present the swap.
	void PostEndDraw(bool present);
	// Shows the drawing buffer in a window drawable of the given size, scaled to fit with
	// black bars; the box the picture fills is returned in window pixels, y downwards.
	TGLBox Present(int32_t drawableWidth, int32_t drawableHeight);
	// Game pixels of the drawing buffer (rows top down) into out (width x height, row by row);
	// pixels outside the buffer read as zero. For the capture of pictures and for tests.
	void ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, TColor32* out);

	// ---- viewports and scissor ----
	void PushViewport(int32_t left, int32_t top, int32_t right, int32_t bottom);
	void PopViewport();
	void SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom);
	void SetClipRectangle(TURect const& rect);
	// Limits the frame's drawing to the rectangle (screen pixels) on top of every clip; only
	// with the offscreen buffer, which keeps the rest of the last picture. Null lifts it.
	bool SetFrameLimit(TRect const* rect);
	// Where the pointer is drawn over the frame now; false when it is not drawn.
	bool GetCursorRect(TRect* rect) const;
	TURect GetClipRectangle() const { return mClipRect; }

	// The OpenGL viewport for a viewport of the display W x H (targetHeight 0: no render
	// target open); false when it is empty after clamping to the display.
	static bool MapViewport(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t W,
	                        int32_t H, int32_t targetHeight, TGLBox* out);
	// The OpenGL scissor box for a clipping rectangle (width and height never negative).
	static TGLBox MapScissor(TURect const& rect, int32_t H, int32_t targetHeight);

	// ---- modes and matrices ----
	bool Begin2d();
	void End2d();
	bool Begin3d();
	void End3d();
	void SetBlendMode(TRenderer::EBlendMode mode) { mBlendMode = int32_t(mode); }
	void SetCullMode(TRenderer::ECullMode mode);
	void SetWorldMatrix(TMat4 const* m);
	void SetViewMatrix(TMat4 const* m);
	void SetProjectionMatrix(TMat4 const* m);
	void SetPerspectiveProjection(float nearZ, float farZ, float fov, float aspect);
	void SetMaterial(TMaterial const* material);

	// ---- options and cursor ----
	void SetOption(str name, str value);
	// The software cursor image and its hot spot; an empty pointer draws no cursor (the
	// platform shows the system's cursor instead).
	void SetCursor(std::shared_ptr<TGLSurface> image, TPoint hotSpot, bool hardware);
	void DrawCursor();
	// Whether the frame's end draws the pointer.
	bool CursorDrawn() const;
	// glScissor within the frame limit.
	void Scissor(TGLBox box);
	std::shared_ptr<TGLSurface> GetCursor() const { return mCursor; }
	// A new texture holding the built-in arrow cursor (12 x 19, with alpha); needs the
	// OpenGL context.
	static std::shared_ptr<TTexture> MakeBuiltInCursor();

	// ---- drawing (gldraw.cpp) ----
	// The surface of the following draws; null draws untextured. Not owned.
	void SetTexture(TGLSurface* surface) { mCurrentTexture = surface; }
	void DrawVertices(TRenderer::EDrawType type, TVertexSet const& vertices);
	// Fills a rectangle in absolute pixels of the drawing surface, replacing its pixels; with
	// a target the target's own pixels are written instead.
	void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, TColor const& color,
	              TGLSurface* target);
	// Directs drawing into the surface. Refused (false) when the surface is larger than the
	// display, which holds the target's drawing.
	bool BeginRenderTarget(std::shared_ptr<TGLSurface> surface, TRenderer::ERenderTargetMode mode);
	void EndRenderTarget();
	// Arms a one-shot copy of the next finished frame into the surface; empty disarms.
	void SetCaptureSurface(std::shared_ptr<TGLSurface> surface) { mCapture = std::move(surface); }
	std::shared_ptr<TGLSurface> GetCaptureSurface() const { return mCapture; }
	// Draws the surface's image (or its source rectangle) unblended with its top-left corner
	// at (x, y) of the viewport.
	void DrawSurface(TGLSurface* surface, float x, float y, TRect const* source = nullptr);
	// Count colours read from start, stride bytes apart (rounded down to a multiple of 4), as
	// red, green, blue, alpha bytes.
	static std::unique_ptr<uint8_t[]> MakeColorArray(TColor32 const* start, uint32_t stride,
	                                                 uint32_t count);

private:
	// Combines the world and view matrices and loads them as the model-view matrix.
	void LoadWorldView();
	TGLDisplayHandler();

	bool AlphaOnlyPass() const;
	// Draws an untextured, opaque, one-coloured rectangle on whole pixels of the screen as a
	// clear of those pixels (cut to the clip and the frame limit); false, drawing nothing,
	// for any other draw.
	bool FillByClearing(TRenderer::EDrawType type, TVertexSet const& set);
	int32_t TargetHeight() const;
	void ApplyViewport();
	void ApplyBlendMode();
	void ApplyFilteringMode(bool magnifyLinear, bool mipMaps);
	void ApplyTextureMapMode();
	void SetAlphaOnlyEnvironment();
	void SetModulateEnvironment();
	void LoadOrtho(TRect const& area, int32_t ox, int32_t oy);
	void MakeFramebuffer(int32_t width, int32_t height);
	void FreeFramebuffer();
	void FrameRateLog();
	uint32_t WhiteTexture();

	static std::unique_ptr<TGLDisplayHandler> sInstance;

	struct TViewport {
		int32_t x, y, width, height;
	};
	std::vector<TViewport> mViewports;
	TViewport mViewport{0, 0, 320, 240};
	int32_t mDisplayX = 0;
	int32_t mDisplayY = 0;
	int32_t mWidth = 320;
	int32_t mHeight = 240;
	TGLSurface* mCurrentTexture = nullptr;
	std::shared_ptr<TGLSurface> mCursor;
	TPoint mHotSpot;
	float mOrthoFar = -1.0f;
	float mOrthoNear = 1.0f;
	TMaterial const* mMaterial = nullptr;
	int32_t mCullMode = TRenderer::kCullNone;
	TMat4 mWorld, mView, mProjection, mWorldView;
	bool mSquareOnly = true;
	int32_t mBlendMode = TRenderer::kBlendNormal;
	int32_t mFilterMode = 1;
	int32_t mWrapU = 0;
	int32_t mWrapV = 0;
	TLight* mLights[4] = {};
	TURect mClipRect;
	bool mLimitActive = false;
	TURect mLimit;
	// The offscreen buffer holds the whole last picture: a new buffer starts black, and only
	// a frame drawn whole fills it.
	bool mPictureKept = false;
	std::shared_ptr<TGLSurface> mRenderTarget;
	int32_t mRenderTargetMode = TRenderer::kTargetReplaceOpaque;
	bool mProjectionStale = true;
	bool m3d = true;
	bool mDepthWrite = false;
	bool mDepthTest = false;
	bool mAvoidFillRect = false;
	// Solid fills may be written by clearing (option "fill_by_clearing", "0" draws them all).
	bool mFillByClearing = true;
	bool mUseHardwareCursors = false;
	int32_t mOptionX = 0;
	int32_t mOptionY = 0;

	bool mIn2d = false;
	std::shared_ptr<TGLSurface> mCapture;
	uint32_t mFramebuffer = 0;
	// The offscreen picture: a texture when the driver takes one as the colour attachment,
	// else a renderbuffer.
	uint32_t mColorTexture = 0;
	uint32_t mColorBuffer = 0;
	uint32_t mDepthBuffer = 0;
	uint32_t mWhiteTexture = 0;

	// Frame-rate log.
	bool mFpsRead = false;
	bool mShowFps = false;
	uint32_t mFrameTimes[15] = {};
	int32_t mFrameTimeIndex = 0;
	uint32_t mLastFpsTime = 0;
};
