#pragma once

#include "game/levels/markerelement.h"

namespace OvGUI {
class XmlElement;
}

// A spot where a saved game may put the player back. The level's XML lists them; the element
// engine keeps them in a quadtree of their own, finds the one closest to the player when the
// game is saved and draws them as markers in a debug overlay.
//
// XML record, an element named "loadposition" in the level's list of load positions:
//   posx, posy   int, the position rounded to the nearest int (each 0 when absent)
// Load positions have no binary record.
class LoadPositionElement : public MarkerElement {
public:
	LoadPositionElement() = default;
	~LoadPositionElement() override = default;

	int getElementType() override { return kElementLoadPosition; }
	// A magenta disc with a black rim at the position.
	void draw(OvGUI::Window* window) override;

	void readXML(OvGUI::XmlElement& xml);
	void writeXML(OvGUI::XmlElement& xml);
};
