#pragma once

#include "base/color.h"
#include "base/rect.h"
#include "render/renderbackend.h"
#include "render/renderer.h"
#include "base/str.h"
#include "render/vertexset.h"

#include <cstdint>
#include <vector>

// A drawing back end that draws nothing and writes down every call it gets, in order:
// frames, 2D brackets, vertex draws, blend and cull modes, fills, viewports and scissor
// rectangles, options. Tests install it with Install() and read the list back; the renderer
// also falls back to it when no real back end was installed.
//
// Its viewport stack starts with the whole display (800 x 600 unless told otherwise).
class TRecordingRenderer : public TRenderBackEnd {
public:
	enum EKind {
		kBeginDraw,    // mFlag: keep previous, mValue: 1 when the frame opened
		kEndDraw,      // mFlag: present
		kPostEndDraw,  // mFlag: present
		kBegin2d,
		kEnd2d,
		kDrawVertices, // mValue: EDrawType, mVertexKind, mVertices, mBlend: blend mode in force
		kBlendMode,    // mValue: EBlendMode
		kCullMode,     // mValue: ECullMode
		kFillRect,     // mURect: surface rectangle, mColor
		kPushViewport, // mRect
		kPopViewport,  // mRect: the viewport in force afterwards
		kClipRect,     // mURect
		kOption,       // mName, mText
		kTexture,      // mTexture: the texture set (null: none), mName: its image name
	};

	struct TRecord {
		EKind mKind = kBeginDraw;
		bool mFlag = false;
		int32_t mValue = 0;
		TRect mRect;
		TURect mURect;
		TColor mColor;
		str mName;
		str mText;
		int32_t mVertexKind = 0;
		int32_t mBlend = 0;
		// kTexture: the texture set; kDrawVertices: the texture in force. Not owned.
		TTexture const* mTexture = nullptr;
		// Copies of the vertices drawn (positions, colours, texture coordinates).
		std::vector<TTransformedLitVert> mVertices;
	};

	explicit TRecordingRenderer(int32_t width = 800, int32_t height = 600);

	// Makes a new renderer singleton that draws through a new recording back end whose
	// display is width x height, with the clipping rectangle set to the whole display, and
	// returns the back end (owned by the renderer; valid until TRenderer::DeleteInstance).
	static TRecordingRenderer* Install(int32_t width = 800, int32_t height = 600);

	// ---- what was recorded ----
	std::vector<TRecord> const& GetRecords() const { return mRecords; }
	// Only the records of one kind, in order.
	std::vector<TRecord> GetRecords(EKind kind) const;
	uint32_t Count(EKind kind) const;
	// Frames that were opened (BeginDraw answered true).
	uint32_t GetFrameCount() const { return mFrames; }
	void Clear();

	// ---- behaviour ----
	// What BeginDraw answers from now on (true at first).
	void SetBeginDrawResult(bool result) { mBeginDrawResult = result; }
	size_t GetViewportDepth() const { return mViewports.size(); }

	// ---- TRenderBackEnd ----
	bool BeginDraw(bool keepPrevious) override;
	void EndDraw(bool present) override;
	void PostEndDraw(bool present) override;
	bool Begin2d() override;
	void End2d() override;
	void DrawVertices(TRenderer::EDrawType type, TVertexSet const& vertices) override;
	void SetBlendMode(TRenderer::EBlendMode mode) override;
	void SetCullMode(TRenderer::ECullMode mode) override;
	void FillRect(TURect const& rect, TColor const& color) override;
	void PushViewport(TRect const& viewport) override;
	void PopViewport() override;
	void GetViewport(TRect* viewport) override;
	void SetClipRect(TURect const& rect) override;
	void SetOption(str name, str value) override;
	bool GetTextureSquareFlag() override { return mSquareOnly; }
	void SetTexture(TTexture* texture) override;
	// What GetTextureSquareFlag answers (true at first).
	void SetSquareOnly(bool squareOnly) { mSquareOnly = squareOnly; }

private:
	TRecord& Add(EKind kind);

	std::vector<TRecord> mRecords;
	std::vector<TRect> mViewports;
	bool mBeginDrawResult = true;
	int32_t mBlend = TRenderer::kBlendNormal;
	uint32_t mFrames = 0;
	TTexture const* mTexture = nullptr;
	bool mSquareOnly = true;
};
