#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "toolkit/window.h"

namespace OvGUI {
class XmlDocument;
} // namespace OvGUI

// The full-screen map ("gamemap"): the world map and the city maps of the vector-maps
// folder, with the player's and the missions' markers.
class GameMapWindow : public OvGUI::Window {
public:
	GameMapWindow();
	~GameMapWindow() override;

	// Drops the loaded city maps and reads every ".xml" file of the vector-maps folder, in
	// the folder's order, keeping each as a parsed document (also one that did not load).
	void readVectorMaps();
	size_t getNumVectorMaps() const { return vectorMaps.size(); }
	// The file a map was read from; empty outside 0..count-1.
	str getVectorMapFile(size_t i) const { return i < files.size() ? files[i] : str(); }
	OvGUI::XmlDocument* getVectorMap(size_t i) const
	{
		return i < vectorMaps.size() ? vectorMaps[i].get() : nullptr;
	}

private:
	std::vector<std::unique_ptr<OvGUI::XmlDocument>> vectorMaps;
	std::vector<str> files;
};
