/*
 * Tracks the keys, the left mouse button and the pointer for the toolkit. Key messages take effect
 * at once, after keyFromSDK has turned the framework code into a toolkit key number. Button
 * changes wait in a queue from which update takes one per call, so a press and release arriving
 * together still show as two states.
 */
#include "toolkit/input.h"

#include "base/event.h"
#include "app/platform.h"

namespace OvGUI {

std::unique_ptr<Input> Input::sInstance;

Input* Input::instance()
{
	if (!sInstance)
		sInstance.reset(new Input());
	return sInstance.get();
}

void Input::deleteInstance()
{
	// Pointers from earlier instance() calls dangle after this; the next call builds a new object.
	sInstance.reset();
}

Input::Input()
{
	setupKeyMapping();
}

// Toolkit key numbers against framework key codes (letters arrive upper-case).
void Input::setupKeyMapping()
{
	// Marks unmapped keys; keyFromSDK rejects -1 up front so that it cannot match them.
	for (int& code : keyMap)
		code = -1;
	keyMap[0] = TEvent::kLeft;
	keyMap[1] = TEvent::kUp;
	keyMap[2] = TEvent::kDown;
	keyMap[3] = TEvent::kRight;
	keyMap[4] = 32;
	keyMap[5] = 16;
	keyMap[6] = 16;
	keyMap[7] = TEvent::kEnter;
	keyMap[8] = 17;
	keyMap[9] = 17;
	for (int i = 0; i < 12; ++i)
		keyMap[10 + i] = 112 + i;
	keyMap[22] = TEvent::kBackspace;
	keyMap[23] = TEvent::kTab;
	keyMap[24] = TEvent::kEscape;
	// Letters fill keys 25 to 50, so 'C' is key 27.
	for (int i = 0; i < 26; ++i)
		keyMap[25 + i] = 'A' + i;
	for (int i = 0; i < 10; ++i)
		keyMap[51 + i] = '0' + i;
	keyMap[95] = 65535;
	keyMap[101] = '`';
}

int Input::keyFromSDK(int code) const
{
	if (code == -1)
		return -1;
	// The lowest key number wins where two keys share a code: 17 gives 8, not 9.
	for (int key = 0; key < kNumKeys; ++key)
		if (keyMap[key] == code)
			return key;
	return -1;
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
	queueMouse(0, x, y);
}

void Input::messageLeftMouseUp(int x, int y)
{
	queueMouse(1, x, y);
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
	leftDown = m.type == 0;
	// The pointer returns to where the button changed, even if a later move was already recorded.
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
