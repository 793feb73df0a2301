// The fine flintlock's tutorial box on a real window with the OpenGL back end, over the demo
// data: its question above the two buttons "Play" and "Skip", side by side, each label whole.
// The box is drawn alone over a plain background, read back and compared with the picture
// kept in tests/data/golden; run with QM_UPDATE_GOLDEN=1 to write it anew (then look at it
// before keeping it).
#include "game/session/gamewindow_x11_testutil.h"

#include "game/story/tutorialdialogue.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/widgets/textbutton.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TutorialBoxX11Test : public sessiontest::OwnCharactersX11Test {
protected:
	TutorialBoxX11Test()
		: OwnCharactersX11Test("tutorial box x11 test",
			  "<characters>\n  <character name=\"corvellin\" player=\"true\"/>\n</characters>\n")
	{
	}
};

TEST_F(TutorialBoxX11Test, TheYesNoBoxMatchesItsPicture)
{
	ASSERT_NO_FATAL_FAILURE(startResting({"tile_tutorial_fill", "gui_button_up_fill"}));
	TutorialManager* tutorials = TutorialManager::instance();
	// The new game's welcome box comes first; the flintlock's takes its place.
	for (int f = 0; f < 600 && !tutorials->getDialogue(); ++f)
		frame();
	tutorials->clear();
	tutorials->setDialogueScript("finepistol", 0);
	frame();
	TutorialDialogue* box = tutorials->getDialogue();
	ASSERT_NE(box, nullptr);
	ASSERT_TRUE(manager->getYesButton()->isVisible());
	frame();

	int const left = box->getX(), top = box->getY();
	int const width = box->getRight() - left, height = box->getBottom() - top;
	TRenderer* renderer = TRenderer::GetInstance();
	ASSERT_TRUE(renderer->BeginDraw(false));
	renderer->FillRect(TURect(0, 0, kWidth, kHeight), TColor(0.2f, 0.3f, 0.2f, 1.0f));
	ASSERT_TRUE(renderer->Begin2d());
	tutorials->draw();
	renderer->End2d();
	std::vector<TColor32> const pixels = goldentest::ReadFrame(left, top, width, height);
	renderer->EndDraw(false);
	goldentest::ExpectMatchesGolden("tutorial_yesno.png", width, height, pixels, 2, 40);
	tutorials->clear();
}

} // namespace
