/*
 * Keeps the OpenGL state of one display: its drawing buffer, viewports, scissor, matrices and
 * cursor. SetDisplay comes first and makes the buffer and the default state; each frame then runs
 * from BeginDraw to EndDraw, and Present copies the picture into the window. Without framebuffer
 * objects, drawing goes straight into the window and Present copies nothing. Game coordinates
 * count rows from the top and OpenGL's from the bottom, so viewports, clipping and pixel reads are
 * converted through mHeight, by another formula while a render target is set.
 */
#include "gl/gldisplayhandler.h"

#include "app/platform.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "render/vertexset.h"
#include "gl/glinclude.h"
#include "gl/glsurface.h"
#include "base/debug.h"
#include "platform/platformdata.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

std::unique_ptr<TGLDisplayHandler> TGLDisplayHandler::sInstance;

namespace {

void LoadMatrix(TMat4 const& m)
{
	// Row vectors times a matrix stored row by row are what OpenGL's column-major layout
	// gives for column vectors: the same sixteen numbers.
	float values[16];
	for (int row = 0; row < 4; ++row)
		for (int col = 0; col < 4; ++col)
			values[row * 4 + col] = m(row, col);
	glLoadMatrixf(values);
}

void SetGLColor(GLenum face, GLenum which, TColor const& c)
{
	GLfloat v[4] = {c.r, c.g, c.b, c.a};
	glMaterialfv(face, which, v);
}

// Edges are added and subtracted in 64 bits and brought back through here, so extreme coordinates
// stop at the int32 limits instead of wrapping.
int32_t ClampToInt(int64_t v)
{
	return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Null while there is no platform; callers have to test the result.
TPlatformData* PlatformData()
{
	TPlatform* platform = TPlatform::GetInstance();
	return platform ? platform->GetPlatformData() : nullptr;
}

} // namespace

TGLDisplayHandler* TGLDisplayHandler::CreateInstance()
{
	// The old handler is destroyed before the new one is built, so its OpenGL objects are deleted
	// first and two handlers never exist together.
	sInstance.reset();
	sInstance.reset(new TGLDisplayHandler());
	return sInstance.get();
}

void TGLDisplayHandler::DeleteInstance()
{
	sInstance.reset();
}

TGLDisplayHandler::TGLDisplayHandler() = default;

TGLDisplayHandler::~TGLDisplayHandler()
{
	mRenderTarget.reset();
	mCursor.reset();
	mCapture.reset();
	mViewports.clear();
	FreeFramebuffer();
}

void TGLDisplayHandler::GetDisplay(unsigned* width, unsigned* height, bool* fullScreen) const
{
	if (width)
		*width = unsigned(mWidth);
	if (height)
		*height = unsigned(mHeight);
	if (fullScreen)
		*fullScreen = IsFullscreen();
}

bool TGLDisplayHandler::IsFullscreen() const
{
	TPlatformData* data = PlatformData();
	return data && data->mFullscreen;
}

void TGLDisplayHandler::GetViewport(int32_t* left, int32_t* top, int32_t* right,
                                    int32_t* bottom) const
{
	*left = mViewport.x;
	*top = mViewport.y;
	*right = ClampToInt(int64_t(mViewport.x) + mViewport.width);
	*bottom = ClampToInt(int64_t(mViewport.y) + mViewport.height);
}

TPoint TGLDisplayHandler::GetMouse() const
{
	TPlatformData* data = PlatformData();
	// Without platform data the mouse is reported at (-1, -1), outside the display.
	return data ? data->GetMouse() : TPoint(-1, -1);
}

// ---- set-up ----

void TGLDisplayHandler::SetDisplay(unsigned width, unsigned height, bool, bool, bool, bool)
{
	mOrthoNear = 1.0f;
	mOrthoFar = -1.0f;
	mDisplayX = 0;
	mDisplayY = 0;
	// The limit is applied while the value is still unsigned, so a huge width cannot turn into a
	// negative int32.
	mWidth = int32_t(std::min<unsigned>(width, 16384));
	mHeight = int32_t(std::min<unsigned>(height, 16384));
	MakeFramebuffer(mWidth, mHeight);

	// The viewport is set before the projection because SetPerspectiveProjection works out its
	// area from mViewport.
	PushViewport(0, 0, mWidth, mHeight);
	TMat4 identity;
	SetWorldMatrix(&identity);
	SetViewMatrix(&identity);
	SetPerspectiveProjection(0.1f, 1000.0f, std::numbers::pi_v<float> / 4.0f, 0.0f);

	GLfloat ambient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
	glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
	glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
	// Static because SetMaterial keeps the pointer; a local material would leave mMaterial
	// dangling after the return.
	static TMaterial const kDefaultMaterial{TColor(1, 1, 1, 1), TColor(0.5f, 0.5f, 0.5f, 1),
	                                        TColor(1, 1, 1, 1), TColor(0, 0, 0, 1), 1.0f};
	SetMaterial(&kDefaultMaterial);

	glPolygonMode(GL_FRONT, GL_FILL);
	// The scissor test stays on from here. Code that has to reach the whole buffer turns it off
	// and on again around its work.
	glEnable(GL_SCISSOR_TEST);
	glDepthFunc(GL_LEQUAL);
}

void TGLDisplayHandler::MakeFramebuffer(int32_t width, int32_t height)
{
	// The old buffer goes first, so a size below 1 leaves none and drawing goes to the window.
	FreeFramebuffer();
	if (width < 1 || height < 1)
		return;
	char const* extensions = reinterpret_cast<char const*>(glGetString(GL_EXTENSIONS));
	char const* version = reinterpret_cast<char const*>(glGetString(GL_VERSION));
	// atoi reads the leading major number: "4.6" gives 4 and is enough, while "2.1" gives 2 and
	// needs the extension. Both strings may be null, which counts as no support.
	bool haveFbo = (version && std::atoi(version) >= 3) ||
	               (extensions && std::strstr(extensions, "GL_ARB_framebuffer_object"));
	if (!haveFbo) {
		WriteDbgWarning("OpenGL: no framebuffer objects; drawing straight into the window");
		return;
	}
	glGenFramebuffers(1, &mFramebuffer);
	glGenRenderbuffers(1, &mDepthBuffer);
	glBindRenderbuffer(GL_RENDERBUFFER, mDepthBuffer);
	glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
	glBindRenderbuffer(GL_RENDERBUFFER, 0);
	glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
	glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepthBuffer);
	// Presenting copies the picture into the window. It is a plain copy of memory, rather
	// than a drawn and converted blit, when the picture has the window's byte order (blue,
	// green, red, alpha: asked for by handing over pixels of that order with the unsized
	// format) and its rows lie top row first as the window's do (Mesa's flip switch). Both
	// change only how the driver stores the picture: every pixel read, copied or drawn
	// through OpenGL is the same.
	glGenTextures(1, &mColorTexture);
	// The texture has level 0 only. OpenGL's default minifying filter expects mipmaps, so both
	// filters are set to ones that need none.
	glBindTexture(GL_TEXTURE_2D, mColorTexture);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA,
	             GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
	glBindTexture(GL_TEXTURE_2D, 0);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColorTexture, 0);
	// A driver may refuse the texture as a colour target. It is then detached and deleted, and a
	// renderbuffer of the same size takes its place.
	if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
		glDeleteTextures(1, &mColorTexture);
		mColorTexture = 0;
		glGenRenderbuffers(1, &mColorBuffer);
		glBindRenderbuffer(GL_RENDERBUFFER, mColorBuffer);
		glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
		glBindRenderbuffer(GL_RENDERBUFFER, 0);
		glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
		                          mColorBuffer);
	}
	if (extensions && std::strstr(extensions, "GL_MESA_framebuffer_flip_y"))
		glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
	// Checked again because the colour attachment and the flip setting may have changed since the
	// first check. On failure everything is freed, which selects drawing into the window.
	if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
		WriteDbgError("OpenGL: the offscreen drawing buffer is incomplete; drawing straight into the window");
		FreeFramebuffer();
		return;
	}
	// A new buffer starts black, as a new window does.
	mPictureKept = false;
	// glClear is cut by the scissor rectangle, so the test is off while the whole buffer is
	// cleared.
	glDisable(GL_SCISSOR_TEST);
	glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	glEnable(GL_SCISSOR_TEST);
}

void TGLDisplayHandler::FreeFramebuffer()
{
	if (!mFramebuffer && !mColorTexture && !mColorBuffer && !mDepthBuffer && !mWhiteTexture)
		return;
	// The context may already be gone at exit; OpenGL then ignores the calls.
	if (mFramebuffer) {
		// The window's own buffer is bound before the framebuffer is deleted.
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		glDeleteFramebuffers(1, &mFramebuffer);
	}
	if (mColorTexture)
		glDeleteTextures(1, &mColorTexture);
	if (mColorBuffer)
		glDeleteRenderbuffers(1, &mColorBuffer);
	if (mDepthBuffer)
		glDeleteRenderbuffers(1, &mDepthBuffer);
	// A zero mFramebuffer is what BeginDraw, Present, ReadPixels and SetFrameLimit test to learn
	// that there is no offscreen buffer.
	mFramebuffer = mColorTexture = mColorBuffer = mDepthBuffer = 0;
}

// ---- frames ----

bool TGLDisplayHandler::BeginDraw(bool keepPrevious)
{
	// A frame limit lasts one frame at most, so each frame starts without one.
	mLimitActive = false;
	if (mFramebuffer) {
		// The offscreen buffer still holds the last picture: nothing to copy back.
		glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
	} else if (keepPrevious) {
		// Without an offscreen buffer the last picture is in the front buffer only, as the back
		// buffer's contents are not defined after a swap. It is copied across with the scissor
		// test off, so that the whole display area is carried over.
		glReadBuffer(GL_FRONT);
		glDrawBuffer(GL_BACK);
		glDisable(GL_SCISSOR_TEST);
		glWindowPos2i(mDisplayX, mDisplayY);
		glCopyPixels(mDisplayX, mDisplayY, mWidth, mHeight, GL_COLOR);
		glEnable(GL_SCISSOR_TEST);
		glReadBuffer(GL_BACK);
		glDrawBuffer(GL_BACK);
	}
	GLboolean depthWrite = GL_FALSE;
	// glClear leaves the depth buffer alone while depth writes are masked, as they are after
	// Begin2d. The mask is therefore opened for the clear and then put back.
	glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
	glDepthMask(GL_TRUE);
	glClear(GL_DEPTH_BUFFER_BIT);
	glDepthMask(depthWrite);
	return true;
}

void TGLDisplayHandler::FrameRateLog()
{
	// The environment is asked once; later frames use the stored answer.
	if (!mFpsRead) {
		mFpsRead = true;
		mShowFps = std::getenv("VELLUMKIT_SHOWFPS") != nullptr;
	}
	if (!mShowFps)
		return;
	uint32_t now = TPlatform::Timer();
	mFrameTimes[mFrameTimeIndex] = now;
	// The 15 slots are filled in turn. When the index returns to 0, slot 0 holds the oldest time
	// and now is the newest; only then is a line considered, and only if more than 1000 has passed
	// since the last one.
	mFrameTimeIndex = (mFrameTimeIndex + 1) % 15;
	// Unsigned differences: wrap-safe.
	if (mFrameTimeIndex == 0 && now - mLastFpsTime > 1000) {
		mLastFpsTime = now;
		uint32_t span = now - mFrameTimes[0];
		// Frames that all fall on the same timer value give a span of 0, which is logged as 0
		// rather than divided by.
		double fps = span ? 15000.0 / double(span) : 0.0;
		WriteDbg("fps: %f", fps);
	}
}

void TGLDisplayHandler::EndDraw(bool present)
{
	FrameRateLog();
	// A frame that is not presented gets no cursor and does not count as a kept picture.
	if (!present) {
		SetFrameLimit(nullptr);
		glFlush();
		return;
	}
	// The cursor is drawn last so that it lies on top. End2d is called only when Begin2d reported
	// success.
	if (CursorDrawn()) {
		TRenderer* renderer = TRenderer::GetInstance();
		bool in2d = renderer->Begin2d();
		DrawCursor();
		if (in2d)
			renderer->End2d();
	}
	// Only a frame drawn without a limit into the offscreen buffer makes the picture complete. The
	// test must come before SetFrameLimit(nullptr), which clears mLimitActive.
	if (!mLimitActive && mFramebuffer && !mRenderTarget)
		mPictureKept = true;
	SetFrameLimit(nullptr);
}

bool TGLDisplayHandler::CursorDrawn() const
{
	TPlatformData* data = PlatformData();
	return data && data->mForeground && data->IsCursorShown() && data->IsMouseInContent();
}

// Tells which pixels DrawCursor would touch. On false there is no drawn cursor and *rect is left
// as it was.
bool TGLDisplayHandler::GetCursorRect(TRect* rect) const
{
	if (!mCursor || !CursorDrawn())
		return false;
	TPoint const mouse = GetMouse();
	// The added 1 is the same as in DrawCursor, and the two must stay equal. With the mouse at
	// 100, a hot spot of 0 and a width of 12, the picture starts at 101 and the rectangle runs
	// from 100 to 114.
	int32_t const x = mouse.x - mHotSpot.x + 1;
	int32_t const y = mouse.y - mHotSpot.y + 1;
	// A pixel either side for the filtering of the picture's edges.
	*rect = TRect(x - 1, y - 1, x + int32_t(mCursor->GetWidth()) + 1,
	              y + int32_t(mCursor->GetHeight()) + 1);
	return true;
}

// Returns where the picture lies in the window, with y counted from the top. When nothing can be
// copied, the result is the plain display area.
TGLDisplayHandler::TGLBox TGLDisplayHandler::Present(int32_t drawableWidth, int32_t drawableHeight)
{
	TGLBox box{0, 0, mWidth, mHeight};
	if (!mFramebuffer || drawableWidth < 1 || drawableHeight < 1 || mWidth < 1 || mHeight < 1)
		return box;
	// The largest picture of the game's proportions that fits, centred.
	int64_t w = drawableWidth;
	int64_t h = int64_t(drawableWidth) * mHeight / mWidth;
	// The full width is tried first. For 800 by 600 in a window of 1920 by 1080 it gives a height
	// of 1440, which is too tall, so the height becomes 1080, the width 1440 and the left margin
	// 240.
	if (h > drawableHeight) {
		h = drawableHeight;
		w = int64_t(drawableHeight) * mWidth / mHeight;
	}
	box = TGLBox{int32_t((drawableWidth - w) / 2), int32_t((drawableHeight - h) / 2), int32_t(w),
	             int32_t(h)};
	glBindFramebuffer(GL_READ_FRAMEBUFFER, mFramebuffer);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
	// The scissor rectangle would also cut the clear and the blit.
	glDisable(GL_SCISSOR_TEST);
	// Only bars beside or above the picture need their black: the copy covers the rest.
	if (box.width != drawableWidth || box.height != drawableHeight) {
		glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
		glClear(GL_COLOR_BUFFER_BIT);
	}
	// OpenGL counts window rows from the bottom, so the box's lower edge is measured from there.
	int32_t y0 = drawableHeight - box.y - box.height;
	// At equal size each pixel maps onto one pixel and needs no filtering; a scaled picture is
	// smoothed.
	GLenum filter = (box.width == mWidth && box.height == mHeight) ? GL_NEAREST : GL_LINEAR;
	glBlitFramebuffer(0, 0, mWidth, mHeight, box.x, y0, box.x + box.width, y0 + box.height,
	                  GL_COLOR_BUFFER_BIT, filter);
	// Later drawing has to land in the offscreen buffer again, not in the window.
	glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
	glEnable(GL_SCISSOR_TEST);
	return box;
}

void TGLDisplayHandler::ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height,
                                   TColor32* out)
{
	if (width < 1 || height < 1)
		return;
	// Pixels of the request that lie outside the display keep this default value.
	std::fill(out, out + size_t(width) * size_t(height), TColor32());
	if (mFramebuffer)
		glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
	else
		glReadBuffer(GL_BACK);
	glFinish();
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	for (int32_t row = 0; row < height; ++row) {
		int32_t gameY = y + row;
		if (gameY < 0 || gameY >= mHeight)
			continue;
		// Columns are cut to the display, and the output offset makes up for it: with x = -2,
		// reading starts at column 0 and is stored from the third pixel of the row on.
		int32_t left = std::max(x, 0);
		int32_t right = std::min(x + width, mWidth);
		if (right <= left)
			continue;
		// Rows are read one at a time because their order is reversed: with mHeight 600, game row
		// 0 is OpenGL row 599.
		glReadPixels(left, mHeight - 1 - gameY, right - left, 1, GL_BGRA,
		             GL_UNSIGNED_INT_8_8_8_8_REV, out + size_t(row) * size_t(width) + (left - x));
	}
}

// ---- viewports and scissor ----

bool TGLDisplayHandler::MapViewport(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                    int32_t W, int32_t H, int32_t targetHeight, TGLBox* out)
{
	// The rectangle is cut to the W by H area first. If nothing is left, the result is false and
	// *out is untouched.
	int64_t r = std::min<int64_t>(right, W);
	int64_t b = std::min<int64_t>(bottom, H);
	int64_t l = std::max<int64_t>(left, 0);
	int64_t t = std::max<int64_t>(top, 0);
	int64_t w = r - l;
	int64_t h = b - t;
	if (w < 1 || h < 1)
		return false;
	// On the screen the lower edge is measured from the bottom: H 600, top 100 and height 200 give
	// 300. With a render target the rows are not reversed but shifted by H - targetHeight: a
	// target 256 high and top 0 give 344.
	int64_t y = targetHeight > 0 ? int64_t(H) - targetHeight + t : int64_t(H) - t - h;
	*out = TGLBox{int32_t(l), ClampToInt(y), int32_t(w), int32_t(h)};
	return true;
}

TGLDisplayHandler::TGLBox TGLDisplayHandler::MapScissor(TURect const& rect, int32_t H,
                                                        int32_t targetHeight)
{
	// Unlike MapViewport, this does not cut the rectangle to the display. A rectangle turned
	// inside out gets size 0, since glScissor rejects negative sizes.
	int64_t w = int64_t(rect.right) - int64_t(rect.left);
	int64_t h = int64_t(rect.bottom) - int64_t(rect.top);
	int64_t y = targetHeight > 0 ? int64_t(H) - targetHeight + int64_t(rect.top)
	                             : int64_t(H) - int64_t(rect.bottom);
	return TGLBox{ClampToInt(rect.left), ClampToInt(y), ClampToInt(std::max<int64_t>(w, 0)),
	              ClampToInt(std::max<int64_t>(h, 0))};
}

int32_t TGLDisplayHandler::TargetHeight() const
{
	// 0 stands for the screen and selects the reversed rows in MapViewport and MapScissor.
	return mRenderTarget ? int32_t(mRenderTarget->GetHeight()) : 0;
}

void TGLDisplayHandler::PushViewport(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
	// The new entry is a placeholder that SetViewport, which writes to the top of the stack, fills
	// in at once.
	mViewports.push_back(TViewport{left, top, 0, 0});
	SetViewport(left, top, right, bottom);
}

void TGLDisplayHandler::PopViewport()
{
	// The lowest viewport is never removed, so there is always one to return to.
	if (mViewports.size() <= 1)
		return;
	mViewports.pop_back();
	TViewport v = mViewports.back();
	// The stack holds sizes while SetViewport takes edges, so right and bottom are rebuilt from
	// them.
	SetViewport(v.x, v.y, ClampToInt(int64_t(v.x) + v.width), ClampToInt(int64_t(v.y) + v.height));
}

// Replaces the top of the stack rather than adding to it; on an empty stack it becomes the first
// entry.
void TGLDisplayHandler::SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
	TViewport v{left, top, ClampToInt(int64_t(right) - left), ClampToInt(int64_t(bottom) - top)};
	if (mViewports.empty())
		mViewports.push_back(v);
	else
		mViewports.back() = v;
	mViewport = v;
	mProjectionStale = true;
	ApplyViewport();
}

// A viewport with no part inside the display is not sent, and OpenGL keeps the one before.
void TGLDisplayHandler::ApplyViewport()
{
	TGLBox box;
	if (MapViewport(mViewport.x, mViewport.y, ClampToInt(int64_t(mViewport.x) + mViewport.width),
	                ClampToInt(int64_t(mViewport.y) + mViewport.height), mWidth, mHeight,
	                TargetHeight(), &box))
		glViewport(box.x, box.y, box.width, box.height);
}

void TGLDisplayHandler::SetClipRectangle(TURect const& rect)
{
	// The rectangle is stored as asked for, without the frame limit, so that SetFrameLimit can
	// apply it again when the limit comes or goes.
	mClipRect = rect;
	mProjectionStale = true;
	TGLBox box = MapScissor(rect, mHeight, TargetHeight());
	Scissor(box);
}

void TGLDisplayHandler::Scissor(TGLBox box)
{
	// The limit concerns the screen's picture, so drawing into a render target is not cut by it.
	if (mLimitActive && !mRenderTarget) {
		TGLBox const limit = MapScissor(mLimit, mHeight, TargetHeight());
		int64_t const x0 = std::max(box.x, limit.x);
		int64_t const y0 = std::max(box.y, limit.y);
		int64_t const x1 = std::min(int64_t(box.x) + box.width, int64_t(limit.x) + limit.width);
		int64_t const y1 = std::min(int64_t(box.y) + box.height, int64_t(limit.y) + limit.height);
		// Rectangles that do not meet give a negative difference, which becomes 0, and nothing is
		// drawn.
		box = TGLBox{int32_t(x0), int32_t(y0), int32_t(std::max<int64_t>(x1 - x0, 0)),
		             int32_t(std::max<int64_t>(y1 - y0, 0))};
	}
	glScissor(box.x, box.y, box.width, box.height);
}

bool TGLDisplayHandler::SetFrameLimit(TRect const* rect)
{
	if (!rect) {
		if (mLimitActive) {
			mLimitActive = false;
			SetClipRectangle(mClipRect);
		}
		return true;
	}
	// Outside the limit the last picture stays visible, so a limit is refused until a full frame
	// has been kept. The caller must then draw everything.
	if (!mFramebuffer || mRenderTarget || !mPictureKept)
		return false;
	TRect cut;
	cut.Intersect(*rect, TRect(0, 0, mWidth, mHeight));
	// A rectangle outside the display is made a plain empty one, so the frame draws nothing
	// instead of using stray edges.
	if (cut.IsEmpty())
		cut = TRect(0, 0, 0, 0);
	mLimit = TURect(uint32_t(std::max(cut.left, 0)), uint32_t(std::max(cut.top, 0)),
	                uint32_t(std::max(cut.right, 0)), uint32_t(std::max(cut.bottom, 0)));
	mLimitActive = true;
	SetClipRectangle(mClipRect);
	return true;
}

// ---- modes and matrices ----

bool TGLDisplayHandler::Begin2d()
{
	glDisable(GL_DEPTH_TEST);
	mDepthTest = false;
	glDepthMask(GL_FALSE);
	mDepthWrite = false;
	glDisable(GL_LIGHTING);
	glDisable(GL_CULL_FACE);
	mBlendMode = TRenderer::kBlendNormal;
	mFilterMode = 1;
	mWrapU = mWrapV = 0;
	// Cleared before the matrices are set, because LoadWorldView adds its extra turn while m3d is
	// true.
	m3d = false;
	TMat4 identity;
	SetWorldMatrix(&identity);
	SetViewMatrix(&identity);
	mProjectionStale = true;
	mIn2d = true;
	return true;
}

void TGLDisplayHandler::End2d()
{
	m3d = false;
	TMat4 identity;
	SetWorldMatrix(&identity);
	SetViewMatrix(&identity);
	mIn2d = false;
}

bool TGLDisplayHandler::Begin3d()
{
	m3d = true;
	mBlendMode = TRenderer::kBlendNormal;
	mFilterMode = 1;
	mWrapU = mWrapV = 1;
	// Saves the enable switches, such as depth test, lighting and culling, for End3d to restore.
	// It has to come before the changes below.
	glPushAttrib(GL_ENABLE_BIT);
	glEnable(GL_DEPTH_TEST);
	mDepthTest = true;
	glDepthMask(GL_TRUE);
	mDepthWrite = true;
	SetCullMode(TRenderer::kCullCounterClockwise);
	// Loads the stored projection again, since the mirroring added to it depends on the current
	// render target.
	SetProjectionMatrix(&mProjection);
	return true;
}

void TGLDisplayHandler::End3d()
{
	// Must be paired with Begin3d, or the attribute stack gets out of step. Only the enable
	// switches come back; the depth mask and the front-face winding stay as they were last set.
	glPopAttrib();
}

void TGLDisplayHandler::SetCullMode(TRenderer::ECullMode mode)
{
	mCullMode = int32_t(mode);
	// SetProjectionMatrix mirrors one axis for the screen and two for a render target. One
	// mirroring reverses the winding of a triangle and two do not, so the front face is chosen the
	// other way round for each.
	bool screen = RenderTargetIsScreen();
	switch (mode) {
	case TRenderer::kCullNone: glDisable(GL_CULL_FACE); break;
	case TRenderer::kCullClockwise:
		glEnable(GL_CULL_FACE);
		glFrontFace(screen ? GL_CCW : GL_CW);
		break;
	case TRenderer::kCullCounterClockwise:
		glEnable(GL_CULL_FACE);
		glFrontFace(screen ? GL_CW : GL_CCW);
		break;
	default: break;
	}
}

void TGLDisplayHandler::SetWorldMatrix(TMat4 const* m)
{
	mWorld = *m;
	LoadWorldView();
}

void TGLDisplayHandler::SetViewMatrix(TMat4 const* m)
{
	mView = *m;
	LoadWorldView();
}

void TGLDisplayHandler::LoadWorldView()
{
	// With row vectors the left factor acts first: world, then view.
	mWorldView = mWorld * mView;
	TMat4 loaded = mWorldView;
	// The half turn negates x and z and the scale negates z again, so x ends up mirrored; the
	// scale in SetProjectionMatrix mirrors it back. Only the loaded copy changes, and mWorldView
	// stays as computed.
	if (m3d) {
		loaded.RotateY(std::numbers::pi_v<float>);
		loaded.Scale(1.0f, 1.0f, -1.0f);
	}
	glMatrixMode(GL_MODELVIEW);
	LoadMatrix(loaded);
}

void TGLDisplayHandler::SetProjectionMatrix(TMat4 const* m)
{
	// The matrix is stored without the mirroring. Begin3d passes mProjection itself back in, and a
	// stored mirrored copy would be mirrored twice.
	mProjection = *m;
	TMat4 loaded = mProjection;
	if (RenderTargetIsScreen()) {
		loaded(2, 0) = -loaded(2, 0);
		loaded.Scale(-1.0f, 1.0f, 1.0f);
	} else {
		loaded.Scale(-1.0f, -1.0f, 1.0f);
	}
	glMatrixMode(GL_PROJECTION);
	LoadMatrix(loaded);
	glMatrixMode(GL_MODELVIEW);
	mProjectionStale = true;
}

void TGLDisplayHandler::SetPerspectiveProjection(float nearZ, float farZ, float fov, float aspect)
{
	// V is the viewport, D the display and K the clipping rectangle. R, the part common to all
	// three, is the area the projection is made for.
	TRect V(mViewport.x, mViewport.y, ClampToInt(int64_t(mViewport.x) + mViewport.width),
	        ClampToInt(int64_t(mViewport.y) + mViewport.height));
	TRect D(mDisplayX, mDisplayY, mDisplayX + mWidth, mDisplayY + mHeight);
	TRect const K = ToRect(mClipRect);
	TRect R;
	R.Intersect(V, D);
	R.Intersect(R, K);
	// An empty area (no clipping rectangle yet, or one outside the viewport) has no
	// proportions: the projection stays as it is rather than becoming NaN.
	if (R.IsEmpty() || V.IsEmpty()) {
		mProjectionStale = true;
		return;
	}
	float rw = float(R.right - R.left);
	float rh = float(R.bottom - R.top);
	float vw = float(V.right - V.left);
	float vh = float(V.bottom - V.top);
	// An aspect of 0 takes the proportions from the visible area; any other value is inverted.
	float a = aspect != 0.0f ? 1.0f / aspect : rw / rh;
	// Narrows the angle when only part of the viewport's height is visible, so that objects keep
	// their size. With 300 of 600 rows visible, f is 0.5 and an angle of pi/4 becomes about 0.41.
	float f = rh / vh;
	if (f != 1.0f)
		fov = 2.0f * std::atan(f * std::tan(fov / 2.0f));
	// Moves the centre towards the visible part. For a viewport from 0 to 800 and a visible area
	// from 0 to 400, the x offset is (0 - 400) / 800 = -0.5.
	TVec2 offset(float((R.left - V.left) + (R.right - V.right)) / vw,
	             float((R.top - V.top) + (R.bottom - V.bottom)) / vh);
	TMat4 m;
	m.OffsetPerspective(nearZ, farZ, fov, a, offset);
	SetProjectionMatrix(&m);
}

void TGLDisplayHandler::SetMaterial(TMaterial const* material)
{
	// Only the pointer is kept, so the material must outlive its use here. Null is allowed and
	// sets black for all four colours.
	mMaterial = material;
	TColor const none(0, 0, 0, 1);
	SetGLColor(GL_FRONT_AND_BACK, GL_DIFFUSE, material ? material->mDiffuse : none);
	SetGLColor(GL_FRONT_AND_BACK, GL_AMBIENT, material ? material->mAmbient : none);
	SetGLColor(GL_FRONT_AND_BACK, GL_SPECULAR, material ? material->mSpecular : none);
	SetGLColor(GL_FRONT_AND_BACK, GL_EMISSION, material ? material->mEmissive : none);
	glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material ? material->mPower : 0.0f);
}

// ---- options and cursor ----

void TGLDisplayHandler::SetOption(str name, str value)
{
	// Names that are not listed are ignored. This option works in reverse: a value of 0 switches
	// mSquareOnly on.
	if (name == str("texture_rectangle"))
		mSquareOnly = value.to_int() == 0;
	else if (name == str("avoid_fillrect_if_16bit"))
		mAvoidFillRect = value == str("true");
	else if (name == str("fill_by_clearing"))
		mFillByClearing = value != str("0");
	else if (name == str("mac_use_hw_cursors"))
		mUseHardwareCursors = value == str("1");
	else if (name == str("x"))
		mOptionX = value.to_int();
	else if (name == str("y"))
		mOptionY = value.to_int();
}

// The last argument is ignored; mUseHardwareCursors decides instead. A null image removes the
// cursor.
void TGLDisplayHandler::SetCursor(std::shared_ptr<TGLSurface> image, TPoint hotSpot, bool)
{
	mCursor = std::move(image);
	mHotSpot = hotSpot;
	// An image with an alpha channel of its own is drawn as it is; an opaque one is keyed.
	if (mCursor && !mUseHardwareCursors && !mCursor->HasAlpha())
		mCursor->ProcessColor();
}

void TGLDisplayHandler::DrawCursor()
{
	if (!mCursor)
		return;
	TPoint mouse = GetMouse();
	// The blend mode and texture in use are saved here and put back after drawing, so the cursor
	// leaves the game's settings unchanged.
	int32_t savedBlend = mBlendMode;
	TGLSurface* savedTexture = mCurrentTexture;
	TTransformedLitVert quad[4];
	float w = float(mCursor->GetWidth());
	float h = float(mCursor->GetHeight());
	TVec2 corners[4] = {TVec2(0, 0), TVec2(w, 0), TVec2(w, h), TVec2(0, h)};
	// The surface may be larger than the picture, so the texture coordinates stop at the picture's
	// edge: a width of 12 in a surface 16 wide ends at 0.75.
	TVec2 uv[2] = {TVec2(0, 0), TVec2(w / float(mCursor->GetSurfaceWidth()),
	                                  h / float(mCursor->GetSurfaceHeight()))};
	TVec2 at(float(mouse.x - mHotSpot.x + 1), float(mouse.y - mHotSpot.y + 1));
	CreateVertsFromRect(at, quad, corners, uv, TMat3(), 1.0f, TColor(1, 1, 1, 1));
	TVertexSet set(quad, 4);
	mCurrentTexture = mCursor.get();
	mBlendMode = TRenderer::kBlendNormal;
	DrawVertices(TRenderer::kTriangleFan, set);
	mCurrentTexture = savedTexture;
	mBlendMode = savedBlend;
}

std::shared_ptr<TTexture> TGLDisplayHandler::MakeBuiltInCursor()
{
	// The arrow: 'X' black outline, '.' white inside, blanks transparent.
	static char const* const kArrow[19] = {
		"X           ",
		"XX          ",
		"X.X         ",
		"X..X        ",
		"X...X       ",
		"X....X      ",
		"X.....X     ",
		"X......X    ",
		"X.......X   ",
		"X........X  ",
		"X.........X ",
		"X......XXXXX",
		"X...X..X    ",
		"X..XX..X    ",
		"X.X  X..X   ",
		"XX   X..X   ",
		"X     X..X  ",
		"      X..X  ",
		"       XX   ",
	};
	std::shared_ptr<TTexture> texture = TTexture::Create(12, 19, true);
	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	// No texture, a failed lock or a lock without pixels all give a null result.
	if (!texture || !texture->Lock(&pixels, &pitch) || !pixels)
		return nullptr;
	for (int y = 0; y < 19; ++y)
		for (int x = 0; x < 12; ++x) {
			char c = kArrow[y][x];
			// pitch counts pixels, not bytes, and may exceed 12: with a pitch of 16, x 3 in row 2
			// is element 35.
			pixels[size_t(y) * pitch + size_t(x)] = c == 'X'   ? TColor32(0, 0, 0, 255)
			                                        : c == '.' ? TColor32(255, 255, 255, 255)
			                                                   : TColor32(0, 0, 0, 0);
		}
	texture->Unlock();
	return texture;
}
