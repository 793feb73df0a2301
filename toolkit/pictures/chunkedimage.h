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
//
// A title is mostly clear pixels around its lettering, and a software rasteriser pays for
// every pixel a chunk's square covers. So each chunk's see-through margin is measured once
// as it loads, and the chunk is drawn under a clip around what can show (a pixel wider for
// the filtering at its edge): the pixels left out would only have taken fully clear texels,
// which change nothing under normal blending. A chunk with nothing that shows is not drawn.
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
	// The part of a chunk that can show, relative to its top-left corner.
	struct Shown {
		int x1, y1, x2, y2;
		bool isEmpty() const { return x2 <= x1 || y2 <= y1; }
	};
	// The shown part of each chunk of the map, from its picture's alpha; the whole chunk when
	// the picture cannot be read or the chunk reaches outside it.
	static std::vector<Shown> measureShown(ImageMap& map);
	// One chunk's blit with the clip narrowed to its shown part.
	template <typename Blit>
	static void drawShown(Shown const& shown, int x, int y, Blit&& blit);

	int width = 0;
	int height = 0;
	std::vector<std::unique_ptr<ImageMap>> imageMaps;
	std::vector<std::unique_ptr<ImageMapDstPoints>> dstPoints;
	std::vector<std::vector<Shown>> shown;
};

} // namespace OvGUI
