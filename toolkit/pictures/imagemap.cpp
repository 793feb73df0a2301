/*
 * Loads one atlas picture with its mip levels and draws single cells of it as sprites. loadNeeded
 * runs loadPicture and then createMipMaps, which fill the texture vector: the picture at 0, then
 * levels of half the size of the one before. For a blit, getCoords places and clips the current
 * cell, drawRotatedScaled finds the corner for a turn about the centre, and drawSprite makes the
 * renderer call; the pivot blit takes the cell whole and skips the first two. Loading resets the
 * current cell and the clip, so callers set both afterwards.
 */
#include "toolkit/pictures/imagemap.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/color.h"
#include "render/texture.h"
#include "base/vec.h"
#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/utils.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {

namespace {

constexpr double kPi = 3.14159265359;

// Rotations this small are drawn unrotated.
constexpr double kMinAngle = 0.001;

// The renderer turns clockwise on the screen for positive radians; our angles are degrees
// counter-clockwise on the screen.
float rendererRotation(double angle)
{
	// Exactly 0 makes drawSprite leave the matrix unturned.
	if (std::fabs(angle) <= kMinAngle)
		return 0.0f;
	// A full turn minus the angle reverses the sense: 90 degrees become three quarters of a turn
	// clockwise, about 4.71 radians, which looks the same as a quarter turn counter-clockwise.
	return float(2.0 * kPi - angle / RAD_DEG_CONVERT);
}

} // namespace

ImageMap::ImageMap(str name) : fileName(name)
{
}

// loadPicture puts this folder directly in front of the name, so it must end with its separator.
ImageMap::ImageMap(str folder, str name) : fileName(name), hasOwnFolder(true), folder(folder)
{
}

ImageMap::~ImageMap() = default;

// ---- set-up ----

void ImageMap::setDim(int w, int h)
{
	width = w;
	height = h;
}

void ImageMap::setNeeded(int level)
{
	// Several users can ask for the map: after setNeeded(2), setNeeded(1) leaves 2, and only a
	// level of 0 or less brings it down.
	if (level > 0) {
		if (level > needLevel)
			needLevel = level;
	} else {
		needLevel = level;
	}
}

void ImageMap::loadNeeded()
{
	if (nullPiece)
		return;
	if (alwaysNeeded) {
		if (!textures.empty())
			return;
		// This outlasts the flag: when alwaysNeeded is switched off later, the picture still stays
		// until setNeeded gets 0 or less.
		needLevel = 10000;
	}
	if (needLevel <= 0 || !textures.empty())
		return;
	loadPicture();
	createMipMaps();
	// Settings left from before the load must not affect the first blit, so a cell has to be
	// selected again.
	currentCell = -1;
	setClip(false, 0, 0, 0, 0);
}

void ImageMap::unloadUneeded()
{
	if (alwaysNeeded || needLevel > 0)
		return;
	textures.clear();
	// The answers belong to the dropped picture; an empty vector makes isCellOpaque measure the
	// next one.
	opaqueCells.clear();
}

// Level textures that exist are written over, not replaced, so pointers given out by getTexture
// still refer to the levels in use.
void ImageMap::refreshMipMaps()
{
	if (!textures.empty())
		createMipMaps();
}

void ImageMap::setPictureTexture(std::shared_ptr<TTexture> picture)
{
	textures.clear();
	opaqueCells.clear();
	if (!picture)
		return;
	textures.push_back(std::move(picture));
	createMipMaps();
	currentCell = -1;
}

void ImageMap::loadPicture()
{
	str base = (hasOwnFolder ? folder : Pathnames::instance()->getGraphics()) + fileName;
	std::shared_ptr<TTexture> picture;
	str png = base + ".png";
	str jpg = base + ".jpg";
	str loaded = png;
	// A PNG wins over a JPEG of the same name, and no mask is looked for beside it.
	if (fileExists(png)) {
		picture = TTexture::Get(png, 0);
	} else if (fileExists(jpg)) {
		loaded = jpg;
		// BMP masks cannot be decoded by the framework, so only these two are looked for.
		str mask;
		for (char const* ending : {"mask.png", "mask.jpg"}) {
			str candidate = base + ending;
			if (fileExists(candidate)) {
				mask = candidate;
				break;
			}
		}
		picture = mask.length() > 0 ? TTexture::GetMerged(jpg, mask, 0) : TTexture::Get(jpg, 0);
	} else {
		WriteDbgError("ImageMap: no picture for %s\n", base.c_str());
		// Reached from loadNeeded, this leaves the map without textures: blits draw nothing, and
		// the next loadNeeded tries again.
		return;
	}
	if (!picture) {
		WriteDbgError("ImageMap: picture %s did not load\n", base.c_str());
		return;
	}
	textures.clear();
	opaqueCells.clear();
	checkPictureSize(loaded, *picture);
	textures.push_back(std::move(picture));
}

void ImageMap::checkPictureSize(str const& file, TTexture const& picture) const
{
	// Cells are cut by the declared size: a picture of another size (a damaged picture or
	// list of maps) shows the wrong parts, or its edge stretched over cells beyond it.
	int64_t const w = picture.GetWidth();
	int64_t const h = picture.GetHeight();
	// Without a declared size only the cells can be checked against the picture.
	if (width >= 0 && height >= 0 && (w != width || h != height)) {
		TDbgFileReport::Note("imagemap %s: its picture %s is %lld x %lld, not the %d x %d declared",
			fileName.c_str(), file.c_str(), static_cast<long long>(w), static_cast<long long>(h),
			width, height);
		return;
	}
	for (size_t i = 0; i < cells.size(); ++i) {
		Cell const& c = *cells[i];
		if (c.x1 > w || c.x2 > w || c.y1 > h || c.y2 > h) {
			TDbgFileReport::Note("imagemap %s: cell number %zu reaches beyond its picture %s of "
				"%lld x %lld", fileName.c_str(), i + 1, file.c_str(), static_cast<long long>(w),
				static_cast<long long>(h));
			// One note per picture is enough; the picture is used all the same.
			return;
		}
	}
}

// Builds each level from the one before, so the order matters: a 256 x 128 picture gives 128 x 64,
// then 64 x 32. When a level cannot be made or locked, the loop ends there, since later levels
// would have no source.
void ImageMap::createMipMaps()
{
	if (textures.empty() || !textures[0])
		return;
	for (int level = 1; level <= autoMipMapLevels; ++level) {
		// This refers to the texture itself, not to the vector's element, so it stays valid when
		// the push_back below moves the elements.
		TTexture& source = *textures[size_t(level - 1)];
		uint32_t tw = source.GetWidth() / 2;
		uint32_t th = source.GetHeight() / 2;
		// True on the first build; a refresh finds the level already there and fills it again.
		if (size_t(level) >= textures.size()) {
			std::shared_ptr<TTexture> created =
				tw > 0 && th > 0 ? TTexture::Create(tw, th, true) : nullptr;
			if (!created)
				return; // no smaller level can be made; blits use the levels present
			textures.push_back(std::move(created));
		}
		TTexture& target = *textures[size_t(level)];
		// A texture that was already there may be smaller than half its source, and writing must
		// stay inside it.
		tw = std::min(tw, target.GetWidth());
		th = std::min(th, target.GetHeight());
		TColor32* src = nullptr;
		TColor32* dst = nullptr;
		uint32_t srcPitch = 0;
		uint32_t dstPitch = 0;
		if (!source.Lock(&src, &srcPitch) || !src) {
			WriteDbgError("ImageMap: cannot lock %s for its mip levels\n", fileName.c_str());
			return;
		}
		if (!target.Lock(&dst, &dstPitch) || !dst) {
			source.Unlock();
			WriteDbgError("ImageMap: cannot lock a mip level of %s\n", fileName.c_str());
			return;
		}
		for (uint32_t y = 0; y < th; ++y) {
			// Pitches count pixels, not bytes, because they are added to TColor32 pointers. As tw
			// and th are rounded down, 2x + 1 and 2y + 1 stay inside the source: a source 5 wide
			// gives 2 columns from pixels 0 to 3, and the fifth is left out.
			TColor32 const* row0 = src + size_t(2 * y) * srcPitch;
			TColor32 const* row1 = row0 + srcPitch;
			TColor32* out = dst + size_t(y) * dstPitch;
			for (uint32_t x = 0; x < tw; ++x) {
				TColor32 const a = row0[2 * x], b = row0[2 * x + 1];
				TColor32 const c = row1[2 * x], d = row1[2 * x + 1];
				out[x] = TColor32(
					uint8_t((a.Red() + b.Red() + c.Red() + d.Red()) / 4),
					uint8_t((a.Green() + b.Green() + c.Green() + d.Green()) / 4),
					uint8_t((a.Blue() + b.Blue() + c.Blue() + d.Blue()) / 4),
					uint8_t((a.Alpha() + b.Alpha() + c.Alpha() + d.Alpha()) / 4));
			}
		}
		target.Unlock();
		source.Unlock();
	}
}

void ImageMap::addCell(int x1, int y1, int x2, int y2, int cropOffsetX, int cropOffsetY,
                       int origWidth, int origHeight)
{
	cells.push_back(std::make_unique<Cell>(x1, y1, x2, y2, cropOffsetX, cropOffsetY, origWidth,
	                                       origHeight));
}

// Uses the size declared so far, so setDim has to come first.
void ImageMap::addFullImageCell()
{
	addCell(0, 0, width, height, 0, 0, -1, -1);
}

bool ImageMap::cellGrid(int w, int h, int number)
{
	if (w < 1 || h < 1)
		return true;
	return addGrid(w, h, 0, number);
}

bool ImageMap::cellGridPadded(int w, int h, int number)
{
	if (w < 1 || h < 1)
		return true;
	// In 64 bits: a width of the largest int has no pitch in int.
	return addGrid(int64_t(w) + 2, int64_t(h) + 2, 1, number);
}

// Cells are numbered along each row, then down. Padded cells 30 wide have a pitch of 32 and an
// inset of 1, so in a width of 128 there are four columns, from 1 to 31, 33 to 63 and so on. A
// strip narrower than the pitch gets no cell.
bool ImageMap::addGrid(int64_t pitchW, int64_t pitchH, int inset, int number)
{
	// An undeclared size of -1 must not give a negative count.
	int64_t const columns = std::max<int64_t>(width / pitchW, 0);
	int64_t const rows = std::max<int64_t>(height / pitchH, 0);
	// At most 2^31 x 2^31: the product fits.
	int64_t wanted = columns * rows;
	// Negative numbers other than -1 ask for no cells.
	if (number != -1)
		wanted = std::min<int64_t>(wanted, std::max(number, 0));
	// Cells added earlier by any means use up the limit too.
	int64_t const room = std::max<int64_t>(kMaxCells - int64_t(cells.size()), 0);
	int64_t const count = std::min(wanted, room);
	// Every corner is at most columns x pitchW <= width (rows likewise), so it fits in int.
	for (int64_t i = 0; i < count; ++i) {
		// columns is not 0 here, because a count above 0 needs at least one column.
		int64_t const r = i / columns;
		int64_t const c = i % columns;
		addCell(int(c * pitchW + inset), int(r * pitchH + inset), int((c + 1) * pitchW - inset),
		        int((r + 1) * pitchH - inset), 0, 0, -1, -1);
	}
	return count == wanted;
}

bool ImageMap::holdsRect(int x1, int y1, int x2, int y2) const
{
	// With no declared size, the only limit is that coordinates are not negative.
	int const right = width < 0 ? INT_MAX : width;
	int const bottom = height < 0 ? INT_MAX : height;
	auto inside = [](int v, int end) { return v >= 0 && v <= end; };
	return inside(x1, right) && inside(x2, right) && inside(y1, bottom) && inside(y2, bottom);
}

// ---- queries ----

Cell const* ImageMap::getCellAt(int index) const
{
	if (index < 0 || size_t(index) >= cells.size())
		return nullptr;
	return cells[size_t(index)].get();
}

std::shared_ptr<TTexture> ImageMap::getTexture(int level) const
{
	if (level < 0 || size_t(level) >= textures.size())
		return nullptr;
	return textures[size_t(level)];
}

// ---- drawing settings ----

void ImageMap::setClip(bool on, int x1, int y1, int x2, int y2)
{
	clipOn = on;
	clipX1 = x1;
	clipY1 = y1;
	clipX2 = x2;
	clipY2 = y2;
}

// The alpha is kept apart from the colour: blits multiply blitAlpha into the alpha they pass to
// drawSprite, while the colour's own alpha stays 1.
void ImageMap::setBlitColour(float r, float g, float b, float a)
{
	blitR = r;
	blitG = g;
	blitB = b;
	blitA = 1.0f;
	blitAlpha = a;
}

int ImageMap::getCellWidth() const
{
	Cell const* cell = current();
	return cell ? cell->origWidth : 0;
}

int ImageMap::getCellHeight() const
{
	Cell const* cell = current();
	return cell ? cell->origHeight : 0;
}

double ImageMap::getCellHalfIntOrigWidth() const
{
	Cell const* cell = current();
	return cell ? cell->halfOrigWidth : 0.0;
}

double ImageMap::getCellHalfIntOrigHeight() const
{
	Cell const* cell = current();
	return cell ? cell->halfOrigHeight : 0.0;
}

bool ImageMap::isCellOpaque(int index)
{
	if (!getCellAt(index) || textures.empty() || !textures[0])
		return false;
	// The sizes differ before the first measurement and also after cells were added, so new cells
	// get an answer too.
	if (opaqueCells.size() != cells.size())
		measureOpaqueCells();
	return opaqueCells[size_t(index)];
}

void ImageMap::measureOpaqueCells()
{
	// Starting from false gives every cell an answer even when the lock fails; the sizes then
	// match, so the lock is not tried again until the answers are cleared.
	opaqueCells.assign(cells.size(), false);
	TTexture& texture = *textures[0];
	// A picture without alpha is drawn opaque throughout.
	bool const alpha = texture.HasAlpha();
	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	if (alpha && !texture.Lock(&pixels, &pitch))
		return;
	int64_t const w = texture.GetWidth(), h = texture.GetHeight();
	for (size_t i = 0; i < cells.size(); ++i) {
		Cell const& c = *cells[i];
		// Cells outside the picture, empty cells and cropped cells keep false. A cropped cell
		// leaves part of its frame undrawn, however opaque its texels are.
		if (c.x1 < 0 || c.y1 < 0 || c.x2 > w || c.y2 > h || c.x1 >= c.x2 || c.y1 >= c.y2 ||
		    c.cropOffsetX != 0 || c.cropOffsetY != 0 || int64_t(c.x2) - c.x1 != c.origWidth ||
		    int64_t(c.y2) - c.y1 != c.origHeight)
			continue;
		bool opaque = true;
		// Without alpha the texture was not locked and pixels is null, so the loop must not run.
		for (int y = c.y1; opaque && alpha && y < c.y2; ++y) {
			TColor32 const* row = pixels + size_t(y) * pitch;
			for (int x = c.x1; opaque && x < c.x2; ++x)
				opaque = row[x].Alpha() == 255;
		}
		opaqueCells[i] = opaque;
	}
	// Only read: the unlock puts the same pixels back.
	if (alpha)
		texture.Unlock();
}

bool ImageMap::getCoords(int x, int y, int& srcX1, int& srcY1, int& srcX2, int& srcY2,
                         int& dstX1, int& dstY1, int& dstX2, int& dstY2, bool flipX,
                         bool flipY) const
{
	Cell const* cell = current();
	if (!cell)
		return false;
	// In 64 bits: positions, crop offsets and frame sizes are each ints, but their sums need
	// not be.
	int64_t sx1 = cell->x1;
	int64_t sy1 = cell->y1;
	int64_t sx2 = cell->x2;
	int64_t sy2 = cell->y2;
	int64_t const w = sx2 - sx1;
	int64_t const h = sy2 - sy1;
	// Flipping mirrors the crop margins too. With a frame 100 wide, a cell 60 wide and an offset
	// of 10, the margins are 10 and 30, so the cell starts at x + 10 unflipped and at x + 30
	// flipped.
	int64_t dx1 = flipX ? int64_t(x) + cell->origWidth - w - cell->cropOffsetX
	                    : int64_t(x) + cell->cropOffsetX;
	int64_t dy1 = flipY ? int64_t(y) + cell->origHeight - h - cell->cropOffsetY
	                    : int64_t(y) + cell->cropOffsetY;
	int64_t dx2 = dx1 + w;
	int64_t dy2 = dy1 + h;
	// Source and destination lose the same amount on each side, so they stay equally wide. A cell
	// from 0 to 64 drawn at 10 with a clip from 20 to 50 loses 10 on the left and 24 on the right:
	// the source becomes 10 to 40, or 24 to 54 when flipped.
	if (clipOn) {
		// A flipped axis draws the source backwards, so the destination's left (top) edge
		// shows the source's right (bottom) edge: trim that side instead.
		if (dx1 < clipX1) {
			int64_t cut = clipX1 - dx1;
			if (flipX)
				sx2 -= cut;
			else
				sx1 += cut;
			dx1 = clipX1;
		}
		if (dx2 > clipX2) {
			int64_t cut = dx2 - clipX2;
			if (flipX)
				sx1 += cut;
			else
				sx2 -= cut;
			dx2 = clipX2;
		}
		if (dy1 < clipY1) {
			int64_t cut = clipY1 - dy1;
			if (flipY)
				sy2 -= cut;
			else
				sy1 += cut;
			dy1 = clipY1;
		}
		if (dy2 > clipY2) {
			int64_t cut = dy2 - clipY2;
			if (flipY)
				sy1 += cut;
			else
				sy2 -= cut;
			dy2 = clipY2;
		}
	}
	auto toInt = [](int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
	srcX1 = toInt(sx1);
	srcY1 = toInt(sy1);
	srcX2 = toInt(sx2);
	srcY2 = toInt(sy2);
	dstX1 = toInt(dx1);
	dstY1 = toInt(dy1);
	dstX2 = toInt(dx2);
	dstY2 = toInt(dy2);
	// A cell wholly outside the clip is cut by more than its width or height, so its source ends
	// cross and this gives false.
	return sx1 < sx2 && sy1 < sy2;
}

// ---- blits ----

void ImageMap::drawSprite(TTexture& texture, float x, float y, int sx1, int sy1, int sx2,
                          int sy2, float scale, float rotation, float alpha, bool flipX,
                          bool flipY, float originX, float originY)
{
	uint32_t flags = TDrawSpec::kSourceRect | TDrawSpec::kUseOrigin;
	if (flipX)
		flags |= TDrawSpec::kMirrorX;
	if (flipY)
		flags |= TDrawSpec::kMirrorY;
	TDrawSpec spec(TVec2(x, y), alpha, scale, flags);
	if (rotation != 0.0f)
		spec.mMatrix.Rotate(rotation);
	// The texture point that lands on (x, y) and stays put under scale and turn; the default is
	// the source's top-left corner.
	spec.mOrigin = TVec2(originX, originY);
	spec.mColor = TColor(blitR, blitG, blitB, blitA);
	spec.mSourceRect = TRect(sx1, sy1, sx2, sy2);
	// The blend mode is shared with other drawing, such as the fonts', so it is set for each
	// sprite.
	Manager::setGlobalBlendModeShared(blendMode);
	texture.DrawSprite(spec);
}

// drawSprite turns and scales about the corner, so the corner is moved to keep the centre in
// place. The vector from corner to centre is turned and scaled, then taken from the centre, (dx +
// hw, dy + hh). A 64 x 32 source at (100, 50) with scale 2 and no turn gets the corner (68, 34)
// and is still centred on (132, 66).
void ImageMap::drawRotatedScaled(TTexture& texture, float dx, float dy, int sx1, int sy1,
                                 int sx2, int sy2, float angle, float scale, float alpha,
                                 bool flipX, bool flipY)
{
	int hw = int((int64_t(sx2) - sx1) / 2);
	int hh = int((int64_t(sy2) - sy1) / 2);
	Vector2d v(hw, hh);
	v.rotatePoint(angle);
	v *= scale;
	float cx = float(dx - (v.getX() - hw));
	float cy = float(dy - (v.getY() - hh));
	drawSprite(texture, cx, cy, sx1, sy1, sx2, sy2, scale, rendererRotation(angle), alpha, flipX,
	           flipY);
}

void ImageMap::blitAlphaRect(int x, int y, bool flipX, bool flipY)
{
	blitAlphaPlain(x, y, 1.0f, flipX, flipY);
}

void ImageMap::blitAlphaPlain(int x, int y, float alpha, bool flipX, bool flipY)
{
	if (nullPiece || textures.empty())
		return;
	int sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2;
	if (!getCoords(x, y, sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2, flipX, flipY))
		return;
	// Only the destination corner is passed on, because at scale 1 the size follows from the
	// source rectangle.
	drawSprite(*textures[0], float(dx1), float(dy1), sx1, sy1, sx2, sy2, 1.0f, 0.0f,
	           alpha * blitAlpha, flipX, flipY);
}

void ImageMap::blitAlphaRectFx(int x, int y, float angle, float scale, float alpha, bool flipX,
                               bool flipY)
{
	if (nullPiece || textures.empty())
		return;
	int sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2;
	if (!getCoords(x, y, sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2, flipX, flipY))
		return;
	// The clip has trimmed the upright, unscaled cell, and the turn and scale go about the centre
	// of what is left.
	drawRotatedScaled(*textures[0], float(dx1), float(dy1), sx1, sy1, sx2, sy2, angle, scale,
	                  alpha * blitAlpha, flipX, flipY);
}

void ImageMap::blitAlphaRectFxFMip(float x, float y, float angle, float scale, float alpha,
                                   bool flipX, bool flipY)
{
	if (nullPiece || textures.empty())
		return;
	int sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2;
	if (!getCoords(roundToInt(x), roundToInt(y), sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2, flipX,
	               flipY))
		return;
	Cell const* cell = current();
	int level = 0;
	int factor = 1;
	int lastLevel = int(textures.size()) - 1;
	// Each step halves the source until the rest of the scaling is at least one half or the levels
	// run out. For a scale of 0.2 with two levels made, 0.5 and 0.25 are above it and 0.125 is
	// not, so level 2 is drawn with factor 4 at a scale of 0.8.
	while (0.5 / factor > scale && level < lastLevel) {
		factor *= 2;
		++level;
	}
	if (!textures[size_t(level)]) {
		level = 0;
		factor = 1;
	}
	// The cell's corners are in picture pixels and have to be brought down to the level's size.
	sx1 /= factor;
	sy1 /= factor;
	sx2 /= factor;
	sy2 /= factor;
	// Rounding down can empty a narrow cell: 8 to 11 at factor 4 becomes 2 to 2.
	if (sx1 >= sx2 || sy1 >= sy2)
		return;
	// Centres the reduced source in the frame, as drawRotatedScaled scales about that centre. A
	// frame of 64 with a source of 16 gives x + 32 - 8 = x + 24, and the factor in the scale then
	// makes up for the smaller level.
	float cornerX = x + float(cell->origWidth / 2) - float((int64_t(sx2) - sx1) / 2);
	float cornerY = y + float(cell->origHeight / 2) - float((int64_t(sy2) - sy1) / 2);
	drawRotatedScaled(*textures[size_t(level)], cornerX, cornerY, sx1, sy1, sx2, sy2, angle,
	                  scale * float(factor), alpha * blitAlpha, flipX, flipY);
}

void ImageMap::blitAlphaFloatWithCenter(double x, double y, double pivotX, double pivotY,
                                        float angle, float scale, float alpha)
{
	if (nullPiece || textures.empty())
		return;
	Cell const* cell = current();
	// getCoords is not used here, so empty cells are turned away by this test.
	if (!cell || cell->x1 >= cell->x2 || cell->y1 >= cell->y2)
		return;
	drawSprite(*textures[0], float(x), float(y), cell->x1, cell->y1, cell->x2, cell->y2, scale,
	           rendererRotation(angle), alpha * blitAlpha, false, false, float(pivotX),
	           float(pivotY));
}

void ImageMap::stretchAlphaRect(float, float, float, float, float, float, bool, bool)
{
}

// ---- tiling ----

int ImageMap::tileCount(int span, int step)
{
	if (step <= 0)
		return 1;
	// The extra tile covers the remainder: a span of 100 in steps of 32 gives 4 tiles, reaching
	// 128. An exact span of 96 gives 4 as well.
	return span / step + 1;
}

void ImageMap::blitTiledFx(int x, int y, int spanX, int spanY, float alpha, bool flipX,
                           bool flipY)
{
	Cell const* cell = current();
	if (!cell)
		return;
	int w = cell->origWidth;
	int h = cell->origHeight;
	// The last column and row can reach past the span, and only the caller's clip cuts them off.
	int columns = tileCount(spanX, w);
	int rows = tileCount(spanY, h);
	for (int r = 0; r < rows; ++r)
		for (int c = 0; c < columns; ++c)
			blitAlphaRectFx(x + c * w, y + r * h, 0.0f, 1.0f, alpha, flipX, flipY);
}

} // namespace OvGUI
