#pragma once

#include <cstdint>

#include "base/str.h"

namespace OvGUI {
class BinaryFile;
class XmlElement;
} // namespace OvGUI

class Element;
class Layer;
class Level;
class Quadtree;

// The records of the level files whose elements belong to the folders above the level model:
// doors and chairs in a layer's XML record, wave makers and click objects in a layer's binary
// record, ambient sounds in the engine's XML record and path nodes in the engine's binary
// record. The level model fixes where each kind stands in the files, so that a level is written
// the same whatever is registered; the folder that owns a kind registers at start-up, under
// the record's name, how its records are read and written.
//
// A kind that nobody registered reads as nothing and writes nothing: its XML records are
// skipped with a debug line; a binary section that holds records of it makes the file damaged
// (they cannot be stepped over), and it is written as an empty section.
//
// Main thread only; registering again under a name replaces the kind.
namespace LevelRecords {

// Names of the binary sections, in the order they stand in the files.
inline constexpr char const* kWaveMakers = "wavemaker";     // layer, after the super tiles
inline constexpr char const* kClickObjects = "clickobject"; // layer, after the wave makers
inline constexpr char const* kPathNodes = "pathnode";       // engine, after world-map positions
// The engine's XML list that follows the load positions.
inline constexpr char const* kAmbientSounds = "ambientsound";

// A child of a layer's XML record, found by its element name. read makes the element from
// the child and files it in the layer (Layer::addReadElement); write fills a child of that
// name from an element of elementType, which the layer hands over in its own order (false
// when it is not of the kind after all: nothing is written for it).
struct LayerChild {
	int elementType = 0;
	void (*read)(OvGUI::XmlElement& child, Layer& layer, Level* level) = nullptr;
	bool (*write)(Element& element, OvGUI::XmlElement& child) = nullptr;
};

// A section of a layer's binary record: a count, then the records. read is handed the count
// as stored (the kind checks it against the bytes left, knowing its smallest record) and reads
// the records into the layer; false when the file is damaged. write writes the count and the
// records of the layer's elements of the kind.
struct LayerSection {
	bool (*read)(OvGUI::BinaryFile& f, int version, int32_t count, Layer& layer,
		Level* level) = nullptr;
	void (*write)(OvGUI::BinaryFile& f, int version, Layer& layer) = nullptr;
};

// A list of markers in the engine's XML record: read makes a marker from one child of the
// list (null skips it); write fills a child, named as the list, from a marker of the list's
// tree (false for one that is not of the kind: nothing is written for it).
struct MarkerList {
	Element* (*read)(OvGUI::XmlElement& child) = nullptr;
	bool (*write)(Element& marker, OvGUI::XmlElement& child) = nullptr;
};

// A section of the engine's binary record over one of the engine's own trees, as LayerSection.
struct EngineSection {
	bool (*read)(OvGUI::BinaryFile& f, int version, int32_t count, Quadtree& tree) = nullptr;
	void (*write)(OvGUI::BinaryFile& f, int version, Quadtree& tree) = nullptr;
};

void registerLayerChild(str const& name, LayerChild kind);
void registerLayerSection(str const& name, LayerSection kind);
void registerMarkerList(str const& name, MarkerList kind);
void registerEngineSection(str const& name, EngineSection kind);
// The definition tables a kind reads its records against (door types and the like), freed
// with the level model's own (Level::deleteDefinitionTables).
void registerDefinitionTables(void (*deleteTables)());

// Null when no kind is registered under the name (or, for layer children, for the type).
LayerChild const* findLayerChild(str const& name);
LayerChild const* findLayerChildOfType(int elementType, str& name);
LayerSection const* findLayerSection(str const& name);
MarkerList const* findMarkerList(str const& name);
EngineSection const* findEngineSection(str const& name);
void deleteDefinitionTables();

} // namespace LevelRecords
