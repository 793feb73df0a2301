#pragma once

#include <map>
#include <memory>

#include "base/str.h"
#include "toolkit/pictures/animationdef.h"

namespace OvGUI {

class ImageMaps;

// The registry of every animation definition by name, read once from "animationdefs.bin" in
// the editable-assets folder. Frames name their cells, so the image maps are read first.
//
// The file, little-endian, in BinaryFile's encodings (bool = 4-byte int, true only when 1;
// string = int length + 1, the bytes, a zero byte):
//
//   int     version (ignored; the tools write 1)
//   int     definition count
//   per definition:
//     string  name
//     double  total time, seconds
//     bool    looping
//     int     priority
//     int     frame count
//     per frame:
//       string  cell name (a name missing from the image maps drops the frame)
//       double  time: the frame's weight; the weights share out the total time
//       bool    flipX
//       bool    flipY
//       int     offsetX, pixels
//       int     offsetY, pixels
//       float   angle, degrees
//       float   scale
//       bool    interpolate: blend offset, angle and scale into the next frame
//       int     priority (-1: the definition's)
//
// A time (total or weight) that is not a finite number is read as 0 when NaN and as the
// largest finite time when infinite; one line names the file and the first such animation.
//
// A later definition of the same name replaces the earlier one. A count larger than the
// bytes left could hold marks the file damaged; reading stops there, keeping the definitions
// read completely before it. A missing file leaves the registry empty.
//
// Main thread only.
class AnimationDefs {
public:
	using DefTable = std::map<str, std::unique_ptr<AnimationDef>>;

	// Smallest encoded sizes, by which counts are checked against the bytes left.
	static constexpr int32_t kMinDefBytes = 5 + 8 + 4 + 4 + 4;
	static constexpr int32_t kMinFrameBytes = 5 + 8 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4;

	// Created on first use: reads the image maps if needed, then the file.
	static AnimationDefs* instance();
	static void deleteInstance();
	static AnimationDefs* getInstanceIfAny() { return sInstance.get(); }
	// An empty registry that is not the singleton (tests, tools).
	static std::unique_ptr<AnimationDefs> makeDetached();

	~AnimationDefs();
	AnimationDefs(AnimationDefs const&) = delete;
	AnimationDefs& operator=(AnimationDefs const&) = delete;

	// Null for an unknown name.
	AnimationDef* get(str name) const;
	DefTable const& getDefs() const { return defs; }

	// Reads a definitions file (see above), finding cells in maps. False when the file
	// cannot be opened or is damaged (what was read before the damage stays).
	bool readBinary(str path, ImageMaps const& maps);

private:
	AnimationDefs() = default;

	static std::unique_ptr<AnimationDefs> sInstance;

	str path;
	DefTable defs;
};

} // namespace OvGUI
