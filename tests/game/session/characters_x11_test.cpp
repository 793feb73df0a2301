// A new game on a real window with the OpenGL back end and the demo data: the frame is read
// back, and every character of the demo is drawn as its body (its shadow and layers, from
// the demo art) around the hero in the middle of the screen, no longer as the coloured box
// with its name that stood in for it.
#include "game/session/gamewindow_x11_testutil.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/statesitting.h"
#include "game/screens/profiles.h"
#include "game/objects/particleengine.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "game/session/session_end.h"
#include "platform/soundmanagerdata.h"
#include "sound/soundmanager.h"
#include "support/poll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class CharactersX11Test : public sessiontest::GameWindowX11Test {
protected:
	// The pixel at (x, y) of the frame.
	TColor32 at(int x, int y) const { return pixels[size_t(y) * kWidth + size_t(x)]; }

	std::vector<TColor32> pixels;
};

bool Near(TColor32 c, int r, int g, int b)
{
	return std::abs(c.Red() - r) <= 2 && std::abs(c.Green() - g) <= 2 && std::abs(c.Blue() - b) <= 2;
}

TEST_F(CharactersX11Test, ANewGameDrawsEveryCharacterAsItsBody)
{
	page->init("Player 1", "");
	CharacterElement* hero = page->getPlayerCharacter();
	ASSERT_NE(hero, nullptr);
	// Frames until the camera has settled on the hero and the first mission's cannon smoke
	// has cleared.
	ASSERT_TRUE(settleOnHero(hero));
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0, 0, 0, 1), &pixels));

	auto const& characters = page->getCharacterManager()->getCharacters();
	// The people of the English harbour and of Harlowe's house wait in their own levels.
	ASSERT_EQ(characters.size(), 16u);
	for (auto const& [name, c] : characters) {
		SCOPED_TRACE(name.c_str());
		// The one on the bench sits a few steps west, out of the first view; the horse dealer
		// stands by his pen on the level's other patch.
		if (c->getStateSitting() || name == "horsedealer" || c->getLevel() != hero->getLevel())
			continue;
		int x = page->spriteToScreenX(c->getPos().x);
		int y = page->spriteToScreenY(c->getPos().y);
		ASSERT_TRUE(x - 40 >= 0 && x + 40 < kWidth && y - 100 >= 0 && y + 10 < kHeight)
			<< "in view: " << x << ", " << y;
		// The stand-in's outline (the player blue, women pink, others amber) is gone from
		// both sides of where its box stood.
		int r = 255, g = 191, b = 51;
		if (c->isPlayer())
			r = 63, g = 140, b = 255;
		else if (c->isWoman())
			r = 255, g = 114, b = 178;
		int outline = 0;
		for (int side : {x - 25, x + 24})
			outline += Near(at(side, y - 32), r, g, b);
		EXPECT_LT(outline, 2);
	}
}

} // namespace
