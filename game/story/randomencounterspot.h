#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "game/levels/element.h"

class GameWindow;
class Level;
class Mission;
class RandomEncounters;

// One encounter a spot may start, with its weight (normalised so a spot's weights sum to 1).
struct PossibleEncounter {
	str name;
	double chance = 1.0;
};

// A mission condition of a spot: 0 complete, 1 active, 2 not complete, 3 not active.
struct EncSpotRec {
	Mission* mission = nullptr; // not owned; null when the name names no mission
	int kind = 0;
	bool met() const;
};

// An invisible square in a level that may start a random encounter when the player walks
// into its inner box (1200 x 1200); it re-arms when the player leaves its outer box
// (1400 x 1400) or the level. The walk-in test needs the player and comes with the session.
class RandomEncounterSpot : public Element {
public:
	RandomEncounterSpot(GameWindow* game, RandomEncounters* encounters)
		: game(game), encounters(encounters)
	{
	}
	~RandomEncounterSpot() override = default;

	OvGUI::Vector2d getPos() override { return pos; }
	void setPos(OvGUI::Vector2d p) override;
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0; }
	double getWidth() override { return width; }
	double getHeight() override { return height; }
	bool isDrawnElsewhere() override { return false; }
	int getExtentX1() override { return int(pos.x - width / 2); }
	int getExtentX2() override { return int(pos.x + width / 2); }
	int getExtentY1() override { return int(pos.y - height / 2); }
	int getExtentY2() override { return int(pos.y + height / 2); }
	double getBiggerDim() override { return width > height ? width : height; }
	int getElementType() override { return kElementRandomEncounterSpot; }
	int getIntersectionType() override { return kIntersectNone; }
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	double getDiameter() override;
	double getRadius() override { return getDiameter() / 2; }
	bool getDeleteMe() override { return false; }
	double getDrawPointY() override { return 0; }
	bool ignoreFreeze() override { return true; }
	void update() override {}
	void draw(OvGUI::Window*) override {}

	void setLevel(Level* l) { level = l; }
	Level* getLevel() const { return level; }
	void setLevelName(str n) { levelName = n; }
	str getLevelName() const { return levelName; }
	void setEncounterChance(double c) { encounterChance = c; }
	double getEncounterChance() const { return encounterChance; }
	void addPossibleEncounter(str name, double chance);
	void addRequirement(Mission* mission, int kind);
	// Scales the weights to sum to 1 (nothing when they sum to 0 or less).
	void normalizePossibleEncounterChances();
	bool requiredMissionsMet() const;
	std::vector<PossibleEncounter> const& getPossibleEncounters() const { return possible; }
	std::vector<EncSpotRec> const& getRequirements() const { return requirements; }
	void messagePlayerLevelChanged() { entered = false; }

private:
	GameWindow* game;              // not owned: the session
	RandomEncounters* encounters;  // not owned
	OvGUI::Vector2d pos{0, 0};
	Level* level = nullptr; // not owned
	str levelName;
	double width = 1600, height = 1600;
	double innerWidth = 1200, innerHeight = 1200;
	double outerWidth = 1400, outerHeight = 1400;
	double inner[4] = {0, 0, 0, 0}; // x1, x2, y1, y2
	double outer[4] = {0, 0, 0, 0};
	std::vector<PossibleEncounter> possible;
	double encounterChance = 0.99;
	bool entered = false;
	std::vector<EncSpotRec> requirements;
};
