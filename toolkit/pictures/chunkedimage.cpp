/*
 * Draws a picture put together from rectangles of one or more image maps. The constructor reads
 * the XML layout and fills three parallel lists: the maps, the destination points and the visible
 * part of each cell. The blit methods walk these by the same indices, so the lists must grow
 * together. drawShown() uses the visible part to skip empty chunks and to narrow the clipping
 * rectangle around the others.
 */
#include "toolkit/pictures/chunkedimage.h"

#include <algorithm>

#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "toolkit/files/xmldocument.h"

namespace OvGUI {

namespace {

// Far beyond any picture, and small enough that a chunk drawn anywhere near the screen keeps
// its coordinates within int.
constexpr int kMaxCoordinate = 1 << 16;

} // namespace

ChunkedImage::ChunkedImage(str folder, str name)
{
	str const path = folder + name + ".xml";
	XmlDocument doc(path, false);
	// A document that fails to load or has no root leaves the lists empty, and the blit methods
	// then draw nothing.
	if (!doc.isLoadOkay())
		return;
	XmlElement root = doc.getRoot();
	if (!root.isValid())
		return;
	root.queryIntAttribute("width", width, 0, kMaxCoordinate);
	root.queryIntAttribute("height", height, 0, kMaxCoordinate);

	root.resetIterateChildren();
	for (XmlElement file = root.iterateChildren("file"); file.isValid();
	     file = root.iterateChildren("file")) {
		str fileName;
		// The attribute queries answer true on failure, here and for the chunks below.
		if (file.queryStringAttribute("name", fileName)) {
			TDbgFileReport::Note("a file entry without a name; skipped");
			continue;
		}
		auto map = std::make_unique<ImageMap>(folder, fileName);
		map->setAlwaysNeeded(true);
		map->loadNeeded();
		auto points = std::make_unique<ImageMapDstPoints>();

		file.resetIterateChildren();
		for (XmlElement chunk = file.iterateChildren("chunk"); chunk.isValid();
		     chunk = file.iterateChildren("chunk")) {
			int v[6] = {0, 0, 0, 0, 0, 0};
			static char const* const kNames[6] = {"srcX1", "srcY1", "srcX2",
			                                      "srcY2", "dstX",  "dstY"};
			bool missing = false;
			// The query stands before the || so that it runs for each name, even after one was
			// missing.
			for (int i = 0; i < 6; ++i)
				missing = chunk.queryIntAttribute(kNames[i], v[i]) || missing;
			if (missing) {
				TDbgFileReport::Note("a chunk of %s lacks one of srcX1, srcY1, srcX2, srcY2, dstX, "
					"dstY; skipped", fileName.c_str());
				continue;
			}
			bool outside = false;
			// Within these limits a width or height is at most 65536 + 65536 = 131072, so the
			// subtractions in measureShown() cannot overflow.
			for (int value : v)
				outside = outside || value < -kMaxCoordinate || value > kMaxCoordinate;
			if (outside) {
				TDbgFileReport::Note("a chunk of %s has a coordinate outside -%d..%d; skipped",
					fileName.c_str(), kMaxCoordinate, kMaxCoordinate);
				continue;
			}
			// Cell and destination are added as a pair, after the checks that skip a chunk, so
			// index i means the same chunk in both.
			map->addCell(v[0], v[1], v[2], v[3], 0, 0, -1, -1);
			points->add(v[4], v[5]);
		}
		// Measuring comes before the move, which leaves map null.
		shown.push_back(measureShown(*map));
		imageMaps.push_back(std::move(map));
		dstPoints.push_back(std::move(points));
	}
}

// Finds, for each cell, the box around its pixels with non-zero alpha, relative to the cell's
// corner. Cells that cannot be measured count as visible in full, so they are still drawn.
std::vector<ChunkedImage::Shown> ChunkedImage::measureShown(ImageMap& map)
{
	std::vector<Shown> out;
	for (int i = 0; i < map.getNumCells(); ++i) {
		Cell const* c = map.getCellAt(i);
		out.push_back(Shown{0, 0, c->x2 - c->x1, c->y2 - c->y1});
	}
	std::shared_ptr<TTexture> texture = map.getTexture(0);
	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	// Lock() is tried last, so returning here never leaves the texture locked.
	if (!texture || !texture->HasAlpha() || !texture->Lock(&pixels, &pitch))
		return out;
	int const w = int(texture->GetWidth());
	int const h = int(texture->GetHeight());
	for (int i = 0; i < map.getNumCells(); ++i) {
		Cell const* c = map.getCellAt(i);
		// Empty, reversed or overhanging cells keep their full size; scanning an overhanging one
		// would read beyond the locked pixels.
		if (c->x1 < 0 || c->y1 < 0 || c->x2 > w || c->y2 > h || c->x1 >= c->x2 || c->y1 >= c->y2)
			continue;
		// The box starts inside out so that the first visible pixel sets all its sides. In a cell
		// spanning x 10 to 20, x1 starts at 20 and x2 at 10; a pixel at 13 makes them 13 and 14.
		int x1 = c->x2, y1 = c->y2, x2 = c->x1, y2 = c->y1;
		for (int y = c->y1; y < c->y2; ++y) {
			// The pitch counts pixels, not bytes, as it steps a TColor32 pointer.
			TColor32 const* row = pixels + size_t(y) * pitch;
			for (int x = c->x1; x < c->x2; ++x)
				if (row[x].Alpha() != 0) {
					x1 = std::min(x1, x);
					x2 = std::max(x2, x + 1);
					y1 = std::min(y1, y);
					y2 = y + 1;
				}
		}
		// Still inside out means no visible pixel was found; drawShown() skips such an empty part.
		if (x2 <= x1) {
			out[size_t(i)] = Shown{0, 0, 0, 0};
			continue;
		}
		// One pixel more on each side: a filtered edge texel reaches its neighbours.
		int const cw = c->x2 - c->x1, ch = c->y2 - c->y1;
		// In a cell spanning x 10 to 20, visible pixels 13 to 15 give x1 = 13 and x2 = 16, stored
		// as 2 to 7.
		out[size_t(i)] = Shown{std::max(x1 - c->x1 - 1, 0), std::max(y1 - c->y1 - 1, 0),
		                       std::min(x2 - c->x1 + 1, cw), std::min(y2 - c->y1 + 1, ch)};
	}
	// Reading the pixels is all that was wanted; the unlock puts the same pixels back.
	texture->Unlock();
	return out;
}

template <typename Blit>
void ChunkedImage::drawShown(Shown const& part, int x, int y, Blit&& blit)
{
	TRenderer* renderer = TRenderer::GetInstance();
	// Tested before the empty part, so with the option off even fully transparent chunks are
	// drawn.
	if (renderer && !renderer->GetSkipHiddenOption()) {
		blit();
		return;
	}
	if (part.isEmpty())
		return;
	if (!renderer || renderer->GetClipDepth() == 0) {
		blit();
		return;
	}
	TURect const clip = renderer->GetClippingRectangle();
	// The sums are made in 64 bits so they cannot overflow, and held at 0 because TURect takes
	// unsigned values: x = -5 with a part from 2 to 7 gives -3 to 2, cut to 0 to 2.
	int64_t const x1 = std::max<int64_t>({int64_t(x) + part.x1, clip.left, 0});
	int64_t const y1 = std::max<int64_t>({int64_t(y) + part.y1, clip.top, 0});
	int64_t const x2 = std::min<int64_t>(int64_t(x) + part.x2, clip.right);
	int64_t const y2 = std::min<int64_t>(int64_t(y) + part.y2, clip.bottom);
	// Nothing that shows is inside the clip: drawn as it stands, it changes no pixel.
	if (x2 <= x1 || y2 <= y1) {
		blit();
		return;
	}
	renderer->PushClippingRectangle(
		TURect(uint32_t(x1), uint32_t(y1), uint32_t(x2), uint32_t(y2)));
	blit();
	renderer->PopClippingRectangle();
}

ChunkedImage::~ChunkedImage() = default;

void ChunkedImage::blitAlphaRect(int x, int y)
{
	for (size_t m = 0; m < imageMaps.size(); ++m) {
		ImageMap& map = *imageMaps[m];
		ImageMapDstPoints const& points = *dstPoints[m];
		for (size_t i = 0; i < points.size(); ++i) {
			int const cx = x + points.at(i).x, cy = y + points.at(i).y;
			// The blit call names no cell, so the map must be set to this one first.
			map.setCell(int(i));
			drawShown(shown[m][i], cx, cy, [&] { map.blitAlphaRect(cx, cy, false, false); });
		}
	}
}

void ChunkedImage::blitAlphaRectFx(int x, int y, float alpha)
{
	for (size_t m = 0; m < imageMaps.size(); ++m) {
		ImageMap& map = *imageMaps[m];
		ImageMapDstPoints const& points = *dstPoints[m];
		for (size_t i = 0; i < points.size(); ++i) {
			int const cx = x + points.at(i).x, cy = y + points.at(i).y;
			map.setCell(int(i));
			// Capturing by reference works because drawShown() calls the lambda before it returns
			// and does not keep it.
			drawShown(shown[m][i], cx, cy,
			          [&] { map.blitAlphaRectFx(cx, cy, 0.0f, 1.0f, alpha, false, false); });
		}
	}
}

} // namespace OvGUI
