#pragma once

#include <cstdint>

struct TEvent;

namespace OvGUI {

// The toolkit's own event record, built from a framework event: a toolkit type, the pointer
// position, the typed character, a toolkit key number and the modifier flags.
//
// Types: 4 character typed (a byte character, or a Unicode character when the platform runs
// in Unicode mode), 5 key pressed, 6 key released, 8 to 11 wheel events (from the extended
// mouse event's data 6, 7, 4 and 5); 0 to 3 mirror framework types 2, 8, 7 and 5; -1 for
// everything else (also the right and middle buttons).
class OvEvent {
public:
	static constexpr int kCharTyped = 4;
	static constexpr int kKeyPressed = 5;
	static constexpr int kKeyReleased = 6;

	explicit OvEvent(TEvent const& e);

	// The toolkit type of a framework event (type and, for extended mouse events, data).
	static int toolkitType(int frameworkType, int data);

	int type = -1;
	int x = 0;
	int y = 0;
	char character = 0;
	// For a typed character: its code point. Byte characters are Latin-1; a Unicode character
	// outside Latin-1 has '?' as its character.
	uint32_t codePoint = 0;
	int key = -1;
	bool shift = false;
	bool control = false;
	bool option = false;
};

} // namespace OvGUI
