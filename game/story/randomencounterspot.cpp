#include "game/story/randomencounterspot.h"

#include "game/story/mission.h"

#include <cmath>

bool EncSpotRec::met() const
{
	if (!mission)
		return false;
	switch (kind) {
	case 0:
		return mission->isComplete();
	case 1:
		return mission->isActive();
	case 2:
		return !mission->isComplete();
	case 3:
		return !mission->isActive();
	default:
		return false;
	}
}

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

double RandomEncounterSpot::getDiameter()
{
	return std::sqrt(width * width + height * height);
}

void RandomEncounterSpot::addPossibleEncounter(str name, double chance)
{
	possible.push_back(PossibleEncounter{name, chance});
}

void RandomEncounterSpot::addRequirement(Mission* mission, int kind)
{
	requirements.push_back(EncSpotRec{mission, kind});
}

void RandomEncounterSpot::normalizePossibleEncounterChances()
{
	double sum = 0;
	for (PossibleEncounter const& encounter : possible)
		sum += encounter.chance;
	if (!(sum > 0))
		return;
	for (PossibleEncounter& encounter : possible)
		encounter.chance /= sum;
}

bool RandomEncounterSpot::requiredMissionsMet() const
{
	for (EncSpotRec const& requirement : requirements) {
		if (!requirement.met())
			return false;
	}
	return true;
}
