#pragma once

#include <map>
#include <memory>
#include <vector>

#include "base/str.h"
#include "base/task.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"

class TPlatform;

namespace OvGUI {

// The registry of every image map and of the cell names, read once from "imagemaps.xml" in
// the graphics folder. A widget or element finds its picture as the cell pair of a name and
// draws it through the pair's image map (see ImageMap).
//
// It is also a texture-refresh listener of the platform: when the platform has rebuilt its
// textures it runs DoTask, which rebuilds the generated mip levels, since they have no file
// to reload from.
//
// The file (all numbers integers; unknown elements and attributes are ignored):
//
//   <imagemaps>
//     <imagemap name="gui" width="512" height="512" alwaysneeded="true"
//               automipmaplevels="0">
//       <cell name="gui_button_up_left" x1="0" y1="0" x2="12" y2="40"
//             cropoffsetx="0" cropoffsety="0" origwidth="-1" origheight="-1"/>
//       <cellgrid width="32" height="32" number="6"/>
//       <cellgridpadded width="30" height="30"/>
//       <fullimagecell/>
//     </imagemap>
//   </imagemaps>
//
// "imagemap": "name" (required: the picture's file name without extension and the registry
// key), "alwaysneeded" (false), "width", "height" (-1: not declared; grids and full-image
// cells use them), "automipmaplevels" (0). Its children add cells in document order, each
// taking the next cell number of that map: "cell" needs all of x1, y1, x2, y2 (x2, y2
// exclusive), crop offsets default to 0 and the frame size to the rectangle's; a named cell
// enters the cell-name map. "cellgrid"/"cellgridpadded" need width and height, "number"
// defaults to all. A later map or cell name replaces an earlier one. After the last map the
// built-in empty map and cell "0null" are added; it never loads and never draws.
//
// Damage: a file without an element, cut short before its root closes, or whose root is not
// "imagemaps" is refused whole (nothing added, not even "0null") with one line naming it.
// Within a good file, an entry that cannot be used is skipped with one line naming the file
// and the entry: a map without a name, a cell without all corners or with a corner outside
// the declared picture, a grid without width or height. A grid stops when its map reaches
// ImageMap::kMaxCells cells, and the rest of that map is skipped; once the maps read hold
// kMaxFileCells cells, the maps after them are skipped. Each of these is one line. A picture
// loaded later whose size is not the declared one, or that cells reach beyond, is told in one
// line naming the file and the picture.
//
// In play only the maps marked "alwaysneeded" are resident (need levels are raised only by
// setAllNeeded), so every map the game draws must be marked so.
//
// Main thread only.
class ImageMaps : public TTask {
public:
	using ImageMapTable = std::map<str, std::unique_ptr<ImageMap>>;
	using CellTable = std::map<str, std::unique_ptr<ImageMapCellPair>>;

	// Created on first use: registers as refresh listener, reads the graphics folder's
	// "imagemaps.xml", loads the always-needed maps and advances the start-up load bar.
	static ImageMaps* instance();
	static void deleteInstance();
	// The registry when it exists; never creates it.
	static ImageMaps* getInstanceIfAny() { return sInstance.get(); }

	~ImageMaps() override;
	ImageMaps(ImageMaps const&) = delete;
	ImageMaps& operator=(ImageMaps const&) = delete;

	// The image map of that name, null when unknown.
	ImageMap* get(str name) const;
	// The cell pair of that cell name, null when unknown. Asking never adds a name.
	ImageMapCellPair* getCell(str name) const;
	bool imageMapCellExists(str name) const;
	ImageMapTable const& getImageMaps() const { return imageMaps; }
	CellTable const& getCellNames() const { return cellNames; }

	// setNeeded(level) on every image map.
	void setAllNeeded(int level);
	// unloadUneeded on every map, then loadNeeded on every map, both in name order.
	void loadUnloadNeeded();
	void refreshMipMaps();

	// Cells one file may give, over all its maps, before the maps after them are skipped.
	static constexpr int kMaxFileCells = 4 * ImageMap::kMaxCells;

	// Reads an image-map file into the registry (see above). False, with nothing added, when
	// the file is missing or refused as damaged.
	bool readXML(str path);

	// ---- TTask ----
	bool DoTask() override;

	// An empty registry, not the singleton and not registered anywhere (tests, tools).
	static std::unique_ptr<ImageMaps> makeDetached();

private:
	ImageMaps() = default;
	void enter(str name, std::unique_ptr<ImageMap> map);

	static std::unique_ptr<ImageMaps> sInstance;

	ImageMapTable imageMaps;
	CellTable cellNames;
	// Maps replaced by a later map of the same name; cell names may still point into them.
	std::vector<std::unique_ptr<ImageMap>> retired;
	// The file the maps were read from (empty before a read), named when a picture does not
	// fit its map.
	str sourcePath;
	// The platform this registry listens to, null when it is not registered.
	TPlatform* listeningTo = nullptr; // not owned
};

} // namespace OvGUI
