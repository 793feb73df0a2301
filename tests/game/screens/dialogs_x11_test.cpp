// The change-player, pause and retry windows on a real window with the OpenGL back end and
// the demo data, over a plain backdrop: each read back and compared with its picture in
// tests/data/golden. Run with QM_UPDATE_GOLDEN=1 to write the pictures anew (then look at
// them before keeping them).
#include "game/realwindow_testutil.h"

#include "game/objects/soundeffectsystem.h"
#include "game/screens/changeplayerwindow.h"
#include "game/screens/gameretrywindow.h"
#include "game/screens/pausewindow.h"
#include "game/screens/profiles.h"
#include "platform/soundmanagerdata.h"
#include "sound/soundmanager.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/core/shapes.h"
#include "toolkit/widgets/textbutton.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// A screen-sized window in one colour, so that the dimming shows.
class Backdrop : public OvGUI::Window {
public:
	Backdrop()
	{
		setName("backdrop");
		setPixSize(800, 600);
	}
	void draw() override
	{
		OvGUI::Shapes::instance()->drawFillRect(0, 0, 800, 600, 0.35, 0.55, 0.45, 1);
		Window::draw();
	}
};

class DialogsX11Test : public gametest::DemoPageTest<Backdrop> {
protected:
	DialogsX11Test() : DemoPageTest("dialogs x11 test") {}

	void SetUp() override
	{
		DemoPageTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		auto sound = std::make_unique<TSoundManagerData>(TSoundManagerData::TLoopback{44100});
		auto* soundManager = new TSoundManager(std::move(sound));
		soundManager->InitWithoutThread();
		platform->GetPlatformData()->mSoundManager = soundManager;
	}

	void TearDown() override
	{
		if (dialog) {
			manager->getRoot()->removeWindow(dialog.get());
			dialog.reset();
		}
		SoundEffectSystem::deleteInstance();
		Profiles::deleteInstance();
		DemoPageTest::TearDown();
	}

	// Shows the dialog at once, runs frames until its pictures are loaded and compares the
	// screen with the golden picture.
	void ExpectPicture(std::unique_ptr<OvGUI::Window> w, OvGUI::TextButton* button,
		std::string const& golden)
	{
		dialog = std::move(w);
		manager->addWindow(dialog.get());
		dialog->setVisible(true);
		dialog->setAlwaysActive(true);
		auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		auto ready = [&] {
			OvGUI::ImageMapCellPair* frame =
				OvGUI::ImageMaps::instance()->getCell("gui_window_fill");
			OvGUI::ImageMapCellPair* cap = button->getCell(0, 1);
			return dialog->wasVisibleLastUpdate() && frame && frame->getImageMap()->isResident() &&
				cap && cap->getImageMap()->isResident();
		};
		do
			frame();
		while (!ready() && std::chrono::steady_clock::now() < deadline);
		ASSERT_TRUE(ready()) << "the dialog's pictures did not load";
		frame();
		std::vector<TColor32> pixels;
		ASSERT_NO_FATAL_FAILURE(
			gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.0f, 0.0f, 0.0f, 1.0f), &pixels));
		goldentest::ExpectMatchesGolden(golden, kWidth, kHeight, pixels, 2, 40);
	}

	std::unique_ptr<OvGUI::Window> dialog;
};

TEST_F(DialogsX11Test, TheChangePlayerWindowMatchesItsPicture)
{
	Profiles* profiles = Profiles::instance();
	for (char const* name : {"Player 1", "Anna", "Carl"})
		profiles->addProfile(name);
	profiles->forceActiveProfile();
	auto chooser = std::make_unique<ChangePlayerWindow>();
	chooser->loadPlayerButtons();
	chooser->setSelectedToEnd();
	OvGUI::TextButton* ok = chooser->getOkButton();
	ExpectPicture(std::move(chooser), ok, "dialogs_changeplayerwindow.png");
}

TEST_F(DialogsX11Test, ThePauseWindowMatchesItsPicture)
{
	auto pause = std::make_unique<PauseWindow>();
	OvGUI::TextButton* resume = pause->getResumeButton();
	ExpectPicture(std::move(pause), resume, "dialogs_pausewindow.png");
}

TEST_F(DialogsX11Test, TheRetryWindowMatchesItsPicture)
{
	auto retry = std::make_unique<GameRetryWindow>();
	retry->setExplanation("The guards caught you.");
	OvGUI::TextButton* button = retry->getRetryButton();
	ExpectPicture(std::move(retry), button, "dialogs_gameretrywindow.png");
}

} // namespace
