#pragma once

#include "base/color.h"
#include "base/rect.h"
#include "base/str.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TRenderBackEnd;
class TTextGraphic;
class TTexture;
class TVertexSet;

// Called first by every EndDraw when set.
extern void (*gPostDrawFunc)();

// The one object all drawing goes through. It brackets frames and 2D drawing, keeps the
// clipping-rectangle stack and the frame rate, and forwards everything that touches the
// machine to its back end (OpenGL in the game, TRecordingRenderer in tests). Misuse of the
// brackets is refused with a debug-log line instead of reaching the back end.
//
// Main thread only.
class TRenderer {
public:
	enum EDrawType {
		kPointList = 1,
		kLineList = 2,
		kLineStrip = 3,
		kTriangleList = 4,
		kTriangleStrip = 5,
		kTriangleFan = 6,
	};
	enum EBlendMode {
		kBlendNormal = 0,
		kBlendOpaque = 1,
		kBlendAdditive = 2,
		kBlendSubtractive = 3,
		kBlendMultiply = 4,
	};
	enum ECullMode {
		kCullNone = 1,
		kCullClockwise = 2,
		kCullCounterClockwise = 3,
	};
	enum ERenderTargetMode {
		kTargetReplaceOpaque = 0,
		kTargetReplace = 1,
		kTargetModifyOpaque = 2,
		kTargetModify = 3,
		kTargetAlphaOnly = 4,
	};

	// Makes the back end GetInstance uses when it creates the renderer.
	using TBackEndFactory = std::unique_ptr<TRenderBackEnd> (*)();

	// Number of frame end times over which the frame rate is measured.
	static constexpr int32_t kFrameRing = 15;

	// The singleton, created on first use with the installed back-end factory (a recording
	// back end, with a debug line, when none is installed).
	static TRenderer* GetInstance();
	// Deletes the singleton: the back end first, then the frame state.
	static void DeleteInstance();
	// Replaces the singleton with a new renderer drawing through the given back end.
	static TRenderer* CreateInstance(std::unique_ptr<TRenderBackEnd> backEnd);
	// As CreateInstance, but the new renderer keeps the options set on the one it replaces:
	// each goes on to the new back end again, in the order first set, with its last value.
	// The display puts its back end in place of a stand-in this way, so that options set
	// before the first display are not lost.
	static TRenderer* ReplaceInstance(std::unique_ptr<TRenderBackEnd> backEnd);
	// The factory GetInstance uses from now on; null restores the default.
	static void SetBackEndFactory(TBackEndFactory factory);

	// The statistics overlay's text is a text graphic, which belongs to the text layer above
	// this one: that layer lends the three operations the overlay needs (the platform's
	// start-up installs them). Without them the overlay draws its black corner only.
	struct TOverlayTextOps {
		TTextGraphic* (*create)();
		void (*destroy)(TTextGraphic* text);
		void (*draw)(TTextGraphic* text, str const& lines);
	};
	static void SetOverlayTextOps(TOverlayTextOps const* ops);
	// The rectangle of the screen window, which belongs to the window layer above; false
	// when there is no screen. The window manager installs it.
	using TScreenRectSource = bool (*)(TRect* rect);
	static void SetScreenRectSource(TScreenRectSource source);
	// Asks the window layer above to draw the screen again (pixels that the screen shows
	// changed outside a frame); the window manager installs the way there.
	using TScreenInvalidator = void (*)();
	static void SetScreenInvalidator(TScreenInvalidator invalidator);
	static void InvalidateScreen();

	~TRenderer();
	TRenderer(TRenderer const&) = delete;
	TRenderer& operator=(TRenderer const&) = delete;

	// ---- frames ----
	// Opens a frame through the back end; the answer is also the in-draw flag.
	bool BeginDraw(bool keepPrevious);
	// Ends the frame; with present the frame is shown.
	void EndDraw(bool present);
	bool InDraw() const { return mInDraw || mInRenderTarget || mProbing; }

	// ---- telling an unchanged frame ----
	// Every draw, state change and clip of a frame is folded into a fingerprint (texture
	// contents by their serial, TTexture::GetContentSerial). A probe runs a frame's drawing
	// with the brackets open but sends nothing to the back end; EndProbe answers whether it
	// would draw exactly what the last presented frame drew. A probe that met something it
	// cannot judge (a render target, a texture fill) answers false.
	void BeginProbe();
	bool EndProbe();
	// After a probe that found a changed frame: the part of the screen where it differs from
	// the frame shown (every draw that changed, moved, appeared or went, where it was and
	// where it is). False when it cannot be told: then the whole frame is drawn.
	bool GetChangedRect(TRect* rect) const;
	// The same part as a few separate areas (at most kMaxChangedAreas) when the changes lie
	// apart, such as two animations in opposite corners; one area otherwise.
	static constexpr size_t kMaxChangedAreas = 4;
	bool GetChangedAreas(std::vector<TRect>* areas) const;
	// Limits the drawing of the open frame to the rectangle (screen pixels): the back end
	// keeps the rest of the last picture, and draws that cannot reach the rectangle are not
	// sent to it. Answers whether the back end can; null lifts the limit. Lifted at the end
	// of every frame. A frame may be drawn once per area, each time with its own limit:
	// each limit starts the frame's record of what it draws afresh.
	bool SetFrameLimit(TRect const* rect);
	bool IsProbing() const { return mProbing; }
	// Whether a frame drawn now could differ in more than its draw calls: the statistics
	// overlay, a post-draw hook or an armed capture add to it.
	bool HasFrameExtras() const { return mOverlayOn || gPostDrawFunc || mCaptureTexture; }
	bool In2d() const { return mIn2d; }
	bool In3d() const { return mIn3d; }

	// ---- 2D brackets ----
	bool Begin2d();
	void End2d();

	// ---- drawing ----
	// Only between Begin2d and End2d.
	void DrawVertices(EDrawType type, TVertexSet const& vertices);
	void SetBlendMode(EBlendMode mode);
	void SetCullMode(ECullMode mode);
	// The texture of the following DrawVertices calls; empty (or a simple texture, which is
	// never drawn) draws untextured. The renderer holds the texture until it is replaced.
	void SetTexture(std::shared_ptr<TTexture> texture);
	std::shared_ptr<TTexture> GetTexture() const { return mTexture; }
	// Fills a rectangle given relative to the current viewport, cut to the viewport,
	// replacing what is on the drawing surface. Works in and out of 2D mode.
	void FillRect(TURect const& rect, TColor const& color);
	// With a target, the rectangle is in the texture's own pixels, which it fills; an empty
	// target fills the drawing surface as above.
	void FillRect(TURect const& rect, TColor const& color, std::shared_ptr<TTexture> target);

	// ---- render targets and frame capture ----
	// Directs drawing into the texture: refused (false, nothing changes) for an empty or
	// simple texture, while a frame or another render target is open, or when the back end
	// cannot draw into it. 2D brackets work inside; the target counts as a frame for them.
	bool BeginRenderTarget(std::shared_ptr<TTexture> texture, ERenderTargetMode mode);
	// Copies the drawn area into the texture and closes the target.
	void EndRenderTarget();
	bool InRenderTarget() const { return mInRenderTarget; }
	// Arms a one-shot copy of the next finished frame into the texture, which must have the
	// screen window's size (another size, or no screen window, is ignored and the previous
	// setting stays); empty disarms. The copy is made as the frame ends, before it is shown.
	void SetCaptureTexture(std::shared_ptr<TTexture> texture);
	std::shared_ptr<TTexture> GetCaptureTexture() const { return mCaptureTexture; }

	// ---- viewports (the back end's stack) ----
	void PushViewport(TRect const& viewport);
	void PopViewport();
	// left, top, right, bottom of the current viewport.
	void GetViewport(TRect* viewport);

	// ---- clipping rectangles ----
	// Pushed as given: a wider rectangle widens the clipped area again.
	void PushClippingRectangle(TURect const& rect);
	// The bottom entry is never popped.
	void PopClippingRectangle();
	// Replaces the top entry (appends on an empty stack).
	void SetClippingRectangle(TURect const& rect);
	// The top entry, or all zeros on an empty stack.
	TURect GetClippingRectangle() const;
	size_t GetClipDepth() const { return mClipStack.size(); }

	// ---- options and queries ----
	// "fps" is also kept here; every option goes on to the back end, and is remembered for a
	// renderer that replaces this one (ReplaceInstance).
	void SetOption(str name, str value);
	bool GetFpsOption() const { return mFpsOption; }
	// "skip_hidden" (1 unless set to 0): callers may leave out draws, or parts of draws, that
	// they know change no pixel. 0 draws everything, for comparing the two pictures.
	bool GetSkipHiddenOption() const { return mSkipHiddenOption; }
	bool GetTextureSquareFlag();
	// Switches the statistics overlay.
	void ToggleHUD() { mOverlayOn = !mOverlayOn; }
	bool IsHUDOn() const { return mOverlayOn; }
	// Frames per second, refreshed every kFrameRing frames; 0 until then.
	float GetFrameRate() const { return mFrameRate; }

	TRenderBackEnd* GetBackEnd() { return mBackEnd.get(); }
	// The statistics overlay's text, made by the first frame drawn with the overlay on.
	TTextGraphic* GetOverlayText() const { return mOverlayText.get(); }

private:
	explicit TRenderer(std::unique_ptr<TRenderBackEnd> backEnd);
	void RecordFrameTime();
	void DrawOverlay();
	void Fold(void const* bytes, size_t count);
	void Fold(uint64_t value) { Fold(&value, sizeof value); }
	// One draw of the frame: what it drew with (the state it was drawn in included) and the
	// most of the screen it can have touched.
	struct TDrawItem {
		uint64_t hash;
		TRect box;
	};
	void AddItem(uint64_t hash, TRect box);
	// Whether a draw with that extent cannot reach the frame's limit.
	bool OutsideLimit(TRect const& box) const;
	void ComputeChangedRect();

	static std::unique_ptr<TRenderer> sInstance;
	static TBackEndFactory sFactory;
	static TOverlayTextOps const* sOverlayTextOps;
	static TScreenRectSource sScreenRectSource;
	static TScreenInvalidator sScreenInvalidator;

	std::unique_ptr<TRenderBackEnd> mBackEnd;
	std::shared_ptr<TTexture> mTexture;
	std::shared_ptr<TTexture> mCaptureTexture;
	// This layer cannot see the text graphic's definition: the overlay text goes through
	// the operations that made it.
	struct TOverlayTextDeleter {
		void operator()(TTextGraphic* text) const;
	};
	std::unique_ptr<TTextGraphic, TOverlayTextDeleter> mOverlayText;

	int32_t mFrameIndex = 0;
	float mFrameRate = 0.0f;
	uint32_t mFrameTimes[kFrameRing] = {};
	bool mOverlayOn = false;
	std::vector<TURect> mClipStack;
	bool mIn2d = false;
	bool mIn3d = false;
	bool mInDraw = false;
	bool mInRenderTarget = false;
	bool mFpsOption = true;
	bool mSkipHiddenOption = true;
	// The fingerprint of the frame being drawn or probed, and of the last one presented
	// (valid only when mShownValid).
	uint64_t mFrameHash = 0;
	uint64_t mShownHash = 0;
	bool mShownValid = false;
	bool mProbing = false;
	// The probe met something it cannot judge.
	bool mProbeUnsure = false;
	// Front-end state a probe changes, put back when it ends.
	std::vector<TURect> mProbeClipStack;
	std::shared_ptr<TTexture> mProbeTexture;
	std::vector<TRect> mProbeViewports;
	// The draws of the frame being drawn or probed, and of the one shown; the state they
	// are drawn in.
	std::vector<TDrawItem> mItems;
	std::vector<TDrawItem> mShownItems;
	int32_t mBlendMode = 0;
	int32_t mCullMode = 0;
	// A draw whose extent is not known (3D) was met: only a whole frame is safe.
	bool mItemsUnsure = false;
	bool mShownItemsValid = false;
	// What the back end draws over every frame (the pointer), in the frame drawn or probed
	// and in the one shown.
	bool mOverlay = false;
	TRect mOverlayRect;
	bool mShownOverlay = false;
	TRect mShownOverlayRect;
	bool mChangedValid = false;
	TRect mChanged;
	std::vector<TRect> mChangedAreas;
	// The limit of the frame being drawn.
	bool mLimitOn = false;
	TRect mLimit;
	// Every option set, in the order first set, with its last value.
	std::vector<std::pair<str, str>> mOptions;
};
