#pragma once

#include "game/levels/tileelement.h"
#include "game/levels/togglevisel.h"

// A tile with per-placement settings: a height that lifts its picture above its footprint,
// its own tint and see-through flag, and membership of a named visibility group. Always an
// element of its layer, never part of the tile grid. A member of a group starts hidden: it
// is not drawn in the game window and has no collision outline until the group is shown.
//
// Binary record inside a layer record (the layer reads the name itself, then readBinary the
// rest):
//   string definition name, int x, int y (rounded), int height in level, bool see-through,
//   bool override colour, float r, g, b, a, string visibility group (empty for none)
// XML record: "tileelementdef", "posx", "posy", "heightinlevel", "seethroughinter",
// "overridecolour", "r", "g", "b", "a", "togglevis".
class SuperTileElement : public TileElement {
public:
	explicit SuperTileElement(TileElementDef* def);
	~SuperTileElement() override;

	// The position truncated toward zero plus the super tile's own local extents.
	int getExtentX1() override;
	int getExtentX2() override;
	int getExtentY1() override;
	int getExtentY2() override;
	// Null while hidden.
	OvGUI::ConvexPolygons* getIntersectionPolys() override;
	bool hasSeeThroughIntersection() override { return seeThrough; }
	void drawTile(OvGUI::Window* w) override;
	void readXML(OvGUI::XmlElement& xml) override;
	// From x on; the caller has read the definition name.
	void readBinary(OvGUI::BinaryFile& file, int version) override;
	void writeXML(OvGUI::XmlElement& xml) override;
	void writeBinary(OvGUI::BinaryFile& file, int version) override;
	int getTileType() override { return kSuperTile; }

	// Visible exactly when the group name is empty.
	virtual void initToggleVisFromToggleVisName();
	virtual void setHeightInLevel(int h);
	virtual int getHeightInLevel() { return heightInLevel; }
	virtual void setOverrideColour(bool on) { overrideColour = on; }
	virtual bool getOverrideColour() { return overrideColour; }
	virtual void setColour(float r, float g, float b, float a);
	virtual void getColour(float& r, float& g, float& b, float& a);
	virtual void setToggleVis(str name);
	virtual str getToggleVis() { return toggleVisName; }
	virtual void setToggleVisOn(bool on) { visible = on; }
	virtual void setSeeThroughIntersection(bool on) { seeThrough = on; }
	// The definition's extents, the top raised by the height in level.
	virtual void calcLocalExtent();

	bool isToggleVisOn() const { return visible; }

private:
	int heightInLevel = 0;
	bool seeThrough = false;
	bool overrideColour = false;
	float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
	str toggleVisName;
	bool visible = true;
	int localX1 = -10, localX2 = 10, localY1 = -10, localY2 = 10;
};

// A super tile as a member of its visibility group; the super tile is not owned.
class SuperTileToggleVisEl : public ToggleVisEl {
public:
	explicit SuperTileToggleVisEl(SuperTileElement* tile) : tile(tile) {}
	~SuperTileToggleVisEl() override = default;

	void setVisible(bool visible) override { tile->setToggleVisOn(visible); }
	double getExtentX1() override { return tile->getExtentX1(); }
	double getExtentX2() override { return tile->getExtentX2(); }
	double getExtentY1() override { return tile->getExtentY1(); }
	double getExtentY2() override { return tile->getExtentY2(); }

private:
	SuperTileElement* tile; // not owned: its layer's
};
