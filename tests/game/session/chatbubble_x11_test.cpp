// A character's chat on a real window with the OpenGL back end, over the demo data: the chat
// started as a talk to the character starts it, its speech bubble drawn above the speaker,
// read back around the bubble and the speaker and compared with the picture kept in
// tests/data/golden. Run with QM_UPDATE_GOLDEN=1 to write the picture anew (then look at it
// before keeping it).
//
// The session's characters come from a list of the test's own: the hero and the innkeeper
// Margaux, whose chat says her line through a clickable speech bubble.
#include "game/session/gamewindow_x11_testutil.h"
#include "game/session/session_end.h"

#include "files/file.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/session/camera.h"
#include "game/session/gamewindow.h"
#include "game/story/bubble.h"
#include "game/story/bubblemanager.h"
#include "platform/soundmanagerdata.h"
#include "sound/soundmanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ChatBubbleX11Test : public sessiontest::OwnCharactersX11Test {
protected:
	ChatBubbleX11Test()
		: OwnCharactersX11Test("chat bubble x11 test",
			  "<characters>\n  <character name=\"corvellin\" player=\"true\"/>\n"
			  "  <character name=\"margaux\"/>\n</characters>\n")
	{
	}
};

TEST_F(ChatBubbleX11Test, TalkingToACharacterShowsItsChatBubble)
{
	GameWindow* game = page;
	game->init("", "");
	ASSERT_TRUE(game->isInitialized());
	CharacterElement* player = game->getPlayerCharacter();
	CharacterElement* margaux = game->getCharacterManager()->getCharacter("margaux");
	ASSERT_TRUE(player && margaux);
	// The view rests where a new game starts, the hero in its middle and Margaux down to the
	// left of him, far enough for the picture to hold only her and her bubble.
	game->getCamera()->setFollowCharacter(nullptr, true);
	game->getCamera()->setCameraTo(GameWindow::kNewGameX, GameWindow::kNewGameY);
	game->getCharacterManager()->placeCharacter(margaux, game->getActiveLevel(),
		int(GameWindow::kNewGameX) - 220, int(GameWindow::kNewGameY) + 170);
	margaux->setHasAIScript(false);
	margaux->resetAI();
	// The first mission's title has faded (3 s of game time on the fake clock), and Margaux
	// has taken up her new place: a chat freezes the others, so she must stand before it.
	for (int f = 0; f < 400 && game->getTitleOpacity() > 0; ++f)
		frame();
	for (int f = 0; f < 2; ++f)
		frame();
	ASSERT_EQ(game->getTitleOpacity(), 0);

	BubbleManager* bubbles = game->getBubbleManager();
	bubbles->startChat(margaux, player);
	ASSERT_TRUE(bubbles->isChatScriptActive());
	Bubble* bubble = nullptr;
	for (int id = 0; id < bubbles->getNumSlots() && !bubble; ++id)
		bubble = bubbles->getBubble(id);
	ASSERT_NE(bubble, nullptr);
	EXPECT_EQ(bubble->getCharacter(), margaux);
	for (int f = 0; f < 12; ++f)
		frame();
	ASSERT_EQ(bubble->getFade(), 1.0) << "faded in";
	ASSERT_TRUE(bubble->isOpen());

	// The bubble with its name tab, and the speaker below it.
	double x1, y1, x2, y2;
	bubble->getBubbleAreaSprite(x1, y1, x2, y2);
	OvGUI::Vector2d const feet = margaux->getPos();
	int const left = std::max(0, game->spriteToScreenX(std::min(x1, feet.x - 40)) - 8);
	int const top = std::max(0, game->spriteToScreenY(y1) - 16);
	int const right = std::min(kWidth, game->spriteToScreenX(std::max(x2, feet.x + 40)) + 8);
	int const bottom = std::min(kHeight, game->spriteToScreenY(std::max(y2, feet.y + 20)) + 8);
	ASSERT_LT(left, right);
	ASSERT_LT(top, bottom);

	std::vector<TColor32> frameAll;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.0f, 0.0f, 0.0f, 1.0f), &frameAll));
	int const w = right - left, h = bottom - top;
	std::vector<TColor32> pixels;
	pixels.reserve(size_t(w) * size_t(h));
	for (int y = top; y < bottom; ++y)
		for (int x = left; x < right; ++x)
			pixels.push_back(frameAll[size_t(y) * kWidth + size_t(x)]);
	// Within 2 per channel, but for a handful of edge pixels.
	goldentest::ExpectMatchesGolden("chatbubble.png", w, h, pixels, 2, 40);
}

} // namespace
