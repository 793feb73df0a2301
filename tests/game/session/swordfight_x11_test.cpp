// A sword fight on a real window with the OpenGL back end, over the demo data: the hero walks
// up to the two brigands west of the start, they turn on him, take slots around him and
// fence; mid-fight the frame is read back around the three and compared with the picture
// kept in tests/data/golden. Run with QM_UPDATE_GOLDEN=1 to write the picture anew (then look
// at it before keeping it).
//
// The session's characters come from a list of the test's own: the hero and the two
// swordsmen among the demo's brigands, with their demo scripts. The random source is seeded
// before the session starts and again as the hero sets off and once the fight stands, so
// the fight always goes the same way.
#include "game/session/gamewindow_x11_testutil.h"
#include "game/session/session_end.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/combatengine.h"
#include "game/characters/statefighting.h"
#include "game/objects/particleengine.h"
#include "game/objects/soundeffectsystem.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "toolkit/files/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class SwordFightX11Test : public sessiontest::OwnCharactersX11Test {
protected:
	SwordFightX11Test()
		: OwnCharactersX11Test("sword fight x11 test",
			  "<characters>\n  <character name=\"corvellin\" player=\"true\"/>\n"
			  "  <character name=\"brigand1\" displayname=\"brigand\"/>\n"
			  "  <character name=\"brigand2\" displayname=\"brigand\"/>\n</characters>\n")
	{
	}
	void TearDown() override
	{
		SoundEffectSystem::setPlayListener({});
		OwnCharactersX11Test::TearDown();
	}
};

TEST_F(SwordFightX11Test, TwoBrigandsFenceWithTheHero)
{
	GameWindow* game = page;
	game->init("", "");
	ASSERT_TRUE(game->isInitialized());
	CharacterElement* hero = game->getPlayerCharacter();
	CharacterManager* roster = game->getCharacterManager();
	CharacterElement* brigands[2] = {roster->getCharacter("brigand1"),
		roster->getCharacter("brigand2")};
	ASSERT_TRUE(hero && brigands[0] && brigands[1]);
	ASSERT_FALSE(hero->isEnemy(brigands[0])) << "they keep to themselves until he comes near";
	// Where a new game puts him.
	roster->placeCharacter(hero, game->getActiveLevel(), int(GameWindow::kNewGameX),
		int(GameWindow::kNewGameY));

	// The first mission's title has faded and its cannon smoke has cleared; the view follows
	// the hero.
	game->getCamera()->setFollowCharacter(hero, true);
	auto settled = [&] {
		Camera* camera = game->getCamera();
		return game->getTitleOpacity() == 0 && camera->getFollowCharacter() == hero &&
			(camera->getPos() - hero->getCameraFollowPos()).getR() < 1.0 &&
			game->getParticleEngine()->getActiveCount() == 0;
	};
	for (int f = 0; f < 1000 && !settled(); ++f)
		frame();
	ASSERT_TRUE(settled()) << game->getTitleOpacity() << " "
		<< (game->getCamera()->getFollowCharacter() == hero) << " "
		<< (game->getCamera()->getPos() - hero->getCameraFollowPos()).getR() << " "
		<< game->getParticleEngine()->getActiveCount();

	int clashes = 0;
	SoundEffectSystem::setPlayListener([&](str const& effect, int, float, float) {
		clashes += effect == str("swordclash");
	});
	OvGUI::Random::instance()->seed(37);
	// The hero walks towards the brigands; within reach of their ambush they fall on him.
	hero->playerPathfindToPos(-9730, 17285);
	auto fightingHero = [&](CharacterElement* b) {
		StateFighting* f = b->getStateFighting();
		return f && f->getTarget() == hero && hero->getStateFighting() &&
			hero->getStateFighting()->isInCombatSlot(b);
	};
	int f = 0;
	for (; f < 1500 && !(fightingHero(brigands[0]) && fightingHero(brigands[1])); ++f)
		frame();
	ASSERT_TRUE(fightingHero(brigands[0]) && fightingHero(brigands[1]))
		<< "two on one: " << hero->getActiveState()->getDebugInfo().c_str() << " | "
		<< brigands[0]->getActiveState()->getDebugInfo().c_str() << " | " << brigands[1]->getActiveState()->getDebugInfo().c_str()
		<< " enemies " << hero->isEnemy(brigands[0]) << " at " << hero->getPos().x << ","
		<< hero->getPos().y << " " << brigands[0]->getPos().x << "," << brigands[0]->getPos().y;
	EXPECT_TRUE(hero->isEnemy(brigands[0]) && hero->isEnemy(brigands[1]));

	// The fight draws from a seed of its own from the moment it stands.
	OvGUI::Random::instance()->seed(41);
	// Mid-fight: a second and a half of exchanges.
	for (int k = 0; k < 90; ++k)
		frame();
	EXPECT_GT(clashes, 0) << "the blades are heard";
	ASSERT_TRUE(fightingHero(brigands[0]) && fightingHero(brigands[1]));

	// The three fighters with room for their blades.
	double x1 = hero->getPos().x, x2 = x1, y1 = hero->getPos().y, y2 = y1;
	for (CharacterElement* b : brigands) {
		x1 = std::min(x1, b->getPos().x);
		x2 = std::max(x2, b->getPos().x);
		y1 = std::min(y1, b->getPos().y);
		y2 = std::max(y2, b->getPos().y);
	}
	int const left = std::max(0, game->spriteToScreenX(x1) - 70);
	int const right = std::min(kWidth, game->spriteToScreenX(x2) + 70);
	int const top = std::max(0, game->spriteToScreenY(y1) - 120);
	int const bottom = std::min(kHeight, game->spriteToScreenY(y2) + 30);
	ASSERT_LT(left, right);
	ASSERT_LT(top, bottom);

	int const w = right - left, h = bottom - top;
	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(gametest::DrawManagerFrameRect(kWidth, kHeight,
		TColor(0.0f, 0.0f, 0.0f, 1.0f), left, top, right, bottom, &pixels));
	// Every pixel within 2 per channel: the run is the same every time (the random source
	// is seeded before the session starts, the clock is the test's own), so a sword arm a
	// frame early or late is a fault, not noise.
	goldentest::ExpectMatchesGolden("swordfight.png", w, h, pixels, 2, 0);
}

} // namespace
