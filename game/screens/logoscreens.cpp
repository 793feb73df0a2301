/*
 * Plays the logos one after another and then hands over to the next screen. Becoming visible
 * starts the first logo; updateSelf advances the current logo's clock and moves the index on once
 * isDone reports its end. Each logo loads its picture in start and gives it up in stop, so the two
 * calls must stay paired around a showing. A mouse release only sets a flag, which updateSelf
 * turns into the same hand-over that follows the last logo.
 */
#include "game/screens/logoscreens.h"

#include "game/screens/profiles.h"
#include "game/screens/screenconventions.h"
#include "toolkit/pictures/chunkedimage.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/core/timer.h"
#include "toolkit/core/transition.h"

// ---- one logo ----

LogoScreen::LogoScreen() = default;
LogoScreen::~LogoScreen() = default;

void LogoScreen::setChunkedImage(str f, str n)
{
	folder = f;
	name = n;
}

void LogoScreen::start()
{
	if (name.length() > 0 && !image) {
		image = std::make_unique<OvGUI::ChunkedImage>(folder, name);
		// A picture that failed to load is dropped again, which makes isDone true at once, so the
		// sequence skips this logo instead of showing black for its full time.
		if (!image->isImageLoaded())
			image.reset();
	}
	elapsed = 0;
}

void LogoScreen::stop()
{
	image.reset();
}

void LogoScreen::update()
{
	elapsed += OvGUI::Timer::instance()->getDeltaT();
	double const in = fadeInTime;
	double const shown = in + showTime;
	double const out = shown + fadeOutTime;
	// With times of 0.5, 3 and 0.5 s, alpha is 0.5 at 0.25 s, 1 from 0.5 s on, and (4 - 3.75) /
	// 0.5 = 0.5 at 3.75 s. A fade time of zero never divides, because its branch then covers no
	// time.
	if (elapsed < in)
		alpha = elapsed / in;
	else if (elapsed < shown)
		alpha = 1;
	else if (elapsed < out)
		alpha = (out - elapsed) / fadeOutTime;
	else
		alpha = 0;
	if (alpha < 0)
		alpha = 0;
	if (alpha > 1)
		alpha = 1;
	if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
		manager->setFillBack(0, 0, 0);
}

bool LogoScreen::isDone() const
{
	if (!image)
		return true;
	return elapsed >= fadeInTime + showTime + fadeOutTime;
}

void LogoScreen::draw()
{
	OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
	if (!image || !manager)
		return;
	int const x = (manager->getWidth() - image->getWidth()) / 2;
	int const y = (manager->getHeight() - image->getHeight()) / 2;
	image->blitAlphaRectFx(x, y, float(alpha));
}

// ---- the sequence ----

namespace {

struct LogoSpec {
	char const* subfolder;
	char const* name;
};
LogoSpec const kLogos[] = {
	{"", "orvanelogo"},
	{"distributorlogo/", "distributor_logo"},
};
constexpr double kFadeIn = 0.5;
constexpr double kShow = 3.0;
constexpr double kFadeOut = 0.5;

} // namespace

LogoScreens::LogoScreens()
{
	str const graphics = OvGUI::Pathnames::instance()->getGraphics();
	for (LogoSpec const& spec : kLogos) {
		auto logo = std::make_unique<LogoScreen>();
		logo->setChunkedImage(graphics + str(spec.subfolder), spec.name);
		logo->setFadeInTime(kFadeIn);
		logo->setShowTime(kShow);
		logo->setFadeOutTime(kFadeOut);
		logos.push_back(std::move(logo));
	}
	setName("logoscreens");
	setAlwaysActive(false);
	setMouseMoveToTop(false);
	setUseVirtCoordDim(false, false);
	setPixSize(800, 600);
	setAlign(kAlignCentre, kAlignMiddle);
	setSpriteLeft(-400);
	setSpriteRight(400);
	setSpriteTop(-300);
	setSpriteBottom(300);
}

LogoScreens::~LogoScreens()
{
	logos.clear();
}

void LogoScreens::transitionFinished(bool)
{
}

void LogoScreens::updateSelf()
{
	// The flag is not cleared here, so the transition check is what keeps the hand-over from being
	// started again on each frame while it runs.
	if (mouseReleased && !getTransition())
		transitionToNextWindow();
	if (current >= 0 && size_t(current) < logos.size()) {
		LogoScreen* logo = logos[size_t(current)].get();
		logo->update();
		if (logo->isDone()) {
			// The finished logo is released before the next one loads. The last logo is not
			// stopped here: it stays at alpha 0 until messageBecomeInvisible releases it, and as
			// isDone stays true the transition check is needed here too.
			if (size_t(current) + 1 < logos.size()) {
				logo->stop();
				++current;
				logos[size_t(current)]->start();
			} else if (!getTransition()) {
				transitionToNextWindow();
			}
		}
	}
	OvGUI::Window::updateSelf();
}

void LogoScreens::draw()
{
	if (!isVisible())
		return;
	if (current >= 0 && size_t(current) < logos.size())
		logos[size_t(current)]->draw();
	OvGUI::Window::draw();
}

void LogoScreens::messageMouseReleased(int x, int y, int button)
{
	mouseReleased = true;
	OvGUI::Window::messageMouseReleased(x, y, button);
}

void LogoScreens::messageBecomeVisible()
{
	current = 0;
	if (!logos.empty())
		logos.front()->start();
}

void LogoScreens::messageBecomeInvisible()
{
	if (current >= 0 && size_t(current) < logos.size())
		logos[size_t(current)]->stop();
}

void LogoScreens::transitionToNextWindow()
{
	if (Profiles::instance()->getFirstTimePlayingGame())
		transitionToGameWindow();
	else
		transitionToMainMenu();
}

void LogoScreens::transitionToMainMenu()
{
	transitionTo("mainmenu");
}

void LogoScreens::transitionToGameWindow()
{
	transitionTo("gamewindow");
}

void LogoScreens::transitionTo(str windowName)
{
	OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
	OvGUI::Window* target = manager ? manager->getChild(windowName) : nullptr;
	// The two transitions are chained: this window's own one runs first and carries the arriving
	// one and its target along. If the target is not found the chain is still set, with a null
	// window, and only the activation below is skipped.
	OvGUI::Transition* hide = screens::makeTransition(2, 0, 0, 0);
	OvGUI::Transition* arrive = screens::makeTransition(6, 0, 0, 0.5);
	hide->setNextTransition(arrive);
	hide->setNextWindow(target);
	setTransition(hide);
	setAlwaysActive(false);
	// As every screen change does: the arriving screen takes the keys at once.
	if (target)
		target->setAlwaysActive(true);
}
