/*
 * Decides whether one award is unlocked and draws its picture tinted and scaled to match. The
 * constructor looks up the name and the picture and sizes the icon; the owner then chooses the
 * unlocking rule and calls init, in that order, because init reads the rule. After that the mouse
 * messages only set a flag, updateSelf moves the scale according to it, and draw uses the result.
 */
#include "game/screens/achievementicon.h"

#include <algorithm>

#include "game/session/gamewindow.h"
#include "game/story/missionmanager.h"
#include "game/story/scriptmanager.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"

namespace {

// The missions of the side awards and the last story mission, asked in this order; the award
// for everything needs all of them (and the tennis reward).
char const* const kEverythingMissions[] = {"missionrochelle19", "missioncardguardgambling1",
	"missionmarin3", "missioncheese2", "missiongraveyard3", "missionfencers4",
	"missionfathermessage4", "missiondungeon9", "missioninventor2", "missionmalkeur1",
	"missionretirement2", "missionsinglepuppy4", "missionmultipuppy2",
	"missionbaguettedelivery2", "missionespionage2", "missionguardsmanbounty2",
	"missionaquireflintlock1"};

constexpr double kTooltipDelay = 0.01;
constexpr double kTagDrop = 30.0;

// An absent variable, or no script host at all, counts as false.
bool tennisRewardGot()
{
	ScriptManager* scripts = ScriptManager::getInstanceIfAny();
	return scripts && scripts->getLuaBooleanVariable(AchievementIcon::kTennisVariable);
}

} // namespace

AchievementIcon::AchievementIcon(str name)
{
	displayName = OvGUI::StringTable::instance()->getString(str("award_") + name, "", "", "", "",
		"");
	image = OvGUI::ImageMaps::instance()->getCell(str("award") + name);
	setUseVirtCoordPos(false, false);
	setUseVirtCoordDim(false, false);
	int w = 0;
	int h = 0;
	if (image && image->getImageMap()) {
		// The picture's cell is selected before the map is asked for the cell size. Without a
		// picture the icon stays 0 by 0.
		image->setCell();
		w = image->getImageMap()->getCellWidth();
		h = image->getImageMap()->getCellHeight();
	}
	setPixSize(w, h);
	setTooltip(true, "None");
	setTooltipVisibleAfter(kTooltipDelay);
}

AchievementIcon::~AchievementIcon() = default;

void AchievementIcon::setNeedMissionComplete(str mission)
{
	// This also switches the icon back to the mission rule, so a special type has to be set after
	// this call, not before it.
	specialNeedType = kNeedMission;
	neededMission = mission;
}

void AchievementIcon::init(GameWindow* game)
{
	// The resets come before the early return: unlocked starts out true, and an icon initialised
	// without a game window must not keep that or an earlier result.
	mouseOver = false;
	unlocked = false;
	scale = smallestScale;
	if (!game)
		return;
	MissionManager* missions = game->getMissionManager();
	switch (specialNeedType) {
	case kNeedMission:
		unlocked = missions && missions->isMissionComplete(neededMission);
		break;
	case kNeedTennis:
		unlocked = tennisRewardGot();
		break;
	case kNeedEverything: {
		bool const tennis = tennisRewardGot();
		if (!missions)
			break;
		bool all = true;
		for (char const* mission : kEverythingMissions)
			if (!missions->isMissionComplete(mission)) {
				// One incomplete mission settles the answer, so the rest are not asked.
				all = false;
				break;
			}
		unlocked = all && tennis;
		break;
	}
	// A type outside the enum leaves the icon locked.
	default:
		break;
	}
}

void AchievementIcon::getMouseOverTagPos(double& x, double& y)
{
	// An icon spanning x 100 to 140 with its bottom at 200 gives the point (120, 230).
	x = (getLeft() + getRight()) * 0.5;
	y = getBottom() + kTagDrop;
}

void AchievementIcon::updateSelf()
{
	Window::updateSelf();
	double const dt = OvGUI::Timer::instance()->getDeltaT();
	// The scale changes by 1 per second, so the way from 0.9 to 1.0 takes a tenth of a second, and
	// the same back. A locked icon stays at the smallest scale even under the pointer.
	if (unlocked && mouseOver)
		scale = std::min(scale + dt, largestScale);
	else
		scale = std::max(scale - dt, smallestScale);
}

void AchievementIcon::draw()
{
	Window::draw();
	if (!isVisible() || !wasVisibleLastUpdate() || !image || !image->getImageMap())
		return;
	image->setCell();
	OvGUI::ImageMap* map = image->getImageMap();
	// A missing or empty picture draws nothing.
	if (map->getCellWidth() <= 0 || map->getCellHeight() <= 0)
		return;
	if (unlocked)
		map->setBlitColour(1, 1, 1, 1);
	else
		map->setBlitColour(0, 0, 0, 0.25f);
	map->blitAlphaRectFx(getLeft(), getTop(), 0.0f, float(scale), 1.0f);
}

void AchievementIcon::messageMouseEnter(int x, int y, int button)
{
	Window::messageMouseEnter(x, y, button);
	// Recorded for locked icons too; whoever reads the flag has to test unlocked as well.
	mouseOver = true;
}

void AchievementIcon::messageMouseExit(int x, int y, int button)
{
	Window::messageMouseExit(x, y, button);
	mouseOver = false;
}
