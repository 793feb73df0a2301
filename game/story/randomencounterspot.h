#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "game/levels/element.h"

class StorySession;
class Level;
class MissionManager;
class RandomEncounters;

// One encounter a spot may start, with its weight (normalised so a spot's weights sum to 1).
struct PossibleEncounter {
	str name;
	double chance = 1.0;
};

// A mission condition of a spot.
struct EncSpotRec {
	enum Kind { kComplete = 0, kActive = 1, kIncomplete = 2, kInactive = 3 };
	str mission; // the mission's name, asked of the session's mission manager at each test
	int kind = kComplete;
	// A mission the manager does not know (or no manager) counts as neither active nor
	// complete, so only the "incomplete" and "inactive" conditions hold for it.
	bool met(MissionManager const* missions) const;
};

// An invisible square in a level that may start a random encounter when the player walks
// into its inner box (1200 x 1200 around it): once per entry, as the spot re-arms only when
// the player leaves its outer box (1400 x 1400) or the level. A spot lives in layer 0 of its
// level, which owns it; it keeps working while the game is frozen.
class RandomEncounterSpot : public Element {
public:
	// The player nearer than this to a spot in the first frame after a load has just been
	// loaded there, not walked in: the spot waits until the player has left it.
	static constexpr double kLoadedNearDistance = 350.0;

	RandomEncounterSpot(StorySession* game, RandomEncounters* encounters)
		: game(game), encounters(encounters)
	{
	}
	~RandomEncounterSpot() override = default;

	OvGUI::Vector2d getPos() override { return pos; }
	// Also places the inner and outer boxes around the new position.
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
	// The walk-in test: see the class comment; a fresh entry that passes the load rule, finds
	// no encounter running, has its missions met and wins the spot's chance starts the
	// encounter picked by weight.
	void update() override;
	// With the collision overlay on: a square of 16 around the spot, green while its missions
	// are met and red otherwise, and its position as text 20 below.
	void draw(OvGUI::Window* window) override;

	void setLevel(Level* l) { level = l; }
	Level* getLevel() const { return level; }
	void setEncounterChance(double c) { encounterChance = c; }
	double getEncounterChance() const { return encounterChance; }
	bool willBeDeletedSoon() const { return false; }
	void addPossibleEncounter(str name, double chance);
	// Scales the weights to sum to 1 (nothing when they sum to 0 or less).
	void normalizePossibleEncounterChances();
	void addRequireMissionComplete(str mission);
	void addRequireMissionActive(str mission);
	void addRequireMissionIncomplete(str mission);
	void addRequireMissionInactive(str mission);
	// True when every condition holds (also with none).
	bool requiredMissionsMet() const;
	// The possible encounter at which the running sum of the normalised weights reaches r
	// (0..1); -1 when none does, and always when the weights sum to 0 or less.
	int pickEncounter(double r) const;
	std::vector<PossibleEncounter> const& getPossibleEncounters() const { return possible; }
	std::vector<EncSpotRec> const& getRequirements() const { return requirements; }
	// The player has changed level: the next walk-in counts as a fresh entry.
	void messagePlayerLevelChanged() { entered = false; }
	bool getEntered() const { return entered; }

private:
	void addRequirement(str mission, int kind);
	MissionManager const* missionManager() const;

	StorySession* game;              // not owned: the session
	RandomEncounters* encounters;  // not owned
	OvGUI::Vector2d pos{0, 0};
	Level* level = nullptr; // not owned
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
