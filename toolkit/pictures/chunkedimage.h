#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapdstpoints.h"

namespace OvGUI {

// One large picture (title screen, backgrounds, maps, comic pages) stored as chunks in one or
// more picture files, described by an XML file beside them:
//
//   <chunkedimage width="1024" height="768">
//     <file name="titlescreen_0">
//       <chunk srcX1="0" srcY1="0" srcX2="512" srcY2="512" dstX="0" dstY="0"/>
//       ...
//     </file>
//     ...
//   </chunkedimage>
//
// The root's name is not checked; its "width" and "height" give the picture size. Every
// "file" with a "name" is an image map of the picture folder + name (".png", or ".jpg" with a
// mask), owned here and not entered in ImageMaps, loaded at once. Every "chunk" of it with all
// six attributes (integers) adds the cell (srcX1, srcY1)-(srcX2, srcY2) (x2, y2 exclusive),
// drawn with its top-left corner at (dstX, dstY) of the whole picture. A chunk with any of
// them outside -65536..65536 is skipped with an error line.
//
// Drawing goes through every file in order and every chunk in order, so later chunks cover
// earlier ones.
class ChunkedImage {
public:
	// Reads folder + name + ".xml" and loads the chunk files.
	ChunkedImage(str folder, str name);
	~ChunkedImage();
	ChunkedImage(ChunkedImage const&) = delete;
	ChunkedImage& operator=(ChunkedImage const&) = delete;

	int getWidth() const { return width; }
	int getHeight() const { return height; }
	// Whether at least one "file" element was read.
	bool isImageLoaded() const { return !imageMaps.empty(); }

	// Every chunk with the picture's top-left corner at (x, y).
	void blitAlphaRect(int x, int y);
	// The same with an alpha multiplied in.
	void blitAlphaRectFx(int x, int y, float alpha);

	// The chunk files and their destinations, in document order.
	std::vector<std::unique_ptr<ImageMap>> const& getImageMaps() const { return imageMaps; }
	std::vector<std::unique_ptr<ImageMapDstPoints>> const& getDstPoints() const
	{
		return dstPoints;
	}

private:
	int width = 0;
	int height = 0;
	std::vector<std::unique_ptr<ImageMap>> imageMaps;
	std::vector<std::unique_ptr<ImageMapDstPoints>> dstPoints;
};

} // namespace OvGUI
