/*
 * Builds the toolkit's window tree and shared widgets on top of the framework, then runs the
 * program's event loop until the quit event. Key and character events become toolkit events that
 * go straight to the console or the tree. Left-button and pointer events only change the input
 * state, and update() later compares that state with the previous frame's to produce the mouse
 * messages. Frames are not driven from the loop itself: update() and draw() are reached through
 * the window manager that each event is passed on to. Construction comes first, then loading steps
 * through drawLoadBar(), then run().
 */
#include "toolkit/core/manager.h"

#include "base/activity.h"
#include "base/event.h"
#include "app/platform.h"
#include "render/renderer.h"
#include "window/windowmanager.h"
#include "base/debug.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/widgets/consoleprompt.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/framebench.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/eggtimers.h"
#include "toolkit/core/gamehooks.h"
#include "toolkit/core/input.h"
#include "toolkit/widgets/label.h"
#include "toolkit/pictures/mousecursor.h"
#include "toolkit/core/ovevent.h"
#include "toolkit/core/ovgame.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/core/shapes.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/widgets/textbox.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/timer.h"
#include "toolkit/widgets/tooltip.h"
#include "toolkit/core/transition.h"
#include "toolkit/core/updategametask.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

namespace OvGUI {

std::unique_ptr<Manager> Manager::sInstance;

bool Manager::finishedLoading = false;
int Manager::loadedChunks = 0;

// The background and overlay colours both start out black.
double Manager::defaultBackR = 0.0;
double Manager::defaultBackG = 0.0;
double Manager::defaultBackB = 0.0;
double Manager::defaultOverlayR = 0.0;
double Manager::defaultOverlayG = 0.0;
double Manager::defaultOverlayB = 0.0;
float Manager::textColourR = 0.25f;
float Manager::textColourG = 0.19f;
float Manager::textColourB = 0.05f;
float Manager::textColourA = 1.0f;
float Manager::textShadowColourR = 0.90f;
float Manager::textShadowColourG = 0.81f;
float Manager::textShadowColourB = 0.62f;
float Manager::textShadowColourA = 1.0f;
float Manager::titleColourR = 0.59f;
float Manager::titleColourG = 0.46f;
float Manager::titleColourB = 0.20f;
float Manager::titleColourA = 1.0f;

namespace {

// A quit event taken by drawLoadBar's pump; run() then ends at once, so closing the window
// while the game loads is not lost.
bool gQuitDuringLoading = false;

// The loop and update() both ask this, so recorded events and recorded update markers cover the
// same stretch of play.
bool recording()
{
	return SaveReplay::instance()->isSaving() && Manager::logoScreensHidden();
}

} // namespace

// ---- singleton ----

Manager* Manager::instance()
{
	if (!sInstance) {
		GameHooks& hooks = gameHooks();
		// The constructor may already reach code that asks for the instance, so it stores
		// itself there first.
		new Manager(hooks.screenWidth(), hooks.screenHeight(), hooks.colourDepth(),
			hooks.windowed(), hooks.windowTitle());
	}
	return sInstance.get();
}

void Manager::deleteInstance()
{
	// reset() clears the stored pointer before it deletes the manager, so the destructor already
	// finds sInstance null. The release there matters for a manager that is deleted directly.
	sInstance.reset();
}

int Manager::screenWidth()
{
	return sInstance ? sInstance->width : gameHooks().screenWidth();
}

int Manager::screenHeight()
{
	return sInstance ? sInstance->height : gameHooks().screenHeight();
}

bool Manager::logoScreensHidden()
{
	if (!sInstance)
		return true;
	// This pointer stays null until run() looks the window up, so the logo screens count as hidden
	// during loading.
	Window* logos = sInstance->logoScreens;
	return !logos || !logos->isVisible();
}

void Manager::setGlobalBlendModeShared(int mode)
{
	if (sInstance) {
		sInstance->setGlobalBlendMode(mode);
		return;
	}
	if (mode == 0)
		TRenderer::GetInstance()->SetBlendMode(TRenderer::kBlendNormal);
	else if (mode == 1)
		TRenderer::GetInstance()->SetBlendMode(TRenderer::kBlendAdditive);
}

// ---- construction ----

Manager::Manager(int width, int height, int depth, bool windowed, str title)
	: width(width), height(height), depth(depth), windowed(windowed), title(title)
{
	// Only the first manager becomes the instance; one built while another exists does not replace
	// it.
	if (!sInstance)
		sInstance.reset(this);

	TPlatform* platform = TPlatform::GetInstance();
	if (platform) {
		platform->SetWindowTitle(title);
		// Negative sizes are raised to 0 first, because -1 converted to unsigned would ask for
		// 4294967295 pixels.
		platform->SetDisplay(unsigned(width > 0 ? width : 0), unsigned(height > 0 ? height : 0),
			!windowed);
	} else {
		WriteDbgWarning("Manager: no platform; the window is not opened");
	}

	TWindowManager* wm = TWindowManager::GetInstance();
	if (wm) {
		wm->AddWindowType("GameWindow", OvGame::ClassId());
		hostWindow = new OvGame();
		wm->PushModal(hostWindow);
		// At the bottom of the stack there is no parent to take the size from.
		if (hostWindow->GetWindowWidth() == 0 || hostWindow->GetWindowHeight() == 0)
			hostWindow->SetWindowSize(uint32_t(width > 0 ? width : 0),
				uint32_t(height > 0 ? height : 0));
		updateTask = new TUpdateGameTask(hostWindow);
		if (TModalWindow* top = wm->GetTopModalWindow())
			top->AdoptTask(updateTask);
		else
			hostWindow->AdoptTask(updateTask);
	} else {
		WriteDbgWarning("Manager: no window manager; frames will not run");
	}

	frameBench = FrameBench::fromEnvironment();
	Input::instance()->hideSystemPointer();
	// This pumps events before root and the widgets exist. That works only because no frame is
	// updated until run() sets finishedLoading.
	drawLoadBar();

	root = std::make_unique<Window>();
	// The root has no parent window, so it is given the screen as its parent area.
	root->setParentPixSize(width, height);
	root->setParentPixPos(0, 0);
	root->setVirtAlPos(0, 0);
	root->setVirtSize(1, 1);
	root->setSpriteLeft(0);
	root->setSpriteTop(0);
	root->setSpriteRight(width);
	root->setSpriteBottom(height);

	Input* input = Input::instance();
	// Current and previous values start out equal, so the first update compares against the real
	// state and not against zeros. A button already held here does not count as a new press.
	mouseX = lastMouseX = input->getMouseX();
	mouseY = lastMouseY = input->getMouseY();
	leftDown = lastLeftDown = input->isLeftMouseButtonDown();

	tooltip = gameHooks().makeTooltip();
	// The hook gets a finished root and tooltip, but the console prompt, labels, buttons and
	// cursor are created below, so their getters still return null while it runs.
	gameHooks().managerStarting(root.get());
	consoleOpen = false;
	consolePrompt = std::make_unique<ConsolePrompt>();

	frameRateLabel = std::make_unique<Label>();
	frameRateLabel->setUseVirtCoordPos(false, false);
	frameRateLabel->setUseVirtCoordDim(false, false);
	frameRateLabel->setPixAlPos(10, 10);
	frameRateLabel->setColour(1, 0, 0, 1);
	frameRateLabel->setAlign(Window::kAlignRight, Window::kAlignBottom);
	frameRateLabel->setAlwaysOnTop(true);
	frameRateLabel->setText("");
	frameRateLabel->setVisible(false);
	// The root receives a plain pointer; the manager keeps ownership of this label, and likewise
	// of the text box and buttons added below.
	root->addWindow(frameRateLabel.get());

	debugTextBox = std::make_unique<TextBox>();
	debugTextBox->setUseVirtCoordPos(true, true);
	debugTextBox->setUseVirtCoordDim(true, true);
	debugTextBox->setAlign(Window::kAlignCentre, Window::kAlignBottom);
	debugTextBox->setVirtAlPosY(0.05);
	debugTextBox->setVirtSize(0.5, 0.2);
	debugTextBox->setPixAlPos(10, 10);
	debugTextBox->setAlwaysOnTop(true);
	debugTextBox->setVisible(false);
	root->addWindow(debugTextBox.get());

	StringTable* strings = StringTable::instance();
	okButton = std::make_unique<TextButton>();
	okButton->setPixSize(110, 30);
	okButton->setText(strings->getString("ok"));
	yesButton = std::make_unique<TextButton>();
	yesButton->setPixSize(160, 30);
	yesButton->setText(strings->getString("playtutorial"));
	noButton = std::make_unique<TextButton>();
	noButton->setPixSize(160, 30);
	noButton->setText(strings->getString("skiptutorial"));
	for (TextButton* b : {okButton.get(), yesButton.get(), noButton.get()}) {
		b->setAlwaysOnTop(true);
		b->setVisible(false);
		root->addWindow(b);
	}

	mouseCursor = std::make_unique<MouseCursor>();
}

Manager::~Manager()
{
	// From here on nothing may reach this manager through the instance: a transition that
	// hands on its chain while it is deleted deletes the chain instead.
	if (sInstance.get() == this)
		(void)sInstance.release();

	// The parts go in this order, before the shared singletons they may still use.
	root.reset();
	tooltip.reset();
	Timer::deleteInstance();
	// The root, tooltip and timer are already gone when this hook runs, while the console prompt,
	// the cursor and the resource singletons still exist.
	gameHooks().managerStopping();
	consolePrompt.reset();
	frameRateLabel.reset();
	debugTextBox.reset();
	okButton.reset();
	yesButton.reset();
	noButton.reset();
	mouseCursor.reset();
	// Transitions that were never attached are deleted here, while fonts and image maps still
	// exist. Left to the member destructors, they would go after those singletons.
	queuedTransitions.clear();

	Fonts::deleteInstance();
	ImageMaps::deleteInstance();
	AnimationDefs::deleteInstance();
	EggTimers::deleteInstance();
	StringTable::deleteInstance();
	Shapes::deleteInstance();
	Input::deleteInstance();
	Pathnames::deleteInstance();

	// The host window leaves the stack with its frame task, so that no frame can reach the
	// toolkit after it is gone.
	if (TWindowManager* wm = TWindowManager::GetInstance()) {
		// The pointer is only compared until it is found in the stack, so a host window popped
		// earlier is never dereferenced. The break matters too, since the pop may change the list
		// being walked.
		for (TModalWindow* w : wm->GetModalStack()) {
			if (w == hostWindow) {
				wm->PopModal(hostWindow->GetIdText());
				break;
			}
		}
	}
}

// ---- main loop ----

void Manager::run()
{
	finishedLoading = true;
	gameHooks().loadingFinished();
	// Looked up after the hook, so windows that it adds under these names are found as well.
	// Either pointer may be null.
	gameWindow = root->getChild("gamewindow");
	logoScreens = root->getChild("logoscreens");

	TPlatform* platform = TPlatform::GetInstance();
	if (!platform) {
		WriteDbgWarning("Manager::run: no platform");
		return;
	}
	if (gQuitDuringLoading) {
		gQuitDuringLoading = false;
		return;
	}

	if (frameBench)
		frameBench->started();
	// What the program was doing when a close went unanswered, unless a script runs.
	TActivity running("the main loop");
	TEvent e;
	for (;;) {
		// The benchmark's own events come first; the platform is asked only when there is no
		// benchmark or it has none to give.
		if (!frameBench || !frameBench->takeEvent(e))
			platform->GetEvent(&e);
		// Recorded before it is handled, because an update triggered by HandleEvent below adds its
		// own marker, which has to follow this event.
		if (recording())
			SaveReplay::instance()->addTEvent(e);
		if (!handleEvent(e))
			break;
		if (TWindowManager* wm = TWindowManager::GetInstance())
			wm->HandleEvent(&e);
	}
	// Asks isSaving() and not recording(), so the replay is written even if the logo screens are
	// showing at the end.
	if (SaveReplay::instance()->isSaving())
		SaveReplay::instance()->writeBinary();
}

bool Manager::handleEvent(TEvent& e)
{
	Input* input = Input::instance();
	switch (e.mType) {
	case TEvent::kQuit:
		return false;
	case TEvent::kCloseRequested:
		// The loop carries on after a close request; only the quit event ends it.
		if (TPlatform* platform = TPlatform::GetInstance())
			platform->Exit(0);
		break;
	case TEvent::kDisplaySwitched: {
		TPlatform* platform = TPlatform::GetInstance();
		gameHooks().setWindowed(!(platform && platform->IsFullscreen()));
		Window* options = root->getChild("optionswindow");
		if (options && options->isVisible())
			gameHooks().optionsWindowDisplaySwitched(options);
		break;
	}
	case TEvent::kActivate:
		// Other data values leave the state as it is. Keys are released on deactivation because
		// their key-up events may go to another program, which would leave them stuck down.
		if (e.mData == 1) {
			applicationActive = true;
		} else if (e.mData == 0) {
			applicationActive = false;
			input->messageAllUp();
		}
		break;
	// Pointer and left-button events stop at the input state here; windows hear of them from the
	// mouse checks in update().
	case TEvent::kMouseMove:
		input->messageMouseMove(e.mX, e.mY);
		break;
	case TEvent::kMouseDown:
		input->messageLeftMouseDown(e.mX, e.mY);
		break;
	case TEvent::kMouseUp: {
		input->messageLeftMouseUp(e.mX, e.mY);
		Window* logos = root->getChild("logoscreens");
		if (logos && logos->isVisible())
			gameHooks().logoScreensMouseReleased(logos);
		break;
	}
	case TEvent::kKeyDown: {
		// Input is told first, so handlers reached through the callback already see this key as
		// down.
		input->messageKeyDown(e.mData);
		OvEvent ev(e);
		managerCallbackFunc(ev);
		break;
	}
	case TEvent::kKeyUp: {
		input->messageKeyUp(e.mData);
		OvEvent ev(e);
		managerCallbackFunc(ev);
		break;
	}
	case TEvent::kMouseExtended:
	case TEvent::kChar:
	case TEvent::kUnicodeChar: {
		OvEvent ev(e);
		managerCallbackFunc(ev);
		break;
	}
	default:
		break;
	}
	return true;
}

void Manager::update()
{
	if (recording())
		SaveReplay::instance()->addUpdateEvent();
	Timer* timer = Timer::instance();
	timer->update();
	Input* input = Input::instance();
	input->update();

	if (updateTask) {
		// Once lowered, the rate returns to normal only when the game window is missing or hidden;
		// a visible game window with no request for the low rate leaves it unchanged.
		if (!gameWindow || !gameWindow->isVisible())
			updateTask->setNormalFrameRate();
		else if (timer->shouldSwitchToLowFrameRate())
			updateTask->setLowFrameRate();
	}
	// These per-frame defaults are set before the hooks and windows update, so whatever those ask
	// for lasts through the following draw.
	fillRequested = false;
	mouseCursor->setCursorType(0);
	mouseCursor->setOpacity(1.0f);
	EggTimers::instance()->update();

	// Taken off the queue before it is attached: attaching can queue the next one.
	while (!queuedTransitions.empty()) {
		auto [t, w] = std::move(queuedTransitions.front());
		queuedTransitions.pop_front();
		// The window takes ownership through release(); with a null window, t deletes the
		// transition at the end of this pass. A transition queued while attaching is picked up by
		// the same loop, in this update.
		if (w)
			w->setTransition(t.release());
	}

	tooltip->update();
	gameHooks().updateBeforeMouse();

	// Sampled once, after the hook, so that all five checks work from the same position and button
	// state.
	mouseX = input->getMouseX();
	mouseY = input->getMouseY();
	mouseCursor->setPos(mouseX, mouseY);
	mouseCursor->update();
	leftDown = input->isLeftMouseButtonDown();

	checkMousePressMessage();
	checkMouseReleaseMessage();
	checkMouseDragMoveMessages();
	checkMouseEnterMessage();
	checkMouseExitMessage();

	if (frameRateLabel->isVisible()) {
		bool normal = !updateTask || updateTask->isNormalFrameRate();
		frameRateLabel->setText(doubleToString(timer->getFrameRate()) +
			(normal ? " normal" : " low"));
	}
	// Visibility follows the text alone, so a setVisible() call from elsewhere lasts only until
	// the next update.
	debugTextBox->setVisible(debugTextBox->getText().length() != 0);

	gameHooks().updateBeforeWindows();
	root->update();
	// An open console diverts events from the tree but does not pause it: the root is updated
	// either way.
	if (consoleOpen)
		consolePrompt->update();
	gameHooks().updateAfterWindows();

	// Saved only after the checks have run, since they detect changes by comparing with the
	// previous update's values.
	lastMouseX = mouseX;
	lastMouseY = mouseY;
	lastLeftDown = leftDown;
	if (frameBench)
		frameBench->updated();
}

void Manager::checkMousePressMessage()
{
	// True only in the update where the button goes down, and only on screen; a press outside is
	// not reported later if the pointer is dragged in.
	if (leftDown && !lastLeftDown && inside(mouseX, mouseY))
		root->messageMousePressed(mouseX, mouseY, 1);
}

void Manager::checkMouseReleaseMessage()
{
	// A release is reported only if the tree holds a press. At width 800, x = 799 gives a normal
	// release and x = 800 a released-out message.
	if (!leftDown && lastLeftDown && root->isMouseDownIn()) {
		if (inside(mouseX, mouseY))
			root->messageMouseReleased(mouseX, mouseY, 1);
		else
			root->messageMouseReleasedOut(mouseX, mouseY, 1);
	}
}

void Manager::checkMouseDragMoveMessages()
{
	// Messages go out even when the pointer rests, with moved set to false. Drags continue outside
	// the screen, while plain moves need the pointer inside.
	bool moved = absoluteValue(mouseX - lastMouseX) >= 1 || absoluteValue(mouseY - lastMouseY) >= 1;
	if (leftDown && root->isMouseDownIn())
		root->messageMouseDrag(mouseX, mouseY, 1, moved);
	if (!leftDown && inside(mouseX, mouseY))
		root->messageMouseMove(mouseX, mouseY, 0, moved);
}

void Manager::checkMouseEnterMessage()
{
	// Going from x = -1 to x = 0 with y on screen sends an enter message; the reverse sends an
	// exit.
	if (inside(mouseX, mouseY) && !inside(lastMouseX, lastMouseY))
		root->messageMouseEnter(mouseX, mouseY, leftDown ? 1 : 0);
}

void Manager::checkMouseExitMessage()
{
	if (!inside(mouseX, mouseY) && inside(lastMouseX, lastMouseY))
		root->messageMouseExit(mouseX, mouseY, leftDown ? 1 : 0);
}

void Manager::draw()
{
	// The request survives until the next update, so repeated draws between two updates all fill
	// the screen.
	if (fillRequested)
		fill(fillR, fillG, fillB);
	root->draw();
	gameHooks().drawOverWindows();
	tooltip->draw();
	mouseCursor->draw();
	gameHooks().drawOverPointer(width, height);
	if (consoleOpen)
		consolePrompt->draw();
}

void Manager::messageCallback(OvEvent& e)
{
	if (consoleOpen)
		consolePrompt->messageCallback(e);
	else
		root->messageCallback(e);
}

void Manager::exit()
{
	// From here managerCallbackFunc drops toolkit events, although the loop still runs until the
	// quit event arrives.
	exiting = true;
	if (TPlatform* platform = TPlatform::GetInstance())
		platform->Exit(0);
}

void Manager::drawLoadBar()
{
	if (finishedLoading)
		return;
	// Counted before the platform check, so progress advances even when there is nothing to pump.
	++loadedChunks;
	double pumpTime = loadedChunks == 1 ? 0.2 : 0.02;
	TPlatform* platform = TPlatform::GetInstance();
	if (!platform)
		return;
	uint32_t t0 = TPlatform::Timer();
	double elapsed = 0.0;
	TEvent e;
	while (elapsed <= pumpTime) {
		platform->GetEvent(&e);
		if (e.mType == TEvent::kDisplaySwitched)
			gameHooks().setWindowed(!platform->IsFullscreen());
		// A close is answered at once: the game ends as soon as it has loaded (however long
		// that takes, the request is not left waiting).
		else if (e.mType == TEvent::kCloseRequested)
			platform->Exit(0);
		else if (e.mType == TEvent::kQuit)
			gQuitDuringLoading = true;
		if (TWindowManager* wm = TWindowManager::GetInstance())
			wm->HandleEvent(&e);
		uint32_t now = TPlatform::Timer();
		// Unsigned subtraction survives the timer wrapping round: from 4294967290 to 5 gives 11
		// ms, or 0.011 s.
		double dt = double(uint32_t(now - t0)) / 1000.0;
		// The lower bound makes the loop end even if the timer stands still: a 0.02 s pump then
		// takes about 2000 passes.
		boundDouble(dt, 0.00001, 1.0);
		elapsed += dt;
		t0 = now;
	}
}

// ---- tree shortcuts ----

void Manager::addWindow(Window* w)
{
	root->addWindow(w);
}

Window* Manager::getChild(str name)
{
	return root->getChild(name);
}

void Manager::moveChildToTopMes(Window* w)
{
	root->moveChildToTopMes(w);
}

void Manager::moveChildToTopMes(str name)
{
	root->moveChildToTopMes(name);
}

// ---- drawing ----

void Manager::setFillBack(double r, double g, double b)
{
	fillRequested = true;
	fillR = r;
	fillG = g;
	fillB = b;
}

void Manager::setFillBack()
{
	setFillBack(defaultBackR, defaultBackG, defaultBackB);
}

void Manager::fill(double r, double g, double b)
{
	// Draws at once, unlike setFillBack(), which only leaves a request for draw().
	Shapes::instance()->drawFillRect(0, 0, width, height, r, g, b, 1.0);
}

void Manager::setGlobalBlendMode(int mode)
{
	// The cache starts at 0 and knows only of changes made through the manager. If the renderer's
	// mode is changed directly, asking for the cached mode again sends nothing.
	if (mode == blendMode)
		return;
	blendMode = mode;
	if (mode == 0)
		TRenderer::GetInstance()->SetBlendMode(TRenderer::kBlendNormal);
	else if (mode == 1)
		TRenderer::GetInstance()->SetBlendMode(TRenderer::kBlendAdditive);
}

void Manager::toggleShowFramerate()
{
	frameRateLabel->setVisible(!frameRateLabel->isVisible());
}

void Manager::addTransition(Transition* t, Window* w)
{
	// The window is kept as a plain pointer, so it must still exist when the next update attaches
	// the transition.
	queuedTransitions.emplace_back(std::unique_ptr<Transition>(t), w);
}

// ---- the toolkit event entry ----

void managerCallbackFunc(OvEvent& e)
{
	// Uses the lookup that never creates, so a late event cannot bring a new manager into being.
	Manager* manager = Manager::getInstanceIfAny();
	if (!manager || manager->isExiting())
		return;
	// The toggle does not consume the key: the event still goes on to the console or the tree, and
	// then to the global hook.
	if (e.type == OvEvent::kKeyPressed && e.key == Key::kDigit1 && Input::instance()->isDown(Key::kW))
		manager->toggleShowFramerate();
	manager->messageCallback(e);
	gameHooks().globalEvent(e);
}

} // namespace OvGUI
