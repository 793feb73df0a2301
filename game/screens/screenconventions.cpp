/*
 * Helpers through which screens and dialogs find each other, hand over input and animate the
 * change, plus the two-flag wait of DeferredAction. Activation switches at once in these helpers,
 * while the transitions play on afterwards.
 */
#include "game/screens/screenconventions.h"

#include "game/screens/loadingdisplay.h"
#include "game/levels/options.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/shapes.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/transition.h"

namespace screens {

OvGUI::Window* findScreen(char const* name)
{
	// Asks only for an existing manager, so a search before start-up returns null.
	OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
	return manager ? manager->getChild(name) : nullptr;
}

OvGUI::Transition* makeTransition(int type, int type2, double angle, double seconds)
{
	auto* t = new OvGUI::Transition();
	t->setType(type);
	t->setType2(type2);
	t->setAngle(angle);
	t->setTotalTime(seconds);
	return t;
}

void changeScreen(OvGUI::Window* from, OvGUI::Window* to)
{
	OvGUI::Transition* out = makeTransition(5, 0, 0, 0.3);
	// The second transition and the window it belongs to both hang on the first, so only the
	// outgoing screen is given a transition here.
	out->setNextTransition(makeTransition(6, 0, 0, 0.3));
	out->setNextWindow(to);
	from->setTransition(out);
	from->setAlwaysActive(false);
	to->setAlwaysActive(true);
}

void openDialog(OvGUI::Window* opener, OvGUI::Window* dialog)
{
	// The opener may be null, the dialog may not.
	if (opener)
		opener->setAlwaysActive(false);
	if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
		manager->moveChildToTopMes(dialog);
	dialog->setTransition(makeTransition(8, 9, 90, 0.3));
	dialog->setAlwaysActive(true);
}

void closeDialog(OvGUI::Window* dialog, OvGUI::Window* returnTo)
{
	dialog->setTransition(makeTransition(10, 7, 90, 0.3));
	dialog->setAlwaysActive(false);
	if (returnTo)
		returnTo->setAlwaysActive(true);
}

void dimScreen(double opacity, double alpha)
{
	Options* options = Options::instance();
	// A half-faded dialog at the default alpha dims by 0.75 * 0.5 = 0.375.
	OvGUI::Shapes::instance()->drawFillRect(0, 0, options->getWidth(), options->getHeight(),
		OvGUI::Manager::defaultOverlayR, OvGUI::Manager::defaultOverlayG,
		OvGUI::Manager::defaultOverlayB, alpha * opacity);
}

bool isKeyDown(OvGUI::OvEvent const& e, int key)
{
	return e.type == OvGUI::OvEvent::kKeyPressed && e.key == key;
}

bool generalActionAllowed()
{
	return TutorialManager::instance()->allowGeneralAction(false);
}

str text(str key, str p1, str p2, str p3, str p4, str p5)
{
	return OvGUI::StringTable::instance()->getString(key, p1, p2, p3, p4, p5);
}

bool DeferredAction::request()
{
	if (requested)
		return false;
	requested = true;
	// Clearing this makes due() wait for a draw that follows this request.
	drawn = false;
	return true;
}

void DeferredAction::draw()
{
	if (!requested)
		return;
	LoadingDisplay::instance()->drawLoadingMessage();
	drawn = true;
}

bool DeferredAction::due()
{
	// An update between request() and draw() gets false here, so the action cannot run before the
	// message has been drawn.
	if (!requested || !drawn)
		return false;
	// Both flags fall before the caller acts, so the action runs once and a new request is
	// accepted again.
	requested = drawn = false;
	return true;
}

} // namespace screens
