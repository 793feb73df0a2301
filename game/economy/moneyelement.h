#pragma once

#include <memory>

#include "game/economy/pickupelement.h"

namespace OvGUI {
class ImageMapCellPair;
} // namespace OvGUI

// An amount of money lying in a level, drawn as one coin (the image-map cell "money")
// whatever the amount, named by the amount in francs; picking it up adds the amount to the
// inventory's money. Every money pick-up shares one set of each mouse-over area, made from
// the coin's size on first request and kept until releaseSharedPolygons (shut-down).
class MoneyElement : public PickUpElement {
public:
	MoneyElement(int amount, GameSession* game);
	~MoneyElement() override;

	int getAmount() const { return amount; }
	double getDrawJitter() const { return drawJitter; }
	// Frees the shared areas; the next request makes them again. Only while no money
	// pick-up can be asked for them any more.
	static void releaseSharedPolygons();

	// ---- Element ----
	double getAngle() override { return 0.0; }
	// The coin cell's size (0 without the cell).
	double getWidth() override;
	double getHeight() override;
	// The position truncated toward zero plus the shared local extent: +-10 until the
	// shared highlight area is made, then the larger of that area and the coin.
	int getExtentX1() override;
	int getExtentX2() override;
	int getExtentY1() override;
	int getExtentY2() override;
	OvGUI::ConvexPolygons* getInnerMouseOverPolys() override;
	OvGUI::ConvexPolygons* getOuterMouseOverPolys() override;
	OvGUI::ConvexPolygons* getHighlightMouseOverPolys() override;
	str getMouseOverText() override { return getDisplayName(); }
	double getDrawPointY() override { return pos.y + drawJitter; }

	// ---- PickUpElement ----
	// The amount in francs ("numfrancssingular" for 1, else "numfrancsplural").
	str getDisplayName() override;
	bool canAutoDelete() override { return true; }
	int getReticleWidth() override { return 36; }
	int getReticleHeight() override { return 18; }
	double getReticleAngle() override { return 0.0; }
	int getReticleNumIcons() override { return 5; }
	int getReticleOffsetX() override { return 0; }
	int getReticleOffsetY() override { return 0; }
	int getSparkleOffsetX() override { return -8; }
	int getSparkleOffsetY() override { return -5; }
	// "dropmoney" at a quarter of the volume.
	void getDropSound(str& name, float& volumeFactor) override;
	void addToInventory(Inventory* inventory) override;
	// "pickupmoney" at full volume.
	void playPickUpSound() override;
	// The coin centred fallHeight units above the position; highlighted, once more
	// additively at alpha 0.3.
	void drawSubClass(OvGUI::Window* window) override;

private:
	// The coin cell's size in pixels; 0 and 0 without the cell.
	void coinSize(int& w, int& h) const;

	int amount;
	double drawJitter;
	OvGUI::ImageMapCellPair* coinCell; // not owned: the image maps'

	static std::unique_ptr<OvGUI::ConvexPolygons> sInnerPolys;
	static std::unique_ptr<OvGUI::ConvexPolygons> sOuterPolys;
	static std::unique_ptr<OvGUI::ConvexPolygons> sHighlightPolys;
	static int sExtentX1;
	static int sExtentX2;
	static int sExtentY1;
	static int sExtentY2;
};
