#include "toolkit/core/input.h"

#include "base/event.h"
#include "app/platform.h"
#include "toolkit/core/ovevent.h"

namespace OvGUI {

namespace {

// The code of a table entry without a framework key.
constexpr int kNoCode = -1;

} // namespace

std::unique_ptr<Input> Input::sInstance;

Input* Input::instance()
{
	if (!sInstance)
		sInstance.reset(new Input());
	return sInstance.get();
}

void Input::deleteInstance()
{
	sInstance.reset();
}

Input::Input()
{
	setupKeyMapping();
}

// Toolkit key numbers against framework key codes (letters arrive upper-case).
void Input::setupKeyMapping()
{
	// The codes of the Shift and Control slots; the framework sends 16 only as the release of
	// a function key (TEvent::kFunctionKey) and never sends 17.
	constexpr int kShiftCode = 16;
	constexpr int kControlCode = 17;
	constexpr int kReservedCode = 65535;

	for (int& code : keyMap)
		code = kNoCode;
	keyMap[Key::kLeft] = TEvent::kLeft;
	keyMap[Key::kUp] = TEvent::kUp;
	keyMap[Key::kDown] = TEvent::kDown;
	keyMap[Key::kRight] = TEvent::kRight;
	keyMap[Key::kSpace] = ' ';
	keyMap[Key::kShift] = kShiftCode;
	keyMap[Key::kShiftRight] = kShiftCode;
	keyMap[Key::kEnter] = TEvent::kEnter;
	keyMap[Key::kControl] = kControlCode;
	keyMap[Key::kControlRight] = kControlCode;
	// The framework sends the codes of F1 to F4 only (on key down).
	for (int key = Key::kF1; key <= Key::kF12; ++key)
		keyMap[key] = TEvent::kF1 + (key - Key::kF1);
	keyMap[Key::kBackspace] = TEvent::kBackspace;
	keyMap[Key::kTab] = TEvent::kTab;
	keyMap[Key::kEscape] = TEvent::kEscape;
	for (int key = Key::kA; key <= Key::kZ; ++key)
		keyMap[key] = 'A' + (key - Key::kA);
	for (int key = Key::kDigit0; key <= Key::kDigit9; ++key)
		keyMap[key] = '0' + (key - Key::kDigit0);
	keyMap[Key::kReserved] = kReservedCode;
	keyMap[Key::kGrave] = '`';
}

int Input::keyFromSDK(int code) const
{
	if (code == kNoCode)
		return Key::kNone;
	for (int key = 0; key < kNumKeys; ++key)
		if (keyMap[key] == code)
			return key;
	return Key::kNone;
}

bool Input::isDown(int key) const
{
	return key >= 0 && key < kNumKeys && keyDown[key];
}

void Input::messageKeyDown(int code)
{
	int key = keyFromSDK(code);
	if (key >= 0)
		keyDown[key] = true;
}

void Input::messageKeyUp(int code)
{
	int key = keyFromSDK(code);
	if (key >= 0)
		keyDown[key] = false;
}

void Input::queueMouse(int type, int x, int y)
{
	// At most the two latest changes wait: a third one in a row drops the older pair.
	if (pendingMouse.size() > 1)
		pendingMouse.clear();
	pendingMouse.emplace_back(type, x, y);
}

void Input::messageLeftMouseDown(int x, int y)
{
	queueMouse(MouseMessage::kPress, x, y);
}

void Input::messageLeftMouseUp(int x, int y)
{
	queueMouse(MouseMessage::kRelease, x, y);
}

void Input::messageMouseMove(int x, int y)
{
	mouseX = x;
	mouseY = y;
}

void Input::messageAllUp()
{
	for (bool& down : keyDown)
		down = false;
	leftDown = false;
}

void Input::update()
{
	if (pendingMouse.empty())
		return;
	MouseMessage m = pendingMouse.front();
	pendingMouse.pop_front();
	leftDown = m.type == MouseMessage::kPress;
	mouseX = m.x;
	mouseY = m.y;
}

bool Input::isPrintableChar(char c)
{
	return c >= 32 && c <= 126 && c != '\\';
}

void Input::hideSystemPointer()
{
	if (TPlatform* platform = TPlatform::GetInstance())
		platform->ShowCursor(false);
}

} // namespace OvGUI
