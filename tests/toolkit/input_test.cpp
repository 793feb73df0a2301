/*
 * Checks the input singleton, which maps key codes to toolkit key numbers and tracks keys and the
 * left mouse button, and the conversion of a TEvent into an OvEvent. Key messages change the state
 * at once, while button messages wait in a queue from which update() takes one change per call.
 */
#include "base/event.h"
#include "toolkit/input.h"
#include "toolkit/ovevent.h"

#include <gtest/gtest.h>

using OvGUI::Input;
using OvGUI::OvEvent;

namespace {

class InputTest : public ::testing::Test {
protected:
	// Without this, held keys and pending button changes would leak from one test into the next.
	void TearDown() override { Input::deleteInstance(); }
	Input* in() { return Input::instance(); }
};

TEST_F(InputTest, KeyMapTable)
{
	struct Case {
		int code;
		int key;
	};
	// Letters and digits map in runs: 'A' is 25, so 'N' is 25 + 13 = 38 and 'Z' is 50, followed by
	// '0' to '9' as 51 to 60. Codes without a key give -1.
	Case const cases[] = {
		{TEvent::kLeft, 0}, {TEvent::kUp, 1}, {TEvent::kDown, 2}, {TEvent::kRight, 3},
		{32, 4}, {16, 5}, {TEvent::kEnter, 7}, {17, 8}, {112, 10}, {123, 21},
		{TEvent::kBackspace, 22}, {TEvent::kTab, 23}, {TEvent::kEscape, 24}, {'A', 25},
		{'N', 38}, {'W', 47}, {'Z', 50}, {'0', 51}, {'1', 52}, {'9', 60}, {65535, 95},
		{'`', 101}, {'a', -1}, {124, -1}, {-1, -1}, {0, -1},
	};
	for (Case const& c : cases)
		EXPECT_EQ(in()->keyFromSDK(c.code), c.key) << "code " << c.code;
}

TEST_F(InputTest, DuplicateCodesOnlyEverPressTheLowerKey)
{
	in()->messageKeyDown(16);
	in()->messageKeyDown(17);
	EXPECT_TRUE(in()->isDown(5));
	EXPECT_FALSE(in()->isDown(6));
	EXPECT_TRUE(in()->isDown(8));
	EXPECT_FALSE(in()->isDown(9));
	// The release has to find the same key as the press did, or key 5 would stay down.
	in()->messageKeyUp(16);
	EXPECT_FALSE(in()->isDown(5));
	// An unmapped key-up changes nothing.
	in()->messageKeyUp(200);
	EXPECT_TRUE(in()->isDown(8));
}

TEST_F(InputTest, IsDownOutsideTheKeyRangeIsFalse)
{
	// Sends 10000 codes, mapped and unmapped ones, so that a stray write or a range check that is
	// missing would show in the queries below.
	for (int code = 0; code < 70000; code += 7)
		in()->messageKeyDown(code);
	EXPECT_FALSE(in()->isDown(-1));
	EXPECT_FALSE(in()->isDown(Input::kNumKeys));
	EXPECT_FALSE(in()->isDown(1 << 30));
}

TEST_F(InputTest, OneButtonChangePerFrame)
{
	// Press and release between two frames: two frames, one edge each.
	in()->messageLeftMouseDown(10, 20);
	in()->messageLeftMouseUp(30, 40);
	// Both changes are already queued. This call takes the press with its position (10, 20), the
	// next the release at (30, 40), and the third finds the queue empty and leaves the button up.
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
	// Press, release, press: the first two cancel each other and are dropped, so only the press at
	// (3, 3) is left and the final state is still right.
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
	// No update() follows, so the button's release must not wait in the queue.
	in()->messageAllUp();
	EXPECT_FALSE(in()->isDown(47));
	EXPECT_FALSE(in()->isLeftMouseButtonDown());
}

TEST_F(InputTest, PrintableChars)
{
	// The ends 32 and 126 count and their neighbours 31 and 127 do not; the backslash is refused
	// although it lies between them. char(200) is negative where char is signed and has to fail
	// either way.
	EXPECT_TRUE(Input::isPrintableChar(' '));
	EXPECT_TRUE(Input::isPrintableChar('~'));
	EXPECT_TRUE(Input::isPrintableChar('a'));
	EXPECT_FALSE(Input::isPrintableChar('\\'));
	EXPECT_FALSE(Input::isPrintableChar(31));
	EXPECT_FALSE(Input::isPrintableChar(127));
	EXPECT_FALSE(Input::isPrintableChar(char(200)));
}

TEST_F(InputTest, EventTypes)
{
	struct Case {
		int type;
		int data;
		int want;
	};
	// For kMouseExtended the data decides the type: 4 to 7 give 10, 11, 8 and 9, while 0 and 3
	// give -1. Event types out of range give -1 as well.
	Case const cases[] = {
		{TEvent::kChar, 'a', 4}, {TEvent::kUnicodeChar, 0x142, 4}, {TEvent::kKeyDown, 'A', 5}, {TEvent::kKeyUp, 'A', 6},
		{TEvent::kMouseExtended, 6, 8}, {TEvent::kMouseExtended, 7, 9},
		{TEvent::kMouseExtended, 4, 10}, {TEvent::kMouseExtended, 5, 11},
		{TEvent::kMouseExtended, 0, -1}, {TEvent::kMouseExtended, 3, -1},
		{TEvent::kMouseMove, 0, 1}, {TEvent::kMouseUp, 0, 2}, {TEvent::kMouseDown, 0, 3},
		{TEvent::kIdle, 0, -1}, {TEvent::kQuit, 0, -1}, {TEvent::kActivate, 1, -1},
		{-5, 0, -1}, {99, 0, -1},
	};
	for (Case const& c : cases) {
		OvEvent e(TEvent{c.type, c.data, 0, 0, 0});
		EXPECT_EQ(e.type, c.want) << "type " << c.type << " data " << c.data;
	}
}

TEST_F(InputTest, EventFieldsAndControlLetters)
{
	OvEvent plain(TEvent{TEvent::kKeyDown, 'N', 5, 6,
		TEvent::kShiftModifier | TEvent::kOptionModifier});
	EXPECT_EQ(plain.key, 38);
	EXPECT_EQ(plain.x, 5);
	EXPECT_EQ(plain.y, 6);
	EXPECT_EQ(plain.character, 'N');
	EXPECT_TRUE(plain.shift);
	EXPECT_FALSE(plain.control);
	EXPECT_TRUE(plain.option);

	// "a" with control arrives as 1 and is looked up as "A".
	OvEvent ctrlA(TEvent{TEvent::kChar, 1, 0, 0, TEvent::kControlModifier});
	EXPECT_TRUE(ctrlA.control);
	// Control letters count from 1, so 1 + 64 = 65 is 'A', key 25. The character keeps the raw
	// value.
	EXPECT_EQ(ctrlA.key, 25);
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
	// Where char is signed, int(char(0xE9)) is -23, yet the code point must come out as 0xE9. In a
	// Unicode event -5 is no code point and becomes the replacement character 0xFFFD.
	for (Typed const& t : typed) {
		OvEvent e(TEvent{t.type, t.data, 0, 0, 0});
		EXPECT_EQ(e.type, 4) << t.data;
		EXPECT_EQ(e.codePoint, t.codePoint) << t.data;
		EXPECT_EQ(e.character, t.character) << t.data;
	}

	OvEvent unmapped(TEvent{TEvent::kKeyDown, 'a', 0, 0, 0});
	EXPECT_EQ(unmapped.key, -1);
	// Data at the top of the range with control held finds no key (and does not overflow).
	OvEvent huge(TEvent{TEvent::kKeyDown, INT32_MAX, 0, 0, TEvent::kControlModifier});
	EXPECT_EQ(huge.key, -1);
}

} // namespace
