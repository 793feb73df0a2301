#pragma once

#include "game/levels/markerelement.h"

namespace OvGUI {
class XmlElement;
}

// An invisible marker of a source of ambient sound: a fireplace, the ocean, a river or a
// forest. The level's XML lists them; the element engine keeps them in a quadtree of their
// own, and each frame the kind of each marker near the camera gets louder or quieter by its
// distance. Drawn only in a debug view.
//
// XML record, an element "ambientsound" in the level's list of ambient sounds:
//   posx, posy   int, the position rounded to the nearest int (each 0 when absent)
//   type         "fireplace", "ocean", "river" or "forest"; absent or any other name reads
//                as "fireplace"
// Ambient sounds have no binary record.
class AmbientSoundElement : public MarkerElement {
public:
	// Kinds (getType).
	enum Type { kFireplace = 0, kOcean = 1, kRiver = 2, kForest = 3 };

	AmbientSoundElement() = default;
	~AmbientSoundElement() override = default;

	int getElementType() override { return kElementAmbientSound; }
	// A dark blue disc with a light blue rim and inner ring at the position.
	void draw(OvGUI::Window* window) override;
	virtual void setType(int t) { type = t; }
	virtual int getType() { return type; }

	void readXML(OvGUI::XmlElement& xml);
	void writeXML(OvGUI::XmlElement& xml);
	// Any other number gives "fireplace".
	static str typeToString(int type);
	// Any other name gives kFireplace.
	static int stringToType(str name);

private:
	int type = kFireplace;
};
