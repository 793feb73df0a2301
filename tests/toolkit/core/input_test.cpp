/*
 * Checks how raw framework events become the toolkit's key numbers, button state and OvEvent
 * fields. One half feeds the Input singleton through its message calls and reads the state back.
 * Keys change at once, while button changes wait in a queue that update() takes from, so those
 * tests must call update() before they look. The other half builds OvEvents straight from TEvents
 * and compares their type, key, character and modifiers. The tables also pin the numbers behind
 * the names, so renumbering a key or type fails here.
 */
#include "app/platform.h"
#include "base/event.h"
#include "toolkit/core/input.h"
#include "toolkit/core/ovevent.h"

#include <gtest/gtest.h>

using OvGUI::Input;
using OvGUI::OvEvent;
namespace Key = OvGUI::Key;

namespace {

class InputTest : public ::testing::Test {
protected:
	// Input is a singleton, so keys held and button changes pending at the end of one test would
	// otherwise show up in the next.
	void TearDown() override { Input::deleteInstance(); }
	Input* in() { return Input::instance(); }
};

// The key numbers are fixed: each row pins a named key's number as well as its code.
TEST_F(InputTest, KeyMapTable)
{
	struct Case {
		int code;
		int key;
		int number;
	};
	Case const cases[] = {
		{TEvent::kLeft, Key::kLeft, 0}, {TEvent::kUp, Key::kUp, 1},
		{TEvent::kDown, Key::kDown, 2}, {TEvent::kRight, Key::kRight, 3},
		{' ', Key::kSpace, 4}, {16, Key::kShift, 5}, {TEvent::kEnter, Key::kEnter, 7},
		{17, Key::kControl, 8}, {TEvent::kF1, Key::kF1, 10}, {TEvent::kF4, Key::kF4, 13},
		{123, Key::kF12, 21}, {TEvent::kBackspace, Key::kBackspace, 22},
		{TEvent::kTab, Key::kTab, 23}, {TEvent::kEscape, Key::kEscape, 24}, {'A', Key::kA, 25},
		{'B', Key::kB, 26}, {'I', Key::kI, 33}, {'M', Key::kM, 37}, {'N', Key::kN, 38},
		{'P', Key::kP, 40}, {'S', Key::kS, 43}, {'W', Key::kW, 47}, {'Z', Key::kZ, 50},
		{'0', Key::kDigit0, 51}, {'1', Key::kDigit1, 52}, {'9', Key::kDigit9, 60},
		{65535, Key::kReserved, 95}, {'`', Key::kGrave, 101},
		// Codes without a key: lower case, past F12, the table's own "no code", Paste.
		{'a', Key::kNone, -1}, {124, Key::kNone, -1}, {-1, Key::kNone, -1},
		{TEvent::kPaste, Key::kNone, -1},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.code);
		EXPECT_EQ(c.key, c.number);
		EXPECT_EQ(in()->keyFromSDK(c.code), c.key);
	}
}

TEST_F(InputTest, DuplicateCodesOnlyEverPressTheLowerKey)
{
	// 16 and 17 are the codes of the Shift and Control slots.
	in()->messageKeyDown(16);
	// Each of these codes belongs to two keys, a plain and a right-hand one. The lookup gives a
	// code one key only, so the right-hand keys stay up.
	in()->messageKeyDown(17);
	EXPECT_TRUE(in()->isDown(Key::kShift));
	EXPECT_FALSE(in()->isDown(Key::kShiftRight));
	EXPECT_TRUE(in()->isDown(Key::kControl));
	EXPECT_FALSE(in()->isDown(Key::kControlRight));
	in()->messageKeyUp(16);
	EXPECT_FALSE(in()->isDown(Key::kShift));
	// An unmapped key-up changes nothing.
	in()->messageKeyUp(200);
	EXPECT_TRUE(in()->isDown(Key::kControl));
}

TEST_F(InputTest, IsDownOutsideTheKeyRangeIsFalse)
{
	// The steps of 7 hit mapped codes, such as 49 ('1') and 77 ('M'), as well as thousands of
	// unmapped ones, so keys really are down when the out-of-range questions are asked.
	for (int code = 0; code < 70000; code += 7)
		in()->messageKeyDown(code);
	EXPECT_FALSE(in()->isDown(Key::kNone));
	EXPECT_FALSE(in()->isDown(Input::kNumKeys));
	EXPECT_FALSE(in()->isDown(1 << 30));
}

TEST_F(InputTest, OneButtonChangePerFrame)
{
	// Press and release between two frames: two frames, one edge each.
	in()->messageLeftMouseDown(10, 20);
	in()->messageLeftMouseUp(30, 40);
	// Each update() applies one pending change together with its own position: the first gives the
	// press at x 10, the second the release at y 40. The third finds nothing pending and leaves
	// the button up.
	in()->update();
	EXPECT_TRUE(in()->isLeftMouseButtonDown());
	EXPECT_EQ(in()->getMouseX(), 10);
	in()->update();
	EXPECT_FALSE(in()->isLeftMouseButtonDown());
	EXPECT_EQ(in()->getMouseY(), 40);
	in()->update();
	EXPECT_FALSE(in()->isLeftMouseButtonDown());
}

TEST_F(InputTest, ThirdPendingChangeDropsTheOlderPair)
{
	in()->messageLeftMouseDown(1, 1);
	in()->messageLeftMouseUp(2, 2);
	in()->messageLeftMouseDown(3, 3);
	// The press at 1 and the release at 2 go as a pair, so presses and releases still alternate
	// and only the press at 3 is left.
	EXPECT_EQ(in()->getPendingMouseCount(), 1u);
	in()->update();
	EXPECT_TRUE(in()->isLeftMouseButtonDown());
	EXPECT_EQ(in()->getMouseX(), 3);
	EXPECT_EQ(in()->getPendingMouseCount(), 0u);
}

TEST_F(InputTest, AllUpReleasesKeysAndButton)
{
	in()->messageKeyDown('W');
	in()->messageLeftMouseDown(0, 0);
	in()->update();
	in()->messageAllUp();
	// Both are released at once, with no update() between the call and the checks.
	EXPECT_FALSE(in()->isDown(Key::kW));
	EXPECT_FALSE(in()->isLeftMouseButtonDown());
}

TEST_F(InputTest, PrintableChars)
{
	EXPECT_TRUE(Input::isPrintableChar(' '));
	EXPECT_TRUE(Input::isPrintableChar('~'));
	EXPECT_TRUE(Input::isPrintableChar('a'));
	// The backslash lies inside the printable ASCII range but is refused all the same.
	EXPECT_FALSE(Input::isPrintableChar('\\'));
	EXPECT_FALSE(Input::isPrintableChar(31));
	EXPECT_FALSE(Input::isPrintableChar(127));
	// Where char is signed this value is -56, where it is unsigned 200; neither may count as
	// printable.
	EXPECT_FALSE(Input::isPrintableChar(char(200)));
}

// The toolkit's type numbers are fixed too: each row pins the named type's number.
TEST_F(InputTest, EventTypes)
{
	struct Case {
		int type;
		int data;
		int want;
		int number;
	};
	Case const cases[] = {
		{TEvent::kChar, 'a', OvEvent::kCharTyped, 4},
		{TEvent::kUnicodeChar, 0x142, OvEvent::kCharTyped, 4},
		{TEvent::kKeyDown, 'A', OvEvent::kKeyPressed, 5},
		{TEvent::kKeyUp, 'A', OvEvent::kKeyReleased, 6},
		{TEvent::kMouseExtended, TPlatform::kVerticalWheelPositive, OvEvent::kWheelUp, 8},
		{TEvent::kMouseExtended, TPlatform::kVerticalWheelNegative, OvEvent::kWheelDown, 9},
		{TEvent::kMouseExtended, TPlatform::kHorizontalWheelPositive, OvEvent::kWheelLeft, 10},
		{TEvent::kMouseExtended, TPlatform::kHorizontalWheelNegative, OvEvent::kWheelRight, 11},
		{TEvent::kMouseExtended, TPlatform::kSecondaryButtonUp, OvEvent::kNone, -1},
		{TEvent::kMouseExtended, TPlatform::kTertiaryButtonDown, OvEvent::kNone, -1},
		{TEvent::kUnused, 0, OvEvent::kUnused, 0},
		{TEvent::kMouseMove, 0, OvEvent::kMouseMoved, 1},
		{TEvent::kMouseUp, 0, OvEvent::kMouseReleased, 2},
		{TEvent::kMouseDown, 0, OvEvent::kMousePressed, 3},
		{TEvent::kIdle, 0, OvEvent::kNone, -1}, {TEvent::kQuit, 0, OvEvent::kNone, -1},
		{TEvent::kActivate, 1, OvEvent::kNone, -1},
		// Outside the framework's types.
		{-5, 0, OvEvent::kNone, -1}, {99, 0, OvEvent::kNone, -1},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << "type " << c.type << " data " << c.data);
		EXPECT_EQ(c.want, c.number);
		// The TEvent fields are type, data, x, y and modifiers, in that order.
		OvEvent e(TEvent{c.type, c.data, 0, 0, 0});
		EXPECT_EQ(e.type, c.want);
	}
}

TEST_F(InputTest, EventFieldsAndControlLetters)
{
	OvEvent plain(TEvent{TEvent::kKeyDown, 'N', 5, 6,
		TEvent::kShiftModifier | TEvent::kOptionModifier});
	EXPECT_EQ(plain.key, Key::kN);
	EXPECT_EQ(plain.x, 5);
	EXPECT_EQ(plain.y, 6);
	EXPECT_EQ(plain.character, 'N');
	EXPECT_TRUE(plain.shift);
	EXPECT_FALSE(plain.control);
	EXPECT_TRUE(plain.option);

	// "a" with control arrives as 1 and is looked up as "A".
	OvEvent ctrlA(TEvent{TEvent::kChar, 1, 0, 0, TEvent::kControlModifier});
	EXPECT_TRUE(ctrlA.control);
	// ASCII control characters lie 64 below their capital letters, so 1 leads to 65, which is 'A'.
	// The character field keeps the raw 1.
	EXPECT_EQ(ctrlA.key, Key::kA);
	EXPECT_EQ(ctrlA.character, 1);

	// Typed characters carry their code point: byte characters are Latin-1, Unicode ones
	// outside Latin-1 read as '?' to byte-wise readers.
	struct Typed {
		int type;
		int data;
		uint32_t codePoint;
		char character;
	} const typed[] = {
		{TEvent::kChar, 'z', 'z', 'z'},
		{TEvent::kChar, int(char(0xE9)), 0xE9, char(0xE9)},
		{TEvent::kUnicodeChar, 'z', 'z', 'z'},
		{TEvent::kUnicodeChar, 0xE9, 0xE9, char(0xE9)},
		{TEvent::kUnicodeChar, 0x142, 0x142, '?'},
		{TEvent::kUnicodeChar, 0x1F600, 0x1F600, '?'},
		{TEvent::kUnicodeChar, -5, 0xFFFD, '?'},
	};
	for (Typed const& t : typed) {
		OvEvent e(TEvent{t.type, t.data, 0, 0, 0});
		EXPECT_EQ(e.type, OvEvent::kCharTyped) << t.data;
		// Where char is signed, char(0xE9) arrives as -23 and must still give 0xE9. The -5 sent as
		// a Unicode character is no code point and becomes the replacement character U+FFFD.
		EXPECT_EQ(e.codePoint, t.codePoint) << t.data;
		EXPECT_EQ(e.character, t.character) << t.data;
	}

	// Key-downs carry the code of the capital letter, so a lower-case 'a' finds no key.
	OvEvent unmapped(TEvent{TEvent::kKeyDown, 'a', 0, 0, 0});
	EXPECT_EQ(unmapped.key, Key::kNone);
	// Data at the top of the range with control held finds no key (and does not overflow).
	OvEvent huge(TEvent{TEvent::kKeyDown, INT32_MAX, 0, 0, TEvent::kControlModifier});
	EXPECT_EQ(huge.key, Key::kNone);
}

} // namespace
