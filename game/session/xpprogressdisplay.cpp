/*
 * Shows experience gains on a bar that fades in, fills, and fades out. update compares the
 * experience system's points with the values last shown, steps a four-state machine and then eases
 * the bar; draw paints the result with the two level numbers. The shown level may lag behind the
 * reached one: the old span is finished and hidden first, and then the new level takes over.
 */
#include "game/session/xpprogressdisplay.h"

#include "game/levels/calltrace.h"

#include <algorithm>
#include <string>

#include "game/characters/experiencesystem.h"
#include "game/objects/soundeffectsystem.h"
#include "game/levels/options.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/widgets/graphicprogressbar.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/timer.h"

namespace {

constexpr int kMaxLevel = 100;
// Per second: a fade takes a quarter of a second.
constexpr double kFadeSpeed = 4.0;
// How long a gain stays shown; a completed level leaves sooner, to come back on the next.
constexpr double kShowGain = 4.0;
constexpr double kShowLevelDone = 2.0;
constexpr double kChimeRatio = 0.98;

} // namespace

XPProgressDisplay::XPProgressDisplay(GameWindow* game)
	: game(game),
	  bar(std::make_unique<OvGUI::GraphicProgressBar>("xp_bar_left", "xp_bar_middle",
		  "xp_bar_right", "xp_back_left", "xp_back_middle", "xp_back_right", 3, 3, -8)),
	  x(10),
	  y(Options::instance()->getHeight() - 85)
{
	bar->setActualDisplayRatioFull(0.0);
	bar->setPixSize(width, 20);
	bar->setAlign(OvGUI::Window::kAlignLeft, OvGUI::Window::kAlignTop);
	bar->setPixAlPos(x, y);
	bar->setVisible(true);
}

XPProgressDisplay::~XPProgressDisplay() = default;

int XPProgressDisplay::reachedLevel() const
{
	ExperienceSystem* experience = ExperienceSystem::instance();
	double const points = experience->getPlayerExperience();
	int level = experience->getPlayerLevel();
	// Counts on from the system's level, so several levels gained at once are all found.
	while (level < kMaxLevel && points >= experience->getExperiencePointsNeededForLevel(level + 1))
		++level;
	return level;
}

double XPProgressDisplay::shownRatio() const
{
	ExperienceSystem* experience = ExperienceSystem::instance();
	double const from = experience->getExperiencePointsNeededForLevel(shownLevel);
	double const to = experience->getExperiencePointsNeededForLevel(shownLevel + 1);
	double const span = to - from;
	// An empty span counts as full. Otherwise, with levels at 100 and 300 points, 150 points give
	// 50 / 200 = 0.25; points beyond the next level are bounded to 1, which fills the bar for a
	// finished level.
	if (!(span > 0))
		return 1.0;
	return std::clamp((shownExperience - from) / span, 0.0, 1.0);
}

void XPProgressDisplay::update()
{
	CallTrace::note("XPProgressDisplay::update");
	double const dt = OvGUI::Timer::instance()->getDeltaT();
	double const points = ExperienceSystem::instance()->getPlayerExperience();
	int const level = reachedLevel();
	bool const first = !initialised;
	// The first update adopts the current points and level, so existing experience is not
	// presented as a gain.
	if (first) {
		shownExperience = points;
		shownLevel = level;
		initialised = true;
	}
	// While the bar still finishes an earlier level, further gains wait.
	if (points > shownExperience && (level <= shownLevel || level > lastLevel)) {
		// The fade carries on from its present value. If the bar is already fully shown, it passes
		// through fading in within this update and its shown time starts again at 0.
		state = kFadingIn;
		shownExperience = points;
	}
	if (restart) {
		state = kFadingIn;
		restart = false;
	}
	double const ratio = shownRatio();
	switch (state) {
	case kFadingIn:
		fade += kFadeSpeed * dt;
		if (fade >= 1.0) {
			fade = 1.0;
			state = kShown;
			shownTime = 0.0;
		}
		break;
	case kFadingOut:
		fade -= kFadeSpeed * dt;
		if (fade <= 0.0) {
			fade = 0.0;
			state = kHidden;
		}
		break;
	case kShown:
		// The bar gets its new target here, so it starts to fill once fully faded in.
		bar->setActualRatioFull(ratio);
		fade = 1.0;
		shownTime += dt;
		if (shownTime >= (shownLevel < level ? kShowLevelDone : kShowGain))
			state = kFadingOut;
		break;
	default:
		fade = 0.0;
		// Swapped while hidden, so the jump back to empty is not seen. It goes straight to the
		// reached level: from 3 to 5 in one gain, 4 is skipped.
		if (shownLevel < level) {
			shownLevel = level;
			bar->setActualDisplayRatioFull(0.0);
			restart = true;
		}
		break;
	}
	if (first)
		bar->setActualDisplayRatioFull(ratio);
	bar->setOpacitySelf(fade);
	bar->setPixAlPos(x, y);
	bar->update();
	// Tested after the bar's update, on the eased ratio. chimedLevel limits this to one chime per
	// reached level, though the condition holds for many frames.
	if (bar->getDisplayRatioFull() >= kChimeRatio && level != chimedLevel && shownLevel < level) {
		chimedLevel = level;
		SoundEffectSystem::instance()->playSoundEffect("levelupbing", 1.0f, 0.0f);
		++chimes;
	}
	// Stored last, so that the test for a new gain compares with the previous update's level.
	lastLevel = level;
}

void XPProgressDisplay::draw()
{
	if (state == kHidden)
		return;
	bar->draw();
	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(4);
	if (!font)
		return;
	using OvGUI::Manager;
	str left(std::to_string(shownLevel).c_str());
	str right(std::to_string(shownLevel + 1).c_str());
	font->setColour(Manager::titleColourR, Manager::titleColourG, Manager::titleColourB,
		Manager::titleColourA * fade);
	font->drawStringFromLeft(left, x + 1, y - 24);
	font->drawStringFromRight(right, x + width - 7, y - 24);
	font->setColour(Manager::textShadowColourR, Manager::textShadowColourG,
		Manager::textShadowColourB, Manager::textShadowColourA * fade);
	font->drawStringFromLeft(left, x, y - 25);
	font->drawStringFromRight(right, x + width - 8, y - 25);
}
