#include "text/minivecdraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Scan conversion in brief: every outline edge is scaled to quarter pixels relative to the
// pen and kept in the edge pool. On each quarter row the edges crossing it, in the order of
// x, toggle fill states (even-odd per colour for fill layers, non-zero winding for the two
// outline bands) and the stretches between them become spans of the colour on top. Spans
// add their covered sub-samples to a delta-encoded byte per pixel column (four updates per
// span); at the end of each pixel row the running sums give a coverage level per column,
// and runs of equal level become the output spans.
//
// Plain text (one fill colour, one layer, no bands) takes a pass that works along the
// edges: each edge steps down its rows once and files its rounded crossing on each, then
// every row sorts its few crossings and pairs them into spans. With a single fill colour
// even-odd toggling makes every second crossing end a span, so the spans depend only on the
// sorted crossings. Everything else takes the general pass: the rows are walked top to
// bottom with an active edge list sorted by x, edges joining from per-row lists.

namespace {

// Float to int that never overflows: NaN gives 0, values beyond the range saturate.
int32_t SatInt(double v)
{
	if (!(v == v))
		return 0;
	if (v <= -2147483648.0)
		return std::numeric_limits<int32_t>::min();
	if (v >= 2147483647.0)
		return std::numeric_limits<int32_t>::max();
	return int32_t(v);
}

// Rounds halves away from zero. Edge x positions are kept far from the int range so span
// arithmetic cannot overflow. Adding one half to a float is exact in double precision.
int32_t RoundHalfAway(float v)
{
	constexpr double kLimit = 1 << 24;
	double const d = double(v);
	if (!(d > -kLimit))
		return d == d ? -(1 << 24) : 0;
	if (d > kLimit)
		return 1 << 24;
	// The conversion truncates towards zero.
	return int32_t(d + std::copysign(0.5, d));
}

// RoundHalfAway for values known to be finite and of magnitude below 2^24.
int32_t RoundNear(float v)
{
	double const d = double(v);
	return int32_t(d + std::copysign(0.5, d));
}

// floor for values well within the int range.
int32_t FloorToInt(float v)
{
	int32_t const t = int32_t(v);
	return float(t) > v ? t - 1 : t;
}

int32_t ReadS16(unsigned char const* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// Band layers 0 and 1 draw outlines; fill layers start at 2.
constexpr int kFirstFillLayer = 2;
constexpr int kMaxLayer = 255;
constexpr int32_t kInitialEdges = 512;
constexpr int32_t kRowsPerScale = 1024;
// Rows reach about as far from the pen as columns do (kColumnBias pixels either way), so a
// glyph's work is bounded however large it is scaled; this also keeps row numbers relative
// to the pen within the span records' 16 bits.
constexpr int32_t kMaxScaleRows = 2 * 4 * TQmMiniVecDraw::kColumnBias / kRowsPerScale;
constexpr int32_t kNoSpan = -999;
constexpr int32_t kSpanBias = 6400;
// The plain pass takes glyphs whose crossings stay within this many quarter pixels of the
// pen, judged from each edge's start and its steps: float steps stray by at most 3 from
// that over the rows an edge can have (kMaxScaleRows * kRowsPerScale), so crossings need
// neither the range checks of RoundHalfAway nor cutting to the columns.
constexpr float kPlainReach = 6000.0f;
static_assert(kPlainReach + 4 < kSpanBias && kPlainReach + 4 + kSpanBias < 4 * (TQmMiniVecDraw::kColumns - 1));

} // namespace

// The commands of one glyph: an outline program bounded by the end of its data, or a box.
struct TQmMiniVecDraw::TSource {
	unsigned char const* program = nullptr;
	unsigned char const* end = nullptr;
	bool box = false;
	float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

TQmMiniVecDraw::TQmMiniVecDraw()
{
	// Edge records are written before they are read.
	mEdges.reset(new TEdge[kInitialEdges]);
	mEdgeCapacity = kInitialEdges;
	mEntries.reserve(256);
	std::memset(mCoverage, 0, sizeof mCoverage);
	for (auto& ramp : mRamps)
		std::fill(std::begin(ramp), std::end(ramp), TColor32());
	mRampOf[0] = 2;
	mRampOf[1] = 3;
	for (int i = 2; i <= 253; ++i)
		mRampOf[i] = 2;
	mRampOf[254] = 1;
	mRampOf[255] = 0;
	// Every chain starts empty (-1 in every byte).
	std::memset(mChains, 0xFF, sizeof mChains);
}

TQmMiniVecDraw::~TQmMiniVecDraw()
{
	if (mPixels && mTarget)
		mTarget->Unlock();
}

void TQmMiniVecDraw::Calibrate()
{
	mFirstOffset = 0.5f;
	mSecondOffset = 0.5f;
	mRowOffsetY = 0.5f;
}

bool TQmMiniVecDraw::Start(float x, float y, std::shared_ptr<TPixelTarget> target)
{
	if (!target && mSink)
		mSink->BeginUntextured();
	mOriginX = SatInt(x);
	mOriginY = SatInt(y);
	mPhaseX = SatInt(double(x) * 4.0) % 4;
	mPhaseY = SatInt(double(y) * 4.0) % 4;
	if (target != mTarget) {
		// Spans batched for the old target belong to it, not to the new one.
		Flush();
		if (mTarget)
			Stop();
		mTarget = std::move(target);
		if (mTarget)
			GetPixelAccess(mTarget);
	}
	return true;
}

void TQmMiniVecDraw::GetPixelAccess(std::shared_ptr<TPixelTarget> target)
{
	uint8_t* pixels = nullptr;
	int32_t width = 0, height = 0, pitch = 0;
	mPixels = nullptr;
	if (!target->Lock(&pixels, &width, &height, &pitch))
		return;
	if (!pixels || width < 0 || height < 0 || pitch < width) {
		target->Unlock();
		return;
	}
	mPixels = pixels;
	mWidth = width;
	mHeight = height;
	mPitch = pitch * 4;
}

void TQmMiniVecDraw::SetColor(int number, TColor const& color, float alpha)
{
	TColor32 const c(color);
	int32_t const a = SatInt(float(c.Alpha()) * alpha) & 0xFF;
	int32_t const rampIndex = mRampOf[number & 0xFF];
	if (rampIndex == 2)
		mSharedRampClear = false;
	TColor32* ramp = mRamps[rampIndex];
	uint32_t const rgb = c.Value() & 0xFFFFFFu;
	for (int j = 0; j < kLevels; ++j) {
		int32_t const levelAlpha = j < 16 ? (16 * j + 16) * a / 256 : 255 * a / 256;
		ramp[j] = TColor32(rgb | uint32_t(levelAlpha) << 24);
	}
}

void TQmMiniVecDraw::ClearSharedRamp()
{
	if (mSharedRampClear)
		return;
	std::fill(std::begin(mRamps[2]), std::end(mRamps[2]), TColor32(0u));
	mSharedRampClear = true;
}

TColor32 TQmMiniVecDraw::GetLevelColor(int32_t ramp, int32_t level) const
{
	if (ramp < 0 || ramp >= kRampCount || level < 0 || level >= kLevels)
		return TColor32();
	return mRamps[ramp][level];
}

void TQmMiniVecDraw::Draw(unsigned char const* program, int x, int y, unsigned char const* end)
{
	if (!program || !end || program >= end)
		return;
	x += mPhaseX;
	y += mPhaseY;
	mPenColumn = x >> 2;

	TCacheKey const key{program, x & 3, y & 3, mScaleX, mScaleY, mOutlineWidth[0], mOutlineWidth[1],
	                    mItalic, mCos, mSin};
	int32_t const chain = int32_t(reinterpret_cast<uintptr_t>(program) % kChainCount);
	for (int32_t e = mChains[chain]; e != -1; e = mEntries[size_t(e)].next) {
		if (mEntries[size_t(e)].key == key) {
			Replay(mEntries[size_t(e)], y);
			return;
		}
	}
	int32_t const block = mBlock;
	int32_t const record = mRecord;
	TSource source;
	source.program = program;
	source.end = end;
	// Spans are kept only when the whole glyph was converted, not just the part of it that
	// lands on a pixel target.
	if (Convert(source, x, y, true)) {
		mEntries.push_back({key, block, record, mChains[chain]});
		mChains[chain] = int32_t(mEntries.size() - 1);
	}
}

void DrawBox(TQmMiniVecDraw* r, int x0, int y0, int x1, int y1, int x, int y)
{
	if (!r)
		return;
	// The box's corners go straight to the edge code as floats, exactly what a program of
	// whole font units would give, without the 16-bit range of program coordinates (an
	// underline may be longer than that).
	TQmMiniVecDraw::TSource source;
	source.box = true;
	source.x0 = float(x0);
	source.y0 = float(y0);
	source.x1 = float(x1);
	source.y1 = float(y1);
	x += r->mPhaseX;
	y += r->mPhaseY;
	r->mPenColumn = x >> 2;
	r->Convert(source, x, y, false);
}

bool TQmMiniVecDraw::Convert(TSource const& source, int x, int y, bool cache)
{
	++mConversions;
	double const scaleRows = std::trunc(1.0 + double(mScaleY));
	int32_t const factor = scaleRows >= 1.0 ? int32_t(std::min(scaleRows, double(kMaxScaleRows))) : 1;
	int32_t const rows = factor * kRowsPerScale;
	mRowsInUse = rows;

	// The quarter rows sampled, relative to the pen: those of the row lists and, with a pixel
	// target, only those of its rows with one pixel row to spare on either side, so that a
	// glyph far larger than the target costs no more than the target's height.
	int32_t const listTop = -(rows / 2);
	int32_t const listBottom = rows - 1 - rows / 2;
	int64_t top = listTop;
	int64_t bottom = listBottom;
	if (mTarget) {
		int64_t const originRow = int64_t(mOriginY) * 4 + y;
		top = std::max<int64_t>(top, -4 - originRow);
		bottom = std::min<int64_t>(bottom, 4 * (int64_t(mHeight) + 1) - originRow);
	}
	if (top > bottom || (mTarget && !mPixels)) {
		// Nothing of the glyph can land on the target.
		mCaching = false;
		return false;
	}
	mClipTop = float(top);
	mClipBottom = float(bottom);
	mClipped = top > listTop || bottom < listBottom;

	Begin();
	Execute(source);
	// A glyph cut by the target's rows is drawn but not kept in the cache.
	mCaching = cache && !mWindowCut;
	bool const complete = mCaching;
	ScanConvert(x, y);
	return complete;
}

void TQmMiniVecDraw::Begin()
{
	mEdgeCount = 0;
	mFillsAny = 0;
	mFillsAll = 0xFF;
	mWindowCut = false;
	// What SetColor(0, transparent black) gives.
	ClearSharedRamp();
	mLowRow = 99999;
	mHighRow = -99999;
	mRowOffset = mRowsInUse / 2;
	mLayer = kFirstFillLayer;
	mFills[0] = 0;
	mFills[1] = 0;
}

void TQmMiniVecDraw::Execute(TSource const& source)
{
	if (source.box) {
		float const xs[5] = {source.x0, source.x1, source.x1, source.x0, source.x0};
		float const ys[5] = {source.y0, source.y0, source.y1, source.y1, source.y0};
		mFills[0] = 1;
		for (int i = 0; i < 4; ++i) {
			for (int band = 0; band < 2 && mOutlineWidth[band] != 0.0f; ++band)
				SetEdgeOutline(xs[i], ys[i], xs[i + 1], ys[i + 1], band);
			SetEdge(xs[i], ys[i], xs[i + 1], ys[i + 1], mFills[0], mLayer);
		}
		return;
	}

	unsigned char const* p = source.program;
	unsigned char const* const end = source.end;
	auto has = [&](ptrdiff_t n) { return end - p >= n; };
	auto coord = [&]() {
		float const v = float(ReadS16(p)) / 128.0f;
		p += 2;
		return v;
	};
	int32_t colours = 0;
	int32_t base = 0;
	// The colour the edges toggle (the first fill, else the second) and their layer.
	int32_t fill = 0;
	int32_t layer = mLayer;
	float penX = 0.0f, penY = 0.0f;
	bool const bands = mOutlineWidth[0] != 0.0f;

	// Without bands the transformed points gather in a path of one fill and layer, which
	// AddPath turns into edges when the pen moves, the fill or layer changes, or the program
	// ends. With bands each piece makes its bands and its edge at once, from font units.
	bool const italic = mItalic;
	float const scaleX = mScaleX, scaleY = mScaleY, cosine = mCos, sine = mSin;
	auto transform = [&](float& x, float& y) {
		if (italic)
			x -= y / 3.0f;
		x *= scaleX;
		y *= scaleY;
		if (sine != 0.0f) {
			float const rx = x * cosine - y * sine, ry = x * sine + y * cosine;
			x = rx;
			y = ry;
		}
	};
	// The pen transformed: each point is transformed once, as the end of one edge and kept
	// as the start of the next.
	float fromX = 0.0f, fromY = 0.0f;
	transform(fromX, fromY);
	if (mPath.size() < 4)
		mPath.resize(64);
	TPathPoint* path = mPath.data();
	int32_t pathCapacity = int32_t(mPath.size());
	path[0] = TPathPoint{fromX, fromY};
	int32_t points = 1;
	int32_t pathFill = fill;
	int32_t pathLayer = layer;

	for (;;) {
		if (!has(1))
			break;
		unsigned char const op = *p++;
		// The straight pieces of the command: their ends in font units, starting at the pen.
		float lastX = penX, lastY = penY;
		float toX[3], toY[3];
		int32_t pieces = 0;
		if (op == 5) {
			if (!has(4))
				break;
			toX[0] = penX = coord();
			toY[0] = penY = coord();
			pieces = 1;
		} else if (op == 6) {
			if (!has(8))
				break;
			float const cx = coord(), cy = coord(), x = coord(), y = coord();
			// Three straight pieces at t = 1/3, 2/3 and 1.
			float const ax = penX - 2 * cx + x, ay = penY - 2 * cy + y;
			float const bx = 2 * (cx - penX), by = 2 * (cy - penY);
			float const ts[3] = {float(1) / 3.0f, float(2) / 3.0f, float(3) / 3.0f};
			for (int i = 0; i < 3; ++i) {
				float const t = ts[i];
				toX[i] = ax * t * t + bx * t + penX;
				toY[i] = ay * t * t + by * t + penY;
			}
			pieces = 3;
			penX = x;
			penY = y;
		} else if (op == 4) {
			if (!has(4))
				break;
			penX = coord();
			penY = coord();
			fromX = penX;
			fromY = penY;
			transform(fromX, fromY);
			if (!bands) {
				AddPath(path, points, pathFill, pathLayer);
				path[0] = TPathPoint{fromX, fromY};
				points = 1;
			}
		} else if (op == 1) {
			base = colours;
			layer = std::min(layer + 1, kMaxLayer);
			mLayer = layer;
			mFills[0] = mFills[1] = 0;
			fill = 0;
		} else if (op == 2 || op == 3) {
			if (!has(1))
				break;
			int32_t const n = *p++;
			mFills[op == 2 ? 0 : 1] = n != 0 ? n + base : 0;
			fill = mFills[0] != 0 ? mFills[0] : mFills[1];
		} else if (op == 7) {
			if (!has(3))
				break;
			++colours;
			SetColor(colours, TColor(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f), 1.0f);
			p += 3;
		} else {
			// 8 ends the program; any other byte is invalid and ends it as well.
			break;
		}
		if (pieces == 0)
			continue;

		if (bands) {
			for (int32_t i = 0; i < pieces; ++i) {
				float x1 = toX[i], y1 = toY[i];
				Transform(x1, y1);
				for (int band = 0; band < 2 && mOutlineWidth[band] != 0.0f; ++band)
					SetEdgeOutline(lastX, lastY, toX[i], toY[i], band);
				AddEdge(fromX, fromY, x1, y1, fill, layer);
				fromX = x1;
				fromY = y1;
				lastX = toX[i];
				lastY = toY[i];
			}
			continue;
		}
		if (fill != pathFill || layer != pathLayer) {
			// The path so far keeps its fill; the new one starts where it ends.
			AddPath(path, points, pathFill, pathLayer);
			path[0] = path[points - 1];
			points = 1;
			pathFill = fill;
			pathLayer = layer;
		}
		if (pathCapacity - points < 3) {
			mPath.resize(mPath.size() * 2);
			path = mPath.data();
			pathCapacity = int32_t(mPath.size());
		}
		for (int32_t i = 0; i < pieces; ++i) {
			float x1 = toX[i], y1 = toY[i];
			transform(x1, y1);
			path[points++] = TPathPoint{x1, y1};
		}
	}
	if (!bands)
		AddPath(path, points, pathFill, pathLayer);
}

void TQmMiniVecDraw::AddPath(TPathPoint const* path, int32_t points, int32_t fill, int32_t layer)
{
	// The pool and the row bounds (relative to the pen) stay in locals: stores into the pool
	// would otherwise make the compiler reload the members after each of them. Edges that
	// reach beyond the sampled rows, or with points that are not finite, are made by AddEdge,
	// the locals put back around it.
	float const top = mClipTop;
	float const bottom = mClipBottom;
	int32_t const rowOffset = mRowOffset;
	TEdge* edges = mEdges.get();
	int32_t count = mEdgeCount;
	int32_t capacity = mEdgeCapacity;
	int32_t lowRow = mLowRow - rowOffset;
	int32_t highRow = mHighRow - rowOffset;
	int32_t const made = count;
	auto store = [&]() {
		mEdgeCount = count;
		mLowRow = lowRow + rowOffset;
		mHighRow = highRow + rowOffset;
	};
	auto load = [&]() {
		edges = mEdges.get();
		count = mEdgeCount;
		capacity = mEdgeCapacity;
		lowRow = mLowRow - rowOffset;
		highRow = mHighRow - rowOffset;
	};
	uint8_t const fillByte = uint8_t(fill);
	uint8_t const layerByte = uint8_t(layer);
	// Each point's row is found once, as the end of one edge and the start of the next; an
	// edge is made here when both ends lie within the sampled rows and are finite.
	auto within = [&](TPathPoint const& point) {
		return point.y >= top && point.y <= bottom && std::isfinite(point.x);
	};
	TPathPoint from = path[0];
	bool fromWithin = within(from);
	int32_t fromRow = fromWithin ? FloorToInt(from.y) : 0;
	for (int32_t i = 1; i < points; ++i) {
		TPathPoint const to = path[i];
		bool const toWithin = within(to);
		int32_t const toRow = toWithin ? FloorToInt(to.y) : 0;
		if (fromWithin && toWithin) {
			// AddEdge would cut neither the edge nor the window.
			if (fromRow != toRow) {
				if (count == capacity) {
					store();
					GrowEdges();
					load();
				}
				TEdge& e = edges[count++];
				if (to.y < from.y) {
					e = TEdge{to.x, to.y, from.x, from.y, toRow, fromRow, fillByte, layerByte};
					lowRow = std::min(lowRow, toRow);
					highRow = std::max(highRow, fromRow);
				} else {
					e = TEdge{from.x, from.y, to.x, to.y, fromRow, toRow, fillByte, layerByte};
					lowRow = std::min(lowRow, fromRow);
					highRow = std::max(highRow, toRow);
				}
			}
		} else {
			// Fill layers only: which end comes first does not matter to AddEdge.
			store();
			AddEdge(from.x, from.y, to.x, to.y, fill, layer);
			load();
		}
		from = to;
		fromWithin = toWithin;
		fromRow = toRow;
	}
	if (count > made) {
		mFillsAny |= fillByte;
		mFillsAll &= fillByte;
	}
	store();
}

void TQmMiniVecDraw::SetEdge(float x0, float y0, float x1, float y1, int32_t fill, int layer)
{
	Transform(x0, y0);
	Transform(x1, y1);
	AddEdge(x0, y0, x1, y1, fill, layer);
}

void TQmMiniVecDraw::GrowEdges()
{
	int32_t const capacity = mEdgeCapacity * 2;
	std::unique_ptr<TEdge[]> edges(new TEdge[size_t(capacity)]);
	std::copy(mEdges.get(), mEdges.get() + mEdgeCount, edges.get());
	mEdges = std::move(edges);
	mEdgeCapacity = capacity;
}

void TQmMiniVecDraw::AddEdge(float x0, float y0, float x1, float y1, int32_t fill, int layer)
{
	bool const swapped = y1 < y0;
	if (swapped) {
		std::swap(x0, x1);
		std::swap(y0, y1);
	}
	if (layer < kFirstFillLayer && !swapped)
		fill = 0;

	if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
		return;
	// Only the rows Convert chose are ever sampled: cut the edge to them.
	float const top = mClipTop;
	float const bottom = mClipBottom;
	if (mClipped && (y0 < top || y1 > bottom))
		mWindowCut = true;
	if (y1 < top || y0 >= bottom)
		return;
	if (y0 < top) {
		x0 += (top - y0) * (x1 - x0) / (y1 - y0);
		y0 = top;
	}
	if (y1 > bottom) {
		x1 = x0 + (bottom - y0) * (x1 - x0) / (y1 - y0);
		y1 = bottom;
	}
	// Clipped to the sampled rows, both are small.
	int32_t const row0 = FloorToInt(y0);
	int32_t const row1 = FloorToInt(y1);
	if (row0 == row1)
		return;

	if (mEdgeCount == mEdgeCapacity)
		GrowEdges();
	uint8_t const fillByte = uint8_t(fill);
	mEdges[size_t(mEdgeCount++)] = TEdge{x0, y0, x1, y1, row0, row1, fillByte, uint8_t(layer)};
	mFillsAny |= fillByte;
	mFillsAll &= fillByte;
	int32_t const list = row0 + mRowOffset;
	mLowRow = std::min(mLowRow, list);
	mHighRow = std::max(mHighRow, row1 + mRowOffset);
}

void TQmMiniVecDraw::SetEdgeOutline(float x0, float y0, float x1, float y1, int band)
{
	float const w = 4.0f * mOutlineWidth[band];
	float const dx = x1 - x0, dy = y1 - y0;
	float const length = std::sqrt(dx * dx + dy * dy);
	// A point has no direction, and so no band.
	if (length == 0.0f || mScaleX == 0.0f || mScaleY == 0.0f)
		return;
	float const px = w / mScaleX * (dx / length);
	float const py = w / mScaleY * (dy / length);
	float const hx[6] = {x0 + py, x0 - px, x0 - py, x1 - py, x1 + px, x1 + py};
	float const hy[6] = {y0 - px, y0 - py, y0 + px, y1 + px, y1 + py, y1 - px};
	for (int i = 0; i < 6; ++i) {
		int const j = (i + 1) % 6;
		SetEdge(hx[i], hy[i], hx[j], hy[j], 1, band);
	}
}

void TQmMiniVecDraw::ScanConvert(int x, int y)
{
	// One fill layer and no outline bands (plain text): the colour on top is that layer's.
	bool const layered = mLayer != kFirstFillLayer || mOutlineWidth[0] != 0.0f;
	bool const oneFill = mFillsAny != 0 && mFillsAny == mFillsAll;
	if (layered || !oneFill || !ScanConvertPlain(x, y))
		ScanConvertLayered(x, y);
	if (mCaching)
		AppendRecord(TSpanRecord{0, 0, 0, -1, 0});
	mCaching = false;
}

bool TQmMiniVecDraw::ScanConvertPlain(int x, int y)
{
	TEdge const* const edges = mEdges.get();
	int32_t const edgeCount = mEdgeCount;
	float const phase = float(x & 3);
	// The sampled rows relative to the pen: an edge is sampled on the rows below its top
	// row down to the row of its lower end.
	int32_t const low = mLowRow - mRowOffset + 1;
	int32_t const rows = mHighRow - mRowOffset - low + 1;
	if (int32_t(mRowStarts.size()) <= rows)
		mRowStarts.resize(size_t(rows) + 1);
	int32_t* const starts = mRowStarts.data();

	// Crossings per row, from the rows where edges start and stop; then where each row's
	// crossings start.
	std::fill(starts, starts + rows + 1, 0);
	for (int32_t i = 0; i < edgeCount; ++i) {
		++starts[edges[i].row0 + 1 - low];
		--starts[edges[i].row1 + 1 - low];
	}
	int32_t total = 0;
	for (int32_t i = 0, crossing = 0; i < rows; ++i) {
		crossing += starts[i];
		starts[i] = total;
		total += crossing;
	}
	if (int32_t(mCrossings.size()) < total)
		mCrossings.resize(size_t(total));
	int32_t* const xs = mCrossings.data();

	// Each edge steps down its rows as the active edge list would (its x on its top row,
	// then one step per row), filing the rounded crossing of each; a row's start moves on
	// to its end.
	for (int32_t i = 0; i < edgeCount; ++i) {
		TEdge const& e = edges[i];
		float const slope = (e.x1 - e.x0) / (e.y1 - e.y0);
		float ex = (float(e.row0) - e.y0) * slope + e.x0 + phase;
		int32_t const n = e.row1 - e.row0;
		float const reach = float(n) * std::fabs(slope);
		if (!(std::fabs(ex) + reach < kPlainReach))
			return false;
		int32_t* const cursor = starts + (e.row0 + 1 - low);
		// Crossings of one sign (with room for the steps' strays) round as RoundNear without
		// looking at the sign.
		double const half = ex - reach > 4.0f ? 0.5 : ex + reach < -4.0f ? -0.5 : 0.0;
		if (half != 0.0) {
			int32_t k = 0;
			for (; k + 1 < n; k += 2) {
				float const ex1 = ex + slope;
				ex = ex1 + slope;
				xs[cursor[k]++] = int32_t(double(ex1) + half);
				xs[cursor[k + 1]++] = int32_t(double(ex) + half);
			}
			if (k < n) {
				ex += slope;
				xs[cursor[k]++] = int32_t(double(ex) + half);
			}
		} else {
			for (int32_t k = 0; k < n; ++k) {
				ex += slope;
				xs[cursor[k]++] = RoundNear(ex);
			}
		}
	}

	// Within kPlainReach, spans need no cutting to the columns.
	int32_t const ramp = mRampOf[edges[0].fill];
	int8_t* const cov = mCoverage[ramp];
	auto emit = [cov](int32_t s, int32_t p) {
		int32_t const a = s + kSpanBias;
		int32_t const b = p + 1 + kSpanBias;
		int32_t const c0 = a >> 2;
		int32_t const f0 = a & 3;
		int32_t const c1 = b >> 2;
		int32_t const f1 = b & 3;
		cov[c0] = int8_t(cov[c0] + 4 - f0);
		cov[c0 + 1] = int8_t(cov[c0 + 1] + f0);
		cov[c1] = int8_t(cov[c1] + f1 - 4);
		cov[c1 + 1] = int8_t(cov[c1 + 1] - f1);
	};
	int32_t const originY = mOriginY;

	// The flush of a pixel row, as FlushRamp, with what stays the same for the glyph (and
	// where vertices and cache records go) in locals.
	float const base = float(mOriginX + mPenColumn - kColumnBias);
	float const firstOffset = base + mFirstOffset;
	float const secondOffset = base + mSecondOffset;
	float const rowOffsetY = mRowOffsetY;
	int32_t const recordBase = (y >> 2) + originY;
	bool const caching = mCaching;
	TColor32 const* const colours = mRamps[ramp];
	TLineVertex* vertex = mVertices + mVertexCount;
	TLineVertex* const vertexEnd = mVertices + kBatchSize;
	TSpanRecord* record = mRecordBlock ? mRecordBlock->records + mRecord : nullptr;
	TSpanRecord* recordEnd = mRecordBlock ? mRecordBlock->records + kBlockRecords : nullptr;
	auto flushRow = [&](int32_t pixelRow, int32_t low, int32_t high) {
		int16_t const recordRow = int16_t(pixelRow - recordBase);
		float const rowY = float(pixelRow) + rowOffsetY;
		int32_t sum = -1;
		int32_t level = -1;
		int32_t start = -1;
		int32_t const end = high + 1;
		for (int32_t i = low; i <= end; ++i) {
			int32_t const delta = cov[i];
			if (delta == 0)
				continue;
			cov[i] = 0;
			sum += delta;
			if (level >= 0) {
				int32_t const shown = std::min(level, kLevels - 1);
				if (caching) {
					if (record == recordEnd) {
						if (record)
							mRecord = kBlockRecords;
						AppendRecordInNewBlock(TSpanRecord{0, 0, 0, 0, 0});
						record = mRecordBlock->records + mRecord - 1;
						recordEnd = mRecordBlock->records + kBlockRecords;
					}
					record->first = int16_t(start - kColumnBias);
					record->end = int16_t(i - kColumnBias);
					record->row = recordRow;
					record->level = int8_t(shown);
					record->ramp = int8_t(ramp);
					++record;
				}
				TColor32 const colour = colours[shown];
				vertex[0] = TLineVertex{float(start) + firstOffset, rowY, colour};
				vertex[1] = TLineVertex{float(i) + secondOffset, rowY, colour};
				vertex += 2;
				if (vertex == vertexEnd) {
					mVertexCount = kBatchSize;
					Flush();
					vertex = mVertices + mVertexCount;
				}
			}
			start = i;
			level = sum;
		}
	};

	int32_t begin = 0;
	// Pixel row by pixel row: its quarter rows, then the flush.
	for (int32_t r = low, i = 0; r < low + rows;) {
		int32_t const last = std::min(low + rows - 1, r + (3 - ((y + r) & 3)));
		int32_t const pixelRow = ((y + r) >> 2) + originY;
		int32_t first = std::numeric_limits<int32_t>::max();
		int32_t final = std::numeric_limits<int32_t>::min();
		for (; r <= last; ++r, ++i) {
			int32_t* const row = xs + begin;
			int32_t const n = starts[i] - begin;
			begin = starts[i];
			if (n < 2)
				continue;
			if (n == 2) {
				int32_t const s = std::min(row[0], row[1]);
				int32_t const p = std::max(row[0], row[1]);
				first = std::min(first, s);
				final = std::max(final, p);
				// Crossings that meet give no span.
				if (s != p)
					emit(s, p);
				continue;
			}
			if (n <= 4) {
				// Sorting networks for three and four.
				auto order = [](int32_t& a, int32_t& b) {
					int32_t const lower = std::min(a, b);
					b = std::max(a, b);
					a = lower;
				};
				int32_t v0 = row[0], v1 = row[1], v2 = row[2];
				int32_t v3 = std::numeric_limits<int32_t>::max();
				if (n == 4) {
					v3 = row[3];
					order(v0, v1);
					order(v2, v3);
					order(v0, v2);
					order(v1, v3);
					order(v1, v2);
				} else {
					order(v0, v1);
					order(v1, v2);
					order(v0, v1);
				}
				first = std::min(first, v0);
				final = std::max(final, n == 4 ? v3 : v2);
				if (v0 != v1)
					emit(v0, v1);
				if (n == 4 && v2 != v3)
					emit(v2, v3);
				continue;
			}
			for (int32_t j = 1; j < n; ++j) {
				int32_t const v = row[j];
				int32_t k = j;
				for (; k > 0 && row[k - 1] > v; --k)
					row[k] = row[k - 1];
				row[k] = v;
			}
			first = std::min(first, row[0]);
			final = std::max(final, row[n - 1]);
			// Every second crossing ends a span of the quarter columns from the one before it
			// to it, both included.
			for (int32_t j = 0; j + 1 < n; j += 2) {
				if (row[j] != row[j + 1])
					emit(row[j], row[j + 1]);
			}
		}
		if (first <= final)
			flushRow(pixelRow, (first + kSpanBias) >> 2, (final + 1 + kSpanBias) >> 2);
	}
	mVertexCount = int32_t(vertex - mVertices);
	if (record)
		mRecord = int32_t(record - mRecordBlock->records);
	return true;
}

void TQmMiniVecDraw::ScanConvertLayered(int x, int y)
{
	if (int32_t(mRowLists.size()) < mRowsInUse)
		mRowLists.assign(size_t(mRowsInUse), -1);
	if (int32_t(mActiveEdges.size()) < mEdgeCount)
		mActiveEdges.resize(size_t(mEdgeCapacity));
	if (int32_t(mNextInRow.size()) < mEdgeCount)
		mNextInRow.resize(size_t(mEdgeCapacity));
	TEdge const* const edges = mEdges.get();
	int32_t* const rowLists = mRowLists.data();
	int32_t* const nextInRow = mNextInRow.data();
	// Each row's list holds the edges that start on it, the last made first.
	for (int32_t i = 0; i < mEdgeCount; ++i) {
		int32_t const list = edges[i].row0 + mRowOffset;
		nextInRow[i] = rowLists[list];
		rowLists[list] = i;
	}

	float const phase = float(x & 3);
	int32_t current = 0;
	int32_t pending = kNoSpan;
	int32_t previous = kNoSpan;
	int32_t const topLayer = mLayer;
	bool const layered = topLayer != kFirstFillLayer || mOutlineWidth[0] != 0.0f;
	uint8_t fillState[kMaxLayer + 1];
	TActiveEdge* const active = mActiveEdges.data();
	int32_t count = 0;
	// The lowest end of the active edges: no edge leaves before the rows pass it.
	float nextExit = std::numeric_limits<float>::infinity();
	int32_t pixelRow = 0;

	// The coverage bookkeeping stays in locals while rows are converted: the byte stores into
	// the coverage would otherwise make the compiler reload every member after each of them.
	int32_t dirtyLow = kColumns - 1;
	int32_t dirtyHigh = 0;
	int32_t ramp = mRampOf[0];
	int8_t* cov = mCoverage[ramp];
	uint32_t rampsDirty = 0;
	// Adds the quarter columns s..p (pen-relative, inclusive) to the coverage of the ramp in
	// use: four delta updates per span, whatever its length.
	auto emit = [&](int32_t s, int32_t p) {
		int32_t const a = s + kSpanBias;
		int32_t const b = p + 1 + kSpanBias;
		int32_t const c0 = std::max(a >> 2, 0);
		int32_t const f0 = a & 3;
		int32_t c1 = b >> 2;
		int32_t const f1 = b & 3;
		if (c1 < 0 || c0 > kColumns - 1)
			return;
		c1 = std::min(c1, kColumns - 1);
		dirtyLow = std::min(dirtyLow, c0);
		dirtyHigh = std::max(dirtyHigh, c1);
		// Byte arithmetic wraps: a column sums at most a few dozen sub-samples.
		cov[c0] = int8_t(cov[c0] + 4 - f0);
		cov[c0 + 1] = int8_t(cov[c0 + 1] + f0);
		cov[c1] = int8_t(cov[c1] + f1 - 4);
		cov[c1 + 1] = int8_t(cov[c1 + 1] - f1);
		rampsDirty |= 1u << ramp;
	};
	// A new region: the span so far ends where the region starts.
	auto enter = [&](int32_t region, int32_t ex) {
		if (region == 0) {
			if (pending != previous)
				emit(pending, previous);
			pending = ex;
		} else if (region != current) {
			if (pending != previous) {
				emit(pending, previous);
				pending = previous;
			}
			current = region;
			ramp = mRampOf[region];
			cov = mCoverage[ramp];
		}
	};
	auto flush = [&]() {
		if (rampsDirty != 0)
			HLineBatchFlush(pixelRow, y, rampsDirty, dirtyLow, dirtyHigh);
		dirtyLow = kColumns - 1;
		dirtyHigh = 0;
		rampsDirty = 0;
	};

	for (int32_t r = mLowRow; r <= mHighRow; ++r) {
		float const rowY = float(r - mRowOffset);
		int32_t const q = y + (r - mRowOffset);
		pixelRow = (q >> 2) + mOriginY;

		// Edges that end above this row leave; the others step down to it.
		bool sorted = true;
		if (rowY > nextExit) {
			int32_t kept = 0;
			nextExit = std::numeric_limits<float>::infinity();
			for (int32_t i = 0; i < count; ++i) {
				TActiveEdge e = active[i];
				if (rowY > e.y1)
					continue;
				e.x += e.slope;
				if (kept > 0 && active[kept - 1].x > e.x)
					sorted = false;
				nextExit = std::min(nextExit, e.y1);
				active[kept++] = e;
			}
			count = kept;
		} else {
			float last = -std::numeric_limits<float>::infinity();
			for (int32_t i = 0; i < count; ++i) {
				float const ex = active[i].x + active[i].slope;
				active[i].x = ex;
				sorted &= !(last > ex);
				last = ex;
			}
		}
		// Neighbour swaps until sorted: the order changes little from row to row, and ties
		// keep their order.
		for (bool swapped = !sorted; swapped;) {
			swapped = false;
			for (int32_t i = 0; i + 1 < count; ++i) {
				if (active[i].x > active[i + 1].x) {
					std::swap(active[i], active[i + 1]);
					swapped = true;
				}
			}
		}
		// Edges that start in this row join, in order, each before the first edge that is not
		// left of it.
		for (int32_t n = rowLists[r]; n != -1;) {
			TEdge const& e = edges[n];
			float const slope = (e.x1 - e.x0) / (e.y1 - e.y0);
			float const ex = (rowY - e.y0) * slope + e.x0 + phase;
			int32_t at = 0;
			while (at < count && active[at].x < ex)
				++at;
			for (int32_t i = count; i > at; --i)
				active[i] = active[i - 1];
			active[at] = TActiveEdge{ex, slope, e.y0, e.y1, e.fill, e.layer};
			++count;
			nextExit = std::min(nextExit, e.y1);
			n = nextInRow[n];
		}
		rowLists[r] = -1;

		// The span pass. Edges that joined on this row start sampling on the next.
		if (!layered) {
			int32_t state = 0;
			for (int32_t i = 0; i < count; ++i) {
				TActiveEdge const& e = active[i];
				if (rowY <= e.y0)
					continue;
				int32_t const ex = RoundHalfAway(e.x);
				enter(state, ex);
				state = state == e.fill ? 0 : e.fill;
				previous = ex;
			}
		} else {
			std::fill(fillState, fillState + topLayer + 1, uint8_t(0));
			int32_t winding[2] = {0, 0};
			for (int32_t i = 0; i < count; ++i) {
				TActiveEdge const& e = active[i];
				if (rowY <= e.y0)
					continue;
				int32_t region = 0;
				for (int32_t l = topLayer; l >= 0; --l) {
					if (fillState[l] != 0) {
						region = fillState[l];
						break;
					}
				}
				int32_t const ex = RoundHalfAway(e.x);
				enter(region, ex);
				if (e.layer < kFirstFillLayer) {
					int32_t const band = e.layer;
					winding[band] += e.fill != 0 ? 1 : -1;
					fillState[band] = winding[band] != 0 ? uint8_t(255 - band) : 0;
				} else {
					fillState[e.layer] = fillState[e.layer] == e.fill ? 0 : e.fill;
				}
				previous = ex;
			}
		}
		if (pending != previous) {
			emit(pending, previous);
			pending = previous;
		}
		if ((q & 3) == 3)
			flush();
	}
	flush();
}

void TQmMiniVecDraw::HLineBatchFlush(int32_t pixelRow, int y, uint32_t ramps, int32_t low, int32_t high)
{
	for (int32_t k = 0; k < kRampCount; ++k) {
		if ((ramps >> k & 1) != 0)
			FlushRamp(k, pixelRow, y, low, high);
	}
}

void TQmMiniVecDraw::FlushRamp(int32_t ramp, int32_t pixelRow, int y, int32_t low, int32_t high)
{
	int16_t const recordRow = int16_t(pixelRow - (y >> 2) - mOriginY);
	float const base = float(mOriginX + mPenColumn - kColumnBias);
	float const first = base + mFirstOffset;
	float const second = base + mSecondOffset;
	float const rowY = float(pixelRow) + mRowOffsetY;
	bool const caching = mCaching;
	int8_t* const cov = mCoverage[ramp];
	TColor32 const* const colours = mRamps[ramp];
	// Vertices and cache records are appended through locals: the byte stores into the
	// coverage would otherwise make the compiler reload the members after each of them.
	TLineVertex* vertex = mVertices + mVertexCount;
	TSpanRecord* record = mRecordBlock ? mRecordBlock->records + mRecord : nullptr;
	TSpanRecord* recordEnd = mRecordBlock ? mRecordBlock->records + kBlockRecords : nullptr;
	int32_t sum = -1;
	int32_t level = -1;
	int32_t start = -1;
	// The spare column past the last takes the negative deltas of spans that reach it.
	int32_t const end = high + 1;
	for (int32_t i = low; i <= end;) {
		int32_t const delta = cov[i];
		if (delta == 0) {
			// The level holds.
			++i;
			continue;
		}
		cov[i] = 0;
		sum += delta;
		// Stretches below one sub-sample (only possible after byte wrap-around) are empty;
		// more than the ramp holds is drawn at its top level.
		if (level >= 0) {
			int32_t const shown = std::min(level, kLevels - 1);
			if (caching) {
				if (record == recordEnd) {
					if (record)
						mRecord = kBlockRecords;
					AppendRecordInNewBlock(TSpanRecord{0, 0, 0, 0, 0});
					record = mRecordBlock->records + mRecord - 1;
					recordEnd = mRecordBlock->records + kBlockRecords;
				}
				record->first = int16_t(start - kColumnBias);
				record->end = int16_t(i - kColumnBias);
				record->row = recordRow;
				record->level = int8_t(shown);
				record->ramp = int8_t(ramp);
				++record;
			}
			TColor32 const colour = colours[shown];
			vertex[0] = TLineVertex{float(start) + first, rowY, colour};
			vertex[1] = TLineVertex{float(i) + second, rowY, colour};
			vertex += 2;
			if (vertex == mVertices + kBatchSize) {
				mVertexCount = kBatchSize;
				Flush();
				vertex = mVertices + mVertexCount;
			}
		}
		start = i;
		level = sum;
		++i;
	}
	mVertexCount = int32_t(vertex - mVertices);
	if (record)
		mRecord = int32_t(record - mRecordBlock->records);
}

void TQmMiniVecDraw::AppendRecordInNewBlock(TSpanRecord const& record)
{
	if (mRecord == kBlockRecords) {
		++mBlock;
		mRecord = 0;
	}
	// Records are written before they are read: the block needs no clearing.
	if (mBlock == int32_t(mBlocks.size()))
		mBlocks.push_back(std::unique_ptr<TSpanBlock>(new TSpanBlock));
	mRecordBlock = mBlocks[size_t(mBlock)].get();
	mRecordBlock->records[mRecord++] = record;
}

void TQmMiniVecDraw::Replay(TCacheEntry const& entry, int y)
{
	int32_t block = entry.block;
	int32_t index = entry.index;
	float const base = float(mOriginX + mPenColumn);
	float const rowBase = float((y >> 2) + mOriginY) + mRowOffsetY;
	for (;;) {
		if (index == kBlockRecords) {
			++block;
			index = 0;
		}
		TSpanRecord const& r = mBlocks[size_t(block)]->records[index++];
		if (r.level < 0)
			break;
		AddVertexPair(float(r.first) + base + mFirstOffset, float(r.end) + base + mSecondOffset,
		              float(r.row) + rowBase, mRamps[r.ramp][r.level]);
	}
}

void TQmMiniVecDraw::AddVertexPair(float x0, float x1, float y, TColor32 color)
{
	mVertices[mVertexCount++] = TLineVertex{x0, y, color};
	mVertices[mVertexCount++] = TLineVertex{x1, y, color};
	if (mVertexCount >= kBatchSize)
		Flush();
}

void TQmMiniVecDraw::Flush()
{
	if (mVertexCount == 0)
		return;
	if (!mTarget) {
		if (mSink)
			mSink->DrawLines(mVertices, mVertexCount);
	} else {
		FlushToPixelBuffer();
	}
	mVertexCount = 0;
}

void TQmMiniVecDraw::FlushToPixelBuffer()
{
	if (!mPixels)
		return;
	for (int32_t v = 0; v + 1 < mVertexCount; v += 2) {
		TLineVertex const& a = mVertices[v];
		TLineVertex const& b = mVertices[v + 1];
		int32_t const row = SatInt(double(a.y) - double(mRowOffsetY));
		if (row < 0 || row >= mHeight)
			continue;
		int32_t first = SatInt(double(a.x) - double(mFirstOffset));
		if (first >= mWidth)
			continue;
		first = std::max(first, 0);
		int32_t const end = std::min(SatInt(double(b.x) - double(mSecondOffset)), mWidth);
		uint32_t const alpha = a.color.Alpha();
		uint8_t const colour[3] = {a.color.Blue(), a.color.Green(), a.color.Red()};
		uint8_t* p = mPixels + size_t(row) * size_t(mPitch) + size_t(first) * 4;
		for (int32_t i = first; i < end; ++i, p += 4) {
			for (int c = 0; c < 3; ++c)
				p[c] = uint8_t((p[c] * (255 - alpha) + colour[c] * alpha) / 255);
		}
	}
}

void TQmMiniVecDraw::Stop()
{
	Flush();
	if (mPixels) {
		mTarget->Unlock();
		mPixels = nullptr;
		if (mSink)
			mSink->InvalidateScreen();
	}
	mTarget.reset();
}
