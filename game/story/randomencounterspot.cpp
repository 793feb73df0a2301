/*
 * Decides when a player's walk into a spot starts an encounter, and which one. The update compares
 * the player's position with two nested boxes and, on a fresh entry, runs a row of tests, each of
 * which can end the attempt: recent load, running encounter, mission conditions, chance roll and
 * weighted pick. The chosen encounter goes to RandomEncounters, which runs it. Setup has to place
 * the spot, set its level and add the possible encounters before normalising their weights.
 */
#include "game/levels/debugoverlays.h"
#include "game/story/randomencounterspot.h"

#include "base/debug.h"
#include "game/characters/characterelement.h"
#include "game/levels/level.h"
#include "game/objects/polydrawer.h"
#include "game/story/storysession.h"
#include "game/story/missionmanager.h"
#include "game/story/randomencounters.h"
#include "toolkit/files/utils.h"

#include <cmath>

bool EncSpotRec::met(MissionManager const* missions) const
{
	bool const active = missions && missions->isMissionActive(mission);
	bool const complete = missions && missions->isMissionComplete(mission);
	switch (kind) {
	case kComplete:
		return complete;
	case kActive:
		return active;
	case kIncomplete:
		return !complete;
	case kInactive:
		return !active;
	// An unknown kind counts as not met, which keeps the spot from starting an encounter.
	default:
		return false;
	}
}

// The boxes are stored as edges, so they follow the spot only when it is moved through here. At x
// = 1000 with the default sizes the inner box spans 400 to 1600 and the outer one 300 to 1700.
void RandomEncounterSpot::setPos(OvGUI::Vector2d p)
{
	pos = p;
	inner[0] = p.x - innerWidth / 2;
	inner[1] = p.x + innerWidth / 2;
	inner[2] = p.y - innerHeight / 2;
	inner[3] = p.y + innerHeight / 2;
	outer[0] = p.x - outerWidth / 2;
	outer[1] = p.x + outerWidth / 2;
	outer[2] = p.y - outerHeight / 2;
	outer[3] = p.y + outerHeight / 2;
}

// The diagonal, so that a circle of this diameter covers the whole square: 1600 by 1600 gives
// about 2263.
double RandomEncounterSpot::getDiameter()
{
	return std::sqrt(width * width + height * height);
}

void RandomEncounterSpot::update()
{
	if (!game)
		return;
	CharacterElement* player = game->getPlayerCharacter();
	if (!player)
		return;
	OvGUI::Vector2d const p = player->getPos();
	// A spot without a level never finds the player here, so level is not null at the
	// activateEncounter call below.
	bool const here = level && player->getFunctionalLevel() == level;
	bool const inInner = here && p.x > inner[0] && p.x < inner[1] && p.y > inner[2] &&
		p.y < inner[3];
	bool const inOuter = p.x > outer[0] && p.x < outer[1] && p.y > outer[2] && p.y < outer[3];
	// Between the two boxes nothing changes: a player pacing over the inner edge stays entered
	// until past the outer edge, 100 units further out.
	if (!inOuter || !here) {
		entered = false;
		return;
	}
	if (entered || !inInner)
		return;
	// Set before the tests below, so a failed test uses up the entry. Otherwise the chance would
	// be rolled again on each update while the player stays inside.
	entered = true;

	if (game->getFirstFrameSinceLoad() &&
		OvGUI::distanceBetweenPoints(p, pos) < kLoadedNearDistance)
		return;
	if (!encounters || encounters->hasActiveEncounter())
		return;
	if (!requiredMissionsMet())
		return;
	if (OvGUI::randomDouble0to1() > encounterChance)
		return;
	// This needs a fresh roll: with a chance of 0.1 the first roll is at most 0.1 here, and using
	// it again would favour the encounters at the front of the list.
	int const chosen = pickEncounter(OvGUI::randomDouble0to1());
	if (chosen < 0)
		return;
	encounters->activateEncounter(possible[size_t(chosen)].name, level->getFilename(), pos);
}

void RandomEncounterSpot::draw(OvGUI::Window*)
{
	if (!DebugOverlays::instance()->getShowCollisionInfo())
		return;
	PolyDrawer* overlay = PolyDrawer::instance();
	if (requiredMissionsMet())
		overlay->addRect(pos.x - 8, pos.y - 8, pos.x + 8, pos.y + 8, 0.0f, 1.0f, 0.3f, 0.6f);
	else
		overlay->addRect(pos.x - 8, pos.y - 8, pos.x + 8, pos.y + 8, 0.8f, 0.0f, 0.0f, 0.6f);
	overlay->addText(OvGUI::intToString(OvGUI::roundToInt(pos.x)) + str(", ") +
			OvGUI::intToString(OvGUI::roundToInt(pos.y)),
		pos.x, pos.y + 20);
}

void RandomEncounterSpot::addPossibleEncounter(str name, double chance)
{
	possible.push_back(PossibleEncounter{name, chance});
}

void RandomEncounterSpot::normalizePossibleEncounterChances()
{
	double sum = 0;
	for (PossibleEncounter const& encounter : possible)
		sum += encounter.chance;
	// Avoids dividing by zero, and the negated form also catches a NaN sum. Weights 1 and 3 become
	// 0.25 and 0.75.
	if (!(sum > 0))
		return;
	for (PossibleEncounter& encounter : possible)
		encounter.chance /= sum;
}

int RandomEncounterSpot::pickEncounter(double r) const
{
	double total = 0;
	for (PossibleEncounter const& encounter : possible)
		total += encounter.chance;
	// Weights that sum to nothing offer nothing to pick (a sum of 0 would "reach" r = 0).
	if (!(total > 0))
		return -1;
	double sum = 0;
	for (size_t i = 0; i < possible.size(); ++i) {
		// With weights 0.25 and 0.75, r = 0.2 stops at index 0 (sum 0.25) and r = 0.6 at index 1
		// (sum 1). The test for a weight above 0 keeps r = 0 from choosing a leading entry of
		// weight 0.
		sum += possible[i].chance;
		// Normalised weights may add up to a hair below 1, which r = 1 must still reach.
		if (sum >= r * total - 1e-12 && possible[i].chance > 0)
			return int(i);
	}
	return -1;
}

void RandomEncounterSpot::addRequirement(str mission, int kind)
{
	// An unknown name only warns and the condition is stored all the same, so a mistyped mission
	// in a complete or active condition keeps the spot silent.
	MissionManager const* missions = missionManager();
	if (missions && !missions->getMission(mission))
		WriteDbgWarning("randomencounterspots.xml: a spot's condition names the unknown mission "
						"\"%s\"; it counts as neither active nor complete",
			mission.c_str());
	requirements.push_back(EncSpotRec{mission, kind});
}

void RandomEncounterSpot::addRequireMissionComplete(str mission)
{
	addRequirement(mission, EncSpotRec::kComplete);
}

void RandomEncounterSpot::addRequireMissionActive(str mission)
{
	addRequirement(mission, EncSpotRec::kActive);
}

void RandomEncounterSpot::addRequireMissionIncomplete(str mission)
{
	addRequirement(mission, EncSpotRec::kIncomplete);
}

void RandomEncounterSpot::addRequireMissionInactive(str mission)
{
	addRequirement(mission, EncSpotRec::kInactive);
}

MissionManager const* RandomEncounterSpot::missionManager() const
{
	return game ? game->getMissionManager() : nullptr;
}

bool RandomEncounterSpot::requiredMissionsMet() const
{
	MissionManager const* missions = missionManager();
	for (EncSpotRec const& requirement : requirements) {
		if (!requirement.met(missions))
			return false;
	}
	return true;
}
