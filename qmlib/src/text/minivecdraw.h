#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/color.h"
#include "render/pixeltarget.h"

// The glyph rasteriser: turns the outline programs of vector fonts (mvec.h) into
// anti-aliased pixels. One glyph at a time is scan-converted at four by four sub-samples per
// pixel (coordinates in quarter pixels), reduced to runs of equal coverage on whole pixel
// rows (spans), and delivered either to the screen as coloured line segments (two vertices
// per span) or blended into a pixel target. The spans of every glyph drawn are cached by
// the glyph and the transform, so repeated text is a replay of spans.
//
// Only what can be seen is converted: columns and rows within about kColumnBias pixels of
// the pen and, with a pixel target, only the target's rows. A glyph of any size costs at
// most that much.
//
// Outputs are narrow seams so that the scan conversion is testable without a window:
// - TLineSink receives batches of line vertices for the screen (the renderer plugs in here);
// - TPixelTarget is a lockable pixel surface (a texture plugs in here).
//
// Calling order: Start; for each glyph or box: set the transform fields and colours, then
// Draw or DrawBox; finally Stop. Stop must follow every Start that gave a pixel target, so
// that it is unlocked.
class TQmMiniVecDraw {
public:
	// One end of a span for the screen: absolute pixel position of the drawing surface and
	// the span's colour.
	struct TLineVertex {
		float x;
		float y;
		TColor32 color;
	};

	// Where screen spans go. Vertices come in pairs, one line segment per pair, at most
	// kBatchSize vertices per call.
	class TLineSink {
	public:
		virtual ~TLineSink() = default;
		// Spans are drawn untextured: no texture may be current.
		virtual void BeginUntextured() = 0;
		virtual void DrawLines(TLineVertex const* vertices, int32_t count) = 0;
		// Pixels of a target changed: the screen must be drawn again.
		virtual void InvalidateScreen() = 0;
	};

	// The surface the rasteriser draws into (a texture plugs in here).
	using TPixelTarget = ::TPixelTarget;

	static constexpr int32_t kBatchSize = 256;
	static constexpr int32_t kRampCount = 4;
	static constexpr int32_t kLevels = 32;
	static constexpr int32_t kColumns = 3200;
	// Column index i stands for pixel i - kColumnBias relative to the pen's pixel column.
	static constexpr int32_t kColumnBias = 1600;
	static constexpr int32_t kChainCount = 2039;
	static constexpr int32_t kBlockRecords = 8192;

	TQmMiniVecDraw();
	virtual ~TQmMiniVecDraw();
	TQmMiniVecDraw(TQmMiniVecDraw const&) = delete;
	TQmMiniVecDraw& operator=(TQmMiniVecDraw const&) = delete;

	// Sets the three pixel-centre offsets to 0.5 (the value in effect in the program).
	void Calibrate();
	// The screen output; not owned. Without one, screen spans are dropped.
	void SetLineSink(TLineSink* sink) { mSink = sink; }
	TLineSink* GetLineSink() const { return mSink; }

	// Begins drawing at a screen position (empty target) or a position in a pixel target.
	bool Start(float x, float y, std::shared_ptr<TPixelTarget> target);
	// Sets the colour ramp of a colour number from a colour and an alpha factor.
	void SetColor(int number, TColor const& color, float alpha);
	// Draws one outline program, its pen at (x, y) quarter pixels from the Start position,
	// with the transform fields as they are now. The program is never read at or beyond
	// end; it stops there as at an invalid opcode.
	void Draw(unsigned char const* program, int x, int y, unsigned char const* end);
	// Delivers the batched vertices.
	void Flush();
	// Ends drawing: flushes, unlocks and releases the target.
	void Stop();

	// The transform of the next glyph. The scales map font units to quarter pixels; the
	// outline widths (pixels) of bands 0 and 1 draw outlines around the glyph in the colours
	// 255 and 254.
	float mScaleX = 1.0f;
	float mScaleY = 1.0f;
	float mCos = 1.0f;
	float mSin = 0.0f;
	float mOutlineWidth[2] = {0.0f, 0.0f};
	bool mItalic = false;

	// The colour now in effect for a ramp and a coverage level (0..31).
	TColor32 GetLevelColor(int32_t ramp, int32_t level) const;
	// How many glyphs and boxes were scan-converted (cache hits are not counted).
	uint32_t GetConversionCount() const { return mConversions; }

private:
	friend void DrawBox(TQmMiniVecDraw*, int, int, int, int, int, int);

	// An outline edge in quarter pixels relative to the pen, top end first, and the quarter
	// rows of its ends (it is sampled on the rows below row0 down to row1).
	struct TEdge {
		float x0, y0, x1, y1;
		int32_t row0, row1;
		uint8_t fill;
		uint8_t layer;
	};

	// An edge crossing the quarter rows being converted: its x on the current row, the step
	// to the next row, and what it toggles.
	struct TActiveEdge {
		float x;
		float slope;
		float y0, y1;
		uint8_t fill;
		uint8_t layer;
	};

	struct TPathPoint {
		float x, y;
	};

	struct TSpanRecord {
		int16_t first;
		int16_t end;
		int16_t row;
		int8_t level; // -1 (0xFF) ends a glyph
		int8_t ramp;
	};

	struct TSpanBlock {
		TSpanRecord records[kBlockRecords];
	};

	struct TCacheKey {
		unsigned char const* program;
		int32_t phaseX, phaseY;
		float scaleX, scaleY, outline0, outline1;
		bool italic;
		float cos, sin;
		bool operator==(TCacheKey const&) const = default;
	};

	struct TCacheEntry {
		TCacheKey key;
		int32_t block;
		int32_t index;
		int32_t next;
	};

	// Source of the outline commands being converted: a program in memory, or a box.
	struct TSource;

	// Converts one glyph (or box) at pen (x, y), recording its spans when cache is set; true
	// when they were recorded (the whole glyph was converted).
	bool Convert(TSource const& source, int x, int y, bool cache);
	void Begin();
	// Runs the commands until the end, turning them into edges.
	void Execute(TSource const& source);
	void ScanConvert(int x, int y);
	// Glyphs of one fill colour on one layer without outline bands (plain text); false when
	// an edge reaches too far for its crossings to be taken as whole quarter columns (the
	// general pass then converts the glyph).
	bool ScanConvertPlain(int x, int y);
	// Any glyph: layers, outline bands, several colours.
	void ScanConvertLayered(int x, int y);
	void Replay(TCacheEntry const& entry, int y);
	void AppendRecord(TSpanRecord const& record)
	{
		if (mRecordBlock && mRecord < kBlockRecords)
			mRecordBlock->records[mRecord++] = record;
		else
			AppendRecordInNewBlock(record);
	}
	void AppendRecordInNewBlock(TSpanRecord const& record);
	void AddVertexPair(float x0, float x1, float y, TColor32 color);

	// Font units to quarter pixels relative to the pen: italic slant, scale, rotation.
	void Transform(float& x, float& y) const
	{
		if (mItalic)
			x -= y / 3.0f;
		x *= mScaleX;
		y *= mScaleY;
		if (mSin != 0.0f) {
			float const rx = x * mCos - y * mSin, ry = x * mSin + y * mCos;
			x = rx;
			y = ry;
		}
	}
	// An edge in font units.
	void SetEdge(float x0, float y0, float x1, float y1, int32_t fill, int layer);
	// An edge already transformed; fill is the colour it toggles.
	void AddEdge(float x0, float y0, float x1, float y1, int32_t fill, int layer);
	void SetEdgeOutline(float x0, float y0, float x1, float y1, int band);
	void GrowEdges();
	// Edges along the points of a path (transformed; fill layers only).
	void AddPath(TPathPoint const* path, int32_t points, int32_t fill, int32_t layer);
	// Turns the coverage of the given ramps (bit k for ramp k) in columns low..high into
	// spans of equal level on a pixel row, and clears it.
	void HLineBatchFlush(int32_t pixelRow, int y, uint32_t ramps, int32_t low, int32_t high);
	void FlushRamp(int32_t ramp, int32_t pixelRow, int y, int32_t low, int32_t high);
	// Ramp 2 (colour 0 and the colours of upper layers) back to transparent, as every glyph
	// starts.
	void ClearSharedRamp();
	void FlushToPixelBuffer();
	void GetPixelAccess(std::shared_ptr<TPixelTarget> target);

	// Row lists.
	int32_t mLowRow = 99999;
	int32_t mHighRow = -99999;
	int32_t mRowOffset = 0;
	// The quarter rows sampled for the glyph being converted, relative to the pen; clipped
	// when they are fewer than the row lists hold; window cut when an edge reached past them.
	float mClipTop = 0.0f;
	float mClipBottom = 0.0f;
	bool mClipped = false;
	bool mWindowCut = false;

	// Vertex batch.
	TLineVertex mVertices[kBatchSize];
	int32_t mVertexCount = 0;
	TLineSink* mSink = nullptr;

	// Edge pool.
	std::unique_ptr<TEdge[]> mEdges;
	int32_t mEdgeCapacity = 0;
	int32_t mEdgeCount = 0;
	// The fills of the glyph's edges, or-ed and and-ed: one fill colour when they agree.
	uint8_t mFillsAny = 0;
	uint8_t mFillsAll = 0xFF;
	// The active edges of the row being converted, sorted by x, and the links of the row
	// lists (general pass).
	std::vector<TActiveEdge> mActiveEdges;
	std::vector<int32_t> mNextInRow;
	// The transformed points of the path being read (see Execute).
	std::vector<TPathPoint> mPath;

	// Row lists of the general pass (indices into the pool; -1 ends a list), made on its
	// first use; all -1 between glyphs.
	std::vector<int32_t> mRowLists;
	int32_t mRowsInUse = 0;
	// The plain pass: per quarter row, where its crossings start (then end) in mCrossings.
	std::vector<int32_t> mRowStarts;
	std::vector<int32_t> mCrossings;

	// Drawing position.
	int32_t mOriginX = 0;
	int32_t mOriginY = 0;
	int32_t mPhaseX = 0;
	int32_t mPhaseY = 0;
	int32_t mPenColumn = 0;

	// Program state while converting.
	int32_t mLayer = 2;
	int32_t mFills[2] = {0, 0};

	// Coverage: one signed byte per column, delta-encoded; one spare column past the end
	// takes the negative deltas of spans that reach the last column, and the flush scans it.
	int8_t mCoverage[kRampCount][kColumns + 1];

	TColor32 mRamps[kRampCount][kLevels];
	uint8_t mRampOf[256];
	// Whether ramp 2 is all transparent, as ClearSharedRamp leaves it.
	bool mSharedRampClear = false;

	// Glyph cache.
	int32_t mChains[kChainCount];
	std::vector<TCacheEntry> mEntries;
	std::vector<std::unique_ptr<TSpanBlock>> mBlocks;
	int32_t mBlock = 0;
	int32_t mRecord = 0;
	TSpanBlock* mRecordBlock = nullptr; // mBlocks[mBlock] once it exists
	bool mCaching = false;

	float mFirstOffset = 0.25f;
	float mSecondOffset = 0.25f;
	float mRowOffsetY = 0.25f;

	std::shared_ptr<TPixelTarget> mTarget;
	uint8_t* mPixels = nullptr;
	int32_t mWidth = 0;
	int32_t mHeight = 0;
	int32_t mPitch = 0; // bytes

	uint32_t mConversions = 0;
};

// Draws the box with corners (x0, y0) and (x1, y1) in whole font units at pen (x, y) quarter
// pixels, filled with colour 1, without the glyph cache.
void DrawBox(TQmMiniVecDraw* r, int x0, int y0, int x1, int y1, int x, int y);
