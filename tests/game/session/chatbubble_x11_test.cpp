// A character's chat on a real window with the OpenGL back end, over the demo data: the chat
// started as a talk to the character starts it, its speech bubble drawn above the speaker,
// read back around the bubble and the speaker and compared with the picture kept in
// tests/data/golden. Run with QM_UPDATE_GOLDEN=1 to write the picture anew (then look at it
// before keeping it).
//
// The same talk as a player has it: the main loop runs the game, xdotool clicks on the
// character, the hero walks up to her, and her bubble is read from the X window itself, the
// picture the player sees after the loop's unchanged-frame probe, its redraw of the changed
// parts only and the presentation.
//
// The session's characters come from a list of the test's own: the hero and the innkeeper
// Margaux, whose chat says her line through a clickable speech bubble.
#include "game/session/gamewindow_x11_testutil.h"
#include "game/session/session_end.h"

#include "files/file.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "game/story/bubble.h"
#include "game/story/bubblemanager.h"
#include "game/story/missionmanager.h"
#include "base/framestats.h"
#include "platform/soundmanagerdata.h"
#include "sound/soundmanager.h"
#include "game/characters/statemessages.h"
#include "game/characters/statewalking.h"
#include "support/xdotoolsteps.h"

#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// After the test framework and the game: the X headers define names such as None and Bool.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

	// A new game with the view resting where it starts, the hero in its middle and Margaux
	// down to the left of him.
	void startWithMargaux()
	{
		GameWindow* game = page;
		game->init("", "");
		ASSERT_TRUE(game->isInitialized());
		player = game->getPlayerCharacter();
		margaux = game->getCharacterManager()->getCharacter("margaux");
		ASSERT_TRUE(player && margaux);
		game->getCamera()->setFollowCharacter(nullptr, true);
		game->getCamera()->setCameraTo(GameWindow::kNewGameX, GameWindow::kNewGameY);
		game->getCharacterManager()->placeCharacter(margaux, game->getActiveLevel(),
			int(GameWindow::kNewGameX) - 220, int(GameWindow::kNewGameY) + 170);
	}

	CharacterElement* player = nullptr;
	CharacterElement* margaux = nullptr;
};

TEST_F(ChatBubbleX11Test, TalkingToACharacterShowsItsChatBubble)
{
	GameWindow* game = page;
	// Margaux far enough from the hero for the picture to hold only her and her bubble.
	ASSERT_NO_FATAL_FAILURE(startWithMargaux());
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

	int const w = right - left, h = bottom - top;
	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(gametest::DrawManagerFrameRect(kWidth, kHeight,
		TColor(0.0f, 0.0f, 0.0f, 1.0f), left, top, right, bottom, &pixels));
	// Within 2 per channel, but for a handful of edge pixels.
	goldentest::ExpectMatchesGolden("chatbubble.png", w, h, pixels, 2, 40);
}

// The rectangle of the X window at (left, top), rows top first, as the X server holds it.
std::vector<TColor32> ReadWindow(Display* display, ::Window window, int left, int top, int width,
	int height)
{
	std::vector<TColor32> pixels;
	XImage* image = XGetImage(display, window, left, top, unsigned(width), unsigned(height),
		AllPlanes, ZPixmap);
	if (!image)
		return pixels;
	auto channel = [](unsigned long pixel, unsigned long mask) {
		int shift = 0;
		while (mask && !(mask & 1)) {
			mask >>= 1;
			++shift;
		}
		return uint8_t(mask ? ((pixel >> shift) & mask) * 255 / mask : 0);
	};
	pixels.reserve(size_t(width) * size_t(height));
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x) {
			unsigned long const p = XGetPixel(image, x, y);
			pixels.emplace_back(channel(p, image->red_mask), channel(p, image->green_mask),
				channel(p, image->blue_mask), uint8_t(255));
		}
	XDestroyImage(image);
	return pixels;
}

TEST_F(ChatBubbleX11Test, AClickOnACharacterShowsHerBubbleInTheWindowOfTheMainLoop)
{
	GameWindow* game = page;
	// The hero where a new game puts him; the first mission waits for him to walk up to
	// Margaux and then asks his business.
	ASSERT_NO_FATAL_FAILURE(startWithMargaux());
	game->getCharacterManager()->placeCharacter(player, game->getActiveLevel(),
		int(GameWindow::kNewGameX), int(GameWindow::kNewGameY));
	margaux->setHasAIScript(false);
	margaux->resetAI();
	game->getMissionManager()->activateMission("missiontarbes1");
	BubbleManager* bubbles = game->getBubbleManager();
	auto herBubble = [&]() -> Bubble* {
		for (int id = 0; id < bubbles->getNumSlots(); ++id)
			if (Bubble* b = bubbles->getBubble(id); b && b->getCharacter() == margaux)
				return b;
		return nullptr;
	};

	SDL_Window* sdlWindow = TPlatform::GetInstance()->GetPlatformData()->GetWindow();
	SDL_SysWMinfo wm;
	SDL_VERSION(&wm.version);
	ASSERT_TRUE(SDL_GetWindowWMInfo(sdlWindow, &wm)) << SDL_GetError();
	// The connection the frames are shown through: a read on it comes after every frame
	// already sent.
	Display* display = wm.info.x11.display;
	::Window const xWindow = wm.info.x11.window;
	std::string const window = std::to_string(static_cast<unsigned long>(xWindow));

	int left = 0, top = 0, w = 0, h = 0; // the bubble with its name tab, in the window
	// Her bubble has faded in and the view has come to rest (it follows the hero, and eases
	// after him), then the main loop has taken two frames of that still picture: the window
	// shows the game's state as it is.
	std::vector<TColor32> shown, drawn;
	OvGUI::Vector2d lastView(0, 0);
	int stillUpdates = 0;
	uint64_t framesWhenStill = 0;
	auto framesTaken = [] {
		TFrameStats const& stats = TFrameStats::Get();
		return stats.mDrawn + stats.mUnchanged;
	};
	auto shownStill = [&] {
		Bubble* bubble = herBubble();
		OvGUI::Vector2d const view = game->getCamera()->getPos();
		bool const still = bubble && bubble->isOpen() && bubble->getFade() >= 1.0 &&
		                   view.x == lastView.x && view.y == lastView.y;
		lastView = view;
		if (!still) {
			stillUpdates = 0;
			return false;
		}
		if (++stillUpdates == 5)
			framesWhenStill = framesTaken();
		return stillUpdates > 5 && framesTaken() >= framesWhenStill + 2;
	};
	// Once the first mission waits for the hero to walk up to her: a click on her, where she
	// stands on the screen then.
	auto talkSteps = [&](int sx, int sy) {
		return std::vector<xdotooltest::Step>{
			{{"windowraise", window}, [] { return true; }},
			{{"mousemove", "--window", window, std::to_string(sx), std::to_string(sy)},
				[&manager = manager, sx, sy] {
					return manager->getMouseX() == sx && manager->getMouseY() == sy;
				},
				{"mousemove", "--window", window, std::to_string(sx + 1), std::to_string(sy)}},
			{{"mousedown", "1"}, [&] {
				 StateWalking* walk = player->getStateWalking();
				 return herBubble() || (walk && walk->getWalkKind() == kTalkWalk);
			 }},
			{{"mouseup", "1"},
				[] { return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) == 0; }},
			// The pointer away from her, then her bubble shown in full.
			{{"mousemove", "--window", window, "5", "5"}, shownStill},
		};
	};
	xdotooltest::StepRunner steps;
	bool offScreen = false;
	// The title fades and the mission starts to wait within a few seconds of game time; a
	// wait far beyond that is a fault to report, not to sit out.
	auto const waitBegan = std::chrono::steady_clock::now();
	std::string notWaiting;

	platform->AdoptTask(new gametest::StepTask([&] {
		if (!steps.hasSteps()) {
			if (game->getTitleOpacity() > 0 || !bubbles->isWaitingTalk(player, margaux)) {
				if (std::chrono::steady_clock::now() - waitBegan < std::chrono::minutes(5))
					return true;
				notWaiting = "title opacity " + std::to_string(game->getTitleOpacity()) +
				             ", mission active " +
				             std::to_string(game->getMissionManager()->isMissionActive(
								 "missiontarbes1"));
				return false;
			}
			int const sx = game->spriteToScreenX(margaux->getPos().x) - game->getAbsPixPosX();
			int const sy =
				game->spriteToScreenY(margaux->getPos().y - 30) - game->getAbsPixPosY();
			offScreen = sx <= 0 || sx >= kWidth || sy <= 0 || sy >= kHeight;
			if (offScreen)
				return false;
			steps.setSteps(talkSteps(sx, sy));
		}
		if (steps.advance())
			return true;
		if (!steps.finished())
			return false;
		double x1, y1, x2, y2;
		herBubble()->getBubbleAreaSprite(x1, y1, x2, y2);
		left = std::max(0, game->spriteToScreenX(x1) - 4);
		top = std::max(0, game->spriteToScreenY(y1) - 16);
		w = std::min(kWidth, game->spriteToScreenX(x2) + 4) - left;
		h = std::min(kHeight, game->spriteToScreenY(y2) + 4) - top;
		shown = ReadWindow(display, xWindow, left, top, w, h);
		// The same frame drawn again whole, as the in-process picture tests draw it.
		std::vector<TColor32> all;
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.0f, 0.0f, 0.0f, 1.0f), &all);
		for (int y = top; y < top + h; ++y)
			for (int x = left; x < left + w; ++x)
				drawn.push_back(all[size_t(y) * kWidth + size_t(x)]);
		return false;
	}, &time));
	manager->run();
	ASSERT_FALSE(offScreen) << "Margaux is off the screen";
	ASSERT_TRUE(steps.hasSteps()) << "the first mission never waited for the talk: " << notWaiting;
	ASSERT_TRUE(steps.finished()) << steps.whyStuck();
	ASSERT_EQ(shown.size(), size_t(w) * size_t(h));
	ASSERT_EQ(drawn.size(), shown.size());

	// The window shows the bubble: mostly its fill (0.9 over the ground), and the dark
	// strokes of its text.
	auto near = [](TColor32 c, int r, int g, int b, int tolerance) {
		return std::abs(c.Red() - r) <= tolerance && std::abs(c.Green() - g) <= tolerance &&
		       std::abs(c.Blue() - b) <= tolerance;
	};
	size_t fill = 0, dark = 0;
	for (TColor32 c : shown) {
		fill += near(c, 239, 235, 213, 24);
		dark += c.Red() < 100 && c.Green() < 100 && c.Blue() < 100;
	}
	EXPECT_GT(fill, shown.size() / 2) << "the bubble's fill is not in the window";
	EXPECT_GT(dark, 150u) << "the bubble's text is not in the window";
	// And it shows what the frame draws: nothing lost between the drawing and the window.
	goldentest::TPictureDiff const diff = goldentest::ComparePictures(shown, drawn, w, 2);
	EXPECT_LE(diff.count, 40) << diff.count << " pixels differ from the frame drawn whole, the "
	                          << "first at " << diff.firstX << "," << diff.firstY;
}

} // namespace
