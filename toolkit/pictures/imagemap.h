#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/str.h"
#include "toolkit/pictures/cell.h"

class TTexture;

namespace OvGUI {

// A texture atlas: one picture cut into rectangular cells, drawn one cell at a time.
//
// The picture is "<folder><fileName>.png", or "<folder><fileName>.jpg" with its alpha taken
// from a mask picture "<folder><fileName>mask.png" or "...mask.jpg" (the mask name follows the
// base name directly). The folder is the graphics folder unless the map was made with a
// folder of its own (the chunks of a chunked image). BMP masks are not read: the framework
// decodes only PNG, JPEG and JPEG-2000, so a "mask.bmp" is passed over like a missing file.
//
// Residency: the picture is loaded (loadNeeded) while the map is always needed or its need
// level is above 0, and dropped again (unloadUneeded) otherwise. After loading, the picture
// is followed by autoMipMapLevels generated half-size levels (a 2 x 2 box filter), built
// again whenever the platform rebuilds its textures.
//
// Drawing: select a cell (setCell), set the colour, blending and clip the draw relies on (the
// map is shared, and the settings stay until changed), then call one blit. Nothing is drawn
// for the null map, a map without texture, a cell number that does not exist, or a cell that
// the clip leaves empty. Positions are screen pixels; the requested position is the top-left
// corner of the cell's full frame.
//
// Main thread only.
class ImageMap {
public:
	// A map of a picture in the graphics folder.
	explicit ImageMap(str name);
	// A map of the picture folder + name.
	ImageMap(str folder, str name);
	~ImageMap();
	ImageMap(ImageMap const&) = delete;
	ImageMap& operator=(ImageMap const&) = delete;

	// ---- set-up ----
	void setDim(int width, int height);
	void setAlwaysNeeded(bool on) { alwaysNeeded = on; }
	void setNullPiece(bool on) { nullPiece = on; }
	void setAutoMipMapLevels(int levels) { autoMipMapLevels = levels; }
	// A level above 0 raises the need level to at least that level; 0 or less sets it.
	void setNeeded(int level);
	// Loads the picture and builds the mip levels when needed and not resident.
	void loadNeeded();
	// Drops all textures unless always needed or the need level is above 0.
	void unloadUneeded();
	// When resident, builds the mip levels again into the existing level textures.
	void refreshMipMaps();
	// Makes a picture made in memory the map's picture (replacing any textures) and builds
	// its mip levels, as loading does. A null picture leaves the map without textures.
	void setPictureTexture(std::shared_ptr<TTexture> picture);

	// Appends a cell; its number is the count of cells before it.
	void addCell(int x1, int y1, int x2, int y2, int cropOffsetX, int cropOffsetY, int origWidth,
	             int origHeight);
	// A cell over the whole declared picture.
	void addFullImageCell();
	// The most cells a grid fills a map up to. A declared size is only a number in the file:
	// a 1 x 1 grid over a size of two billion squared would otherwise add cells for ever.
	static constexpr int kMaxCells = 65536;
	// Cells of w x h, row by row from the top, over the declared picture size, until number
	// cells were added (-1: all). A width or height below 1 adds nothing. False when the map
	// reached kMaxCells cells before the grid was complete: the grid stops there.
	bool cellGrid(int w, int h, int number);
	// The same on a pitch of (w + 2) x (h + 2), each cell inside a one-pixel border.
	bool cellGridPadded(int w, int h, int number);
	// Whether every corner of the rectangle lies inside the declared picture (0 to width,
	// 0 to height; without a declared size, 0 and up), as a cell read from a file must.
	bool holdsRect(int x1, int y1, int x2, int y2) const;

	// ---- queries ----
	int getNumCells() const { return int(cells.size()); }
	// The declared picture size (-1 when not declared).
	int getWidth() const { return width; }
	int getHeight() const { return height; }
	// The cell of that number, null when there is none.
	Cell const* getCellAt(int index) const;
	str getFileName() const { return fileName; }
	bool getHasOwnFolder() const { return hasOwnFolder; }
	str getFolder() const { return folder; }
	int getNeedLevel() const { return needLevel; }
	bool isAlwaysNeeded() const { return alwaysNeeded; }
	bool isNullPiece() const { return nullPiece; }
	int getAutoMipMapLevels() const { return autoMipMapLevels; }
	// Textures present: 0 while not resident, else the picture and its mip levels.
	int getNumTextures() const { return int(textures.size()); }
	bool isResident() const { return !textures.empty(); }
	// Level 0 is the picture; null for a level that is not present.
	std::shared_ptr<TTexture> getTexture(int level) const;

	// ---- drawing settings ----
	// Selects the current cell (-1 or an unknown number: blits draw nothing).
	void setCell(int index) { currentCell = index; }
	int getCurrentCell() const { return currentCell; }
	// Clip rectangle of later blits, screen pixels, x2 and y2 exclusive.
	void setClip(bool on, int x1, int y1, int x2, int y2);
	bool isClipOn() const { return clipOn; }
	// Colour (r, g, b, 1) and blit alpha a.
	void setBlitColour(float r, float g, float b, float a);
	float getBlitR() const { return blitR; }
	float getBlitG() const { return blitG; }
	float getBlitB() const { return blitB; }
	float getBlitAlpha() const { return blitAlpha; }
	void setNormalBlending() { blendMode = 0; }
	void setAdditiveBlending() { blendMode = 1; }
	// 0 normal alpha blending, 1 additive.
	int getBlendMode() const { return blendMode; }

	// Whether an unscaled, unturned blit of the cell at full alpha covers every pixel of its
	// frame opaquely: the cell fills its frame (no crop) and every texel of it is opaque.
	// False while not resident. Measured from the picture once, on the first question after
	// it loads; a picture changed through its texture afterwards is not measured again.
	bool isCellOpaque(int index);

	// The current cell's frame size and half size (0 without a current cell).
	int getCellWidth() const;
	int getCellHeight() const;
	double getCellHalfIntOrigWidth() const;
	double getCellHalfIntOrigHeight() const;

	// Placement of the current cell at (x, y) (the frame's top-left corner) and clipping:
	// the source rectangle and where it goes. False when nothing is to be drawn (no current
	// cell, or the clip leaves the source empty). On a clipped edge the source is trimmed on
	// the side that is drawn there, which for a flipped axis is the opposite side.
	bool getCoords(int x, int y, int& srcX1, int& srcY1, int& srcX2, int& srcY2, int& dstX1,
	               int& dstY1, int& dstX2, int& dstY2, bool flipX, bool flipY) const;

	// ---- blits of the current cell ----
	// Unscaled and unrotated, alpha blitAlpha.
	void blitAlphaRect(int x, int y, bool flipX = false, bool flipY = false);
	// The same with alpha x blitAlpha.
	void blitAlphaPlain(int x, int y, float alpha, bool flipX = false, bool flipY = false);
	// Turned by angle degrees (counter-clockwise on screen) and scaled about the centre of the
	// placed source rectangle.
	void blitAlphaRectFx(int x, int y, float angle, float scale, float alpha, bool flipX = false,
	                     bool flipY = false);
	// The same from the generated mip level that suits the scale (crop offsets not applied:
	// the frame's centre stays at (x + origWidth / 2, y + origHeight / 2)).
	void blitAlphaRectFxFMip(float x, float y, float angle, float scale, float alpha,
	                         bool flipX = false, bool flipY = false);
	// The whole cell (no crop, clip or flips) with the point (pivotX, pivotY), measured from
	// its top-left corner, on (x, y); scale and turn about that point.
	void blitAlphaFloatWithCenter(double x, double y, double pivotX, double pivotY, float angle,
	                              float scale, float alpha);
	// Stretched blits are not supported: draws nothing.
	void stretchAlphaRect(float left, float top, float right, float bottom, float angle,
	                      float alpha, bool flipX, bool flipY);

	// ---- tiling helpers for widgets ----
	// Tiles over a span in steps: span / step + 1, or 1 (one untiled copy) when the step is
	// not positive, so a cell of zero width or height never divides by zero.
	static int tileCount(int span, int step);
	// Tiles the current cell from (x, y) rightwards and downwards in steps of its frame size,
	// tileCount(spanX, width) columns and tileCount(spanY, height) rows, each with
	// blitAlphaRectFx at angle 0 and scale 1. The caller sets the clip.
	void blitTiledFx(int x, int y, int spanX, int spanY, float alpha, bool flipX = false,
	                 bool flipY = false);

private:
	// The grid cells of both grid kinds: columns of pitchW and rows of pitchH pixels, each
	// cell inset by inset pixels on every side.
	bool addGrid(int64_t pitchW, int64_t pitchH, int inset, int number);
	void loadPicture();
	// A loaded picture whose size is not the declared one, or that the cells reach beyond,
	// is a fault of the map's file, told with the picture's name (TDbgFileReport::Note).
	void checkPictureSize(str const& file, TTexture const& picture) const;
	void createMipMaps();
	void measureOpaqueCells();
	Cell const* current() const { return getCellAt(currentCell); }
	// The sprite call shared by every blit: source rectangle (sx1, sy1)-(sx2, sy2) of the
	// given level's texture with its top-left corner at (x, y), scaled by scale and turned by
	// rotation radians about that corner.
	void drawSprite(TTexture& texture, float x, float y, int sx1, int sy1, int sx2, int sy2,
	                float scale, float rotation, float alpha, bool flipX, bool flipY,
	                float originX = 0.0f, float originY = 0.0f);
	// The rotated and scaled draw about the centre of a w x h source placed at (dx, dy).
	void drawRotatedScaled(TTexture& texture, float dx, float dy, int sx1, int sy1, int sx2,
	                       int sy2, float angle, float scale, float alpha, bool flipX,
	                       bool flipY);

	str fileName;
	bool hasOwnFolder = false;
	str folder;
	std::vector<std::shared_ptr<TTexture>> textures;
	// isCellOpaque's answers, one per cell; empty until measured.
	std::vector<bool> opaqueCells;
	float blitR = 1.0f;
	float blitG = 1.0f;
	float blitB = 1.0f;
	float blitA = 1.0f; // always 1
	float blitAlpha = 1.0f;
	int blendMode = 0;
	bool nullPiece = false;
	int width = -1;
	int height = -1;
	int needLevel = 0;
	bool alwaysNeeded = false;
	int autoMipMapLevels = 0;
	int currentCell = -1;
	std::vector<std::unique_ptr<Cell>> cells;
	bool clipOn = false;
	int clipX1 = 0;
	int clipY1 = 0;
	int clipX2 = 0;
	int clipY2 = 0;
};

} // namespace OvGUI
