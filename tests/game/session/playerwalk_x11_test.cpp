// A new game on a real window with the OpenGL back end and the demo data, run by the main
// loop: xdotool clicks on open ground beside the hero, the way a player would, and a task
// between frames reads the hero's position until the hero has walked towards the click.
#include "game/session/gamewindow_x11_testutil.h"
#include "game/characters/characterelement.h"
#include "game/characters/statemessages.h"
#include "game/characters/statewalking.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/screens/profiles.h"
#include "game/objects/particleengine.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "game/session/session_end.h"
#include "base/task.h"
#include "platform/soundmanagerdata.h"
#include "sound/soundmanager.h"
#include "support/poll.h"
#include "support/xdotoolsteps.h"

#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <functional>
#include <list>
#include <string>
#include <vector>

extern char** environ;

namespace {

using gametest::StepTask;

using PlayerWalkX11Test = sessiontest::GameWindowX11Test;

TEST_F(PlayerWalkX11Test, AClickOnTheGroundWalksTheHeroTowardsIt)
{
	page->init("Player 1", "");
	CharacterElement* hero = page->getPlayerCharacter();
	ASSERT_NE(hero, nullptr);
	ASSERT_TRUE(settleOnHero(hero));

	// Open ground near the hero: a free spot the pointer finds no element over.
	ElementEngine* engine = hero->getLevel()->getElementEngine();
	OvGUI::Vector2d const start = hero->getPos();
	OvGUI::Vector2d target(0, 0);
	bool found = false;
	for (OvGUI::Vector2d offset : {OvGUI::Vector2d(160, 0), OvGUI::Vector2d(-160, 0),
		     OvGUI::Vector2d(0, 130), OvGUI::Vector2d(0, -130), OvGUI::Vector2d(140, 100),
		     OvGUI::Vector2d(-140, 100), OvGUI::Vector2d(140, -100),
		     OvGUI::Vector2d(-140, -100)}) {
		OvGUI::Vector2d p = start + offset;
		std::list<Element*> over;
		engine->getElementsWithPointInOuterMouseOver(p, over);
		if (over.empty() && hero->isFreePosition(p) && engine->clearPathBetween(start, p,
			hero->getIntersectionPolys())) {
			target = p;
			found = true;
			break;
		}
	}
	ASSERT_TRUE(found) << "no open ground beside the hero";
	int const sx = page->spriteToScreenX(int(target.x)) - page->getAbsPixPosX();
	int const sy = page->spriteToScreenY(int(target.y)) - page->getAbsPixPosY();
	ASSERT_TRUE(sx > 0 && sx < kWidth && sy > 0 && sy < kHeight);

	SDL_Window* sdlWindow = TPlatform::GetInstance()->GetPlatformData()->GetWindow();
	SDL_SysWMinfo wm;
	SDL_VERSION(&wm.version);
	ASSERT_TRUE(SDL_GetWindowWMInfo(sdlWindow, &wm)) << SDL_GetError();
	std::string window = std::to_string(static_cast<unsigned long>(wm.info.x11.window));
	double const startDistance = (target - start).getR();
	double closest = startDistance;
	auto walking = [&] {
		StateWalking* walk = hero->getStateWalking();
		return walk && walk->getWalkKind() == kWalkToPoint &&
		       walk->getTargetPos().roughlyEqual(target, 3.0);
	};
	xdotooltest::StepRunner steps({
		{{"windowraise", window}, [] { return true; }},
		{{"mousemove", "--window", window, std::to_string(sx), std::to_string(sy)},
			[&] { return manager->getMouseX() == sx && manager->getMouseY() == sy; },
			{"mousemove", "--window", window, std::to_string(sx + 1), std::to_string(sy)}},
		// The toolkit looks at the button once a frame: the press is seen by its effect.
		{{"mousedown", "1"}, walking},
		{{"mouseup", "1"},
			[] { return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) == 0; }},
		// The hero walks: a task between frames reads its position.
		{{"mousemove", "--window", window, "5", "5"}, [&] {
			 closest = std::min(closest, (target - hero->getPos()).getR());
			 return closest < startDistance - 60;
		 }},
	});


	int frames = 0;
	platform->AdoptTask(new StepTask([&] {
		if (++frames < 3)
			return true;
		return steps.advance();
	}, &time));

	manager->run();
	ASSERT_TRUE(steps.finished()) << steps.whyStuck();
	EXPECT_LT(closest, startDistance - 60);
}

} // namespace
