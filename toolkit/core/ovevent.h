#pragma once

#include <cstdint>

struct TEvent;

namespace OvGUI {

// Toolkit key numbers: the index of each key in Input's key table, as events carry them in
// OvEvent::key and Input::isDown takes them. The numbers are fixed; the framework key code
// of each is set in Input::setupKeyMapping.
namespace Key {

inline constexpr int kNone = -1; // a framework code without a toolkit key
inline constexpr int kLeft = 0;
inline constexpr int kUp = 1;
inline constexpr int kDown = 2;
inline constexpr int kRight = 3;
inline constexpr int kSpace = 4;
// The Shift and Control slots hold the codes 16 and 17, which the framework never sends on
// key down: it reports Shift and Control as modifier bits (OvEvent::shift, OvEvent::control),
// and 16 only as the release of a function key. The right-hand slots never go down either: a
// lookup finds the left-hand one first.
inline constexpr int kShift = 5;
inline constexpr int kShiftRight = 6;
inline constexpr int kEnter = 7;
inline constexpr int kControl = 8;
inline constexpr int kControlRight = 9;
inline constexpr int kF1 = 10;
inline constexpr int kF2 = 11;
inline constexpr int kF3 = 12;
inline constexpr int kF4 = 13;
inline constexpr int kF5 = 14;
inline constexpr int kF6 = 15;
inline constexpr int kF7 = 16;
inline constexpr int kF8 = 17;
inline constexpr int kF9 = 18;
inline constexpr int kF10 = 19;
inline constexpr int kF11 = 20;
inline constexpr int kF12 = 21;
inline constexpr int kBackspace = 22;
inline constexpr int kTab = 23;
inline constexpr int kEscape = 24;
inline constexpr int kA = 25;
inline constexpr int kB = 26;
inline constexpr int kC = 27;
inline constexpr int kD = 28;
inline constexpr int kE = 29;
inline constexpr int kF = 30;
inline constexpr int kG = 31;
inline constexpr int kH = 32;
inline constexpr int kI = 33;
inline constexpr int kJ = 34;
inline constexpr int kK = 35;
inline constexpr int kL = 36;
inline constexpr int kM = 37;
inline constexpr int kN = 38;
inline constexpr int kO = 39;
inline constexpr int kP = 40;
inline constexpr int kQ = 41;
inline constexpr int kR = 42;
inline constexpr int kS = 43;
inline constexpr int kT = 44;
inline constexpr int kU = 45;
inline constexpr int kV = 46;
inline constexpr int kW = 47;
inline constexpr int kX = 48;
inline constexpr int kY = 49;
inline constexpr int kZ = 50;
inline constexpr int kDigit0 = 51;
inline constexpr int kDigit1 = 52;
inline constexpr int kDigit2 = 53;
inline constexpr int kDigit3 = 54;
inline constexpr int kDigit4 = 55;
inline constexpr int kDigit5 = 56;
inline constexpr int kDigit6 = 57;
inline constexpr int kDigit7 = 58;
inline constexpr int kDigit8 = 59;
inline constexpr int kDigit9 = 60;
// Keys 61 to 94 and 96 to 100 have no framework code and never go down.
// Holds code 65535, which no key sends (only a typed U+FFFF carries it).
inline constexpr int kReserved = 95;
inline constexpr int kGrave = 101; // the console key

} // namespace Key

// The toolkit's own event record, built from a framework event: a toolkit type, the pointer
// position, the typed character, a toolkit key number (Key above) and the modifier flags.
//
// The main loop builds records only from framework key, character and extended mouse events,
// so windows see kCharTyped, kKeyPressed, kKeyReleased, the wheel types and kNone (also for
// the right and middle buttons).
class OvEvent {
public:
	static constexpr int kNone = -1;
	// The first four mirror framework types: kUnused the unused type 2, then pointer moved,
	// left button up and left button down.
	static constexpr int kUnused = 0;
	static constexpr int kMouseMoved = 1;
	static constexpr int kMouseReleased = 2;
	static constexpr int kMousePressed = 3;
	// A byte character, or a Unicode character when the platform runs in Unicode mode.
	static constexpr int kCharTyped = 4;
	static constexpr int kKeyPressed = 5;
	static constexpr int kKeyReleased = 6;
	// Wheel steps, from the extended mouse event's vertical positive and negative and
	// horizontal positive and negative data.
	static constexpr int kWheelUp = 8;
	static constexpr int kWheelDown = 9;
	static constexpr int kWheelLeft = 10;
	static constexpr int kWheelRight = 11;

	explicit OvEvent(TEvent const& e);

	// The toolkit type of a framework event (type and, for extended mouse events, data).
	static int toolkitType(int frameworkType, int data);

	int type = kNone;
	int x = 0;
	int y = 0;
	char character = 0;
	// For a typed character: its code point. Byte characters are Latin-1; a Unicode character
	// outside Latin-1 has '?' as its character.
	uint32_t codePoint = 0;
	int key = Key::kNone;
	bool shift = false;
	bool control = false;
	bool option = false;
};

} // namespace OvGUI
