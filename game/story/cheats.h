#pragma once

#include "base/str.h"

#include <memory>

namespace OvGUI {
class OvEvent;
}

// The keys that work the developer's debug overlays (DebugOverlays). The game's global
// event hook hands every toolkit event to messageCallback, which keeps the last eight
// characters typed: typing the access code anywhere in the game switches the cheat keys on,
// and typing it again switches them off. While they are on, W held with a digit toggles one
// debug overlay and the backquote key opens or closes the toolkit's console.
//
// The access code is the setting kCheatAccessCode (default kDefaultAccessCode; an empty
// value disables the cheat keys). It is read when it is needed and never logged. Cheats
// start off at every start of the program and are never saved; the switches keep their
// values when the cheat keys go off.
//
// Main thread only.
class Cheats {
public:
	static constexpr char kDefaultAccessCode[] = "pyrnelk";
	// Characters the typed buffer keeps: a longer access code can never be typed.
	static constexpr int kTypedLength = 8;
	// Only these enter the buffer (digits, upper-case letters, some punctuation, lower-case
	// letters); others, such as the blank, neither enter it nor break a code being typed.
	static constexpr uint32_t kFirstTypedChar = '0';
	static constexpr uint32_t kLastTypedChar = 'z';
	// Overlay modes of the 800 x 600 frame: 0 none, 1 translucent, 2 opaque.
	static constexpr int kOverlayModes = 3;

	static Cheats* instance();
	static void deleteInstance();

	// Every toolkit event: W with a digit and the console key while the cheat keys are on,
	// and the typed characters that may spell the access code.
	void messageCallback(OvGUI::OvEvent& e);

private:
	Cheats();
	// W held with the key: toggles the key's switch; other keys do nothing.
	void toggleSwitch(int key);
	void typeCharacter(char c);

	static std::unique_ptr<Cheats> sInstance;

	str typed;
	str const blank;
	bool cheatsOn = false;
};
