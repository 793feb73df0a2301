#pragma once

#include <cstdint>

// One input record as the game pulls it with TPlatform::GetEvent. Five signed 32-bit fields:
// the type code, its data (key code, character, button or wheel code, activation state),
// the mouse position inside the window (0, 0 where the type carries none) and the modifier
// keys held when the record was built.
struct TEvent {
	// Type codes. 10, 15 and 17 belong to the window stack; 16 is free.
	static constexpr int32_t kIdle = 1;            // nothing else to report
	static constexpr int32_t kUnused = 2;          // never made; the window stack ignores it
	static constexpr int32_t kCloseRequested = 3;  // window close or system quit request
	static constexpr int32_t kQuit = 4;            // TPlatform::Exit was called
	static constexpr int32_t kMouseDown = 5;       // primary button down
	static constexpr int32_t kMouseExtended = 6;   // other button or wheel, data: ExtendedMouseEvents
	static constexpr int32_t kMouseUp = 7;         // primary button up
	static constexpr int32_t kMouseMove = 8;       // moved, dragging too
	static constexpr int32_t kMouseLeave = 9;      // left the window
	static constexpr int32_t kKeyDown = 11;        // data: key code (auto-repeat too)
	static constexpr int32_t kKeyUp = 12;          // data: key code
	static constexpr int32_t kChar = 13;           // data: one byte character
	static constexpr int32_t kUnicodeChar = 14;    // data: a code point
	static constexpr int32_t kActivate = 18;       // data: 1 activated, 0 deactivated
	static constexpr int32_t kDisplaySwitched = 19; // full screen toggled by the keyboard

	// Key codes of keys without a printable character.
	static constexpr int32_t kPaste = 0;
	static constexpr int32_t kHome = 1;
	static constexpr int32_t kEnd = 4;
	static constexpr int32_t kBackspace = 8;
	static constexpr int32_t kTab = 9;
	static constexpr int32_t kPageUp = 11;
	static constexpr int32_t kPageDown = 12;
	static constexpr int32_t kEnter = 13;
	static constexpr int32_t kEscape = 27;
	static constexpr int32_t kLeft = 28;
	static constexpr int32_t kRight = 29;
	static constexpr int32_t kUp = 30;
	static constexpr int32_t kDown = 31;
	static constexpr int32_t kDelete = 127;
	// F1 to F4 on key down; every function key gives kFunctionKey on key up, and the
	// other function keys give 0 on key down.
	static constexpr int32_t kF1 = 112;
	static constexpr int32_t kF2 = 113;
	static constexpr int32_t kF3 = 114;
	static constexpr int32_t kF4 = 115;
	static constexpr int32_t kFunctionKey = 16;

	// Modifier bits. The Command/Super key is never reported.
	static constexpr int32_t kShiftModifier = 1;
	static constexpr int32_t kControlModifier = 2;
	static constexpr int32_t kOptionModifier = 4;

	int32_t mType = kIdle;
	int32_t mData = 0;
	int32_t mX = 0;
	int32_t mY = 0;
	int32_t mModifiers = 0;

	bool operator==(TEvent const&) const = default;
};
