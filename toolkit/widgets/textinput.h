#pragma once

#include <cstdint>

#include "base/str.h"
#include "toolkit/core/window.h"

namespace OvGUI {

class Font;
class Listener;

// A one-line text entry field: a grey box with a white edge, black text and a blinking
// caret. Characters are inserted at the caret, backspace removes the one before it, the arrow
// keys move the caret and a click places it in front of the character whose middle lies right
// of the pointer. There is no selection.
//
// The text is UTF-8. A "character" is one code point: the caret, the character limit, the
// asterisks of a password box and backspace all count code points, so the text never holds a
// broken sequence (bytes that do not form a valid sequence in text given to setText count as
// one character each). Typed characters arrive as code points from the platform (Latin-1 in
// the byte-wise text mode); a character the field cannot hold is dropped whole.
//
// Filters (when one is on, only its test can accept): letters-or-numbers (ASCII letters,
// digits, space), account name (isValidQuillmoorNameChar), account password (everything
// from code 32 up but the Delete character 127). With no filter, Input::isPrintableChar decides (ASCII 32..126 except the
// backslash).
//
// A password box or a field with the account-password filter is secret: while it is active
// (it has the keyboard) it tells the framework's window manager, so that no key typed into
// it is recorded (SaveReplay); it takes that back when it becomes inactive, stops being
// secret or goes away.
//
// The height always follows the font (font pixel height + 2 x pad y).
class TextInput : public Window {
public:
	TextInput();
	~TextInput() override;

	// Stores s when it fits; otherwise the longest leading part that fits, returning false.
	// Neither the caret nor the listener is touched.
	bool setText(str s);
	str getText() const { return text; }
	void moveCursorToEnd();
	// Code points.
	int getCaret() const { return caret; }
	bool isCaretVisible() const { return caretVisible; }

	void setListener(Listener* l) { listener = l; }
	void setLettersOrNumbersOnly(bool on) { lettersOrNumbersOnly = on; }
	void setQuillmoorNameOnly(bool on) { quillmoorNameOnly = on; }
	void setQuillmoorPasswordOnly(bool on);
	void setPasswordBox(bool on);
	bool isSecret() const { return passwordBox || quillmoorPasswordOnly; }
	// Negative: as many as fit the box.
	void setCharacterLimit(int limit) { characterLimit = limit; }

	bool textFitsBox(str s);
	str cutOffOutsideText(str s);
	static str getAsteriskString(str s);
	static bool isValidQuillmoorNameChar(char ch);

	// Inserts one typed code point at the caret when the filters accept it and the result
	// fits; tells the listener. The character events of the window tree arrive here.
	void typeCodePoint(uint32_t codePoint);

	// ---- Window ----
	void updateSelf() override;
	void setUseVirtCoordDim(bool x, bool y) override;
	void draw() override;
	void messageMouseMove(int x, int y, int button, bool moved) override;
	void messageMouseDrag(int x, int y, int button, bool moved) override;
	void messageMousePressed(int x, int y, int button) override;
	void messageActivate() override;
	void messageDeactivate() override;
	void messageCallback(OvEvent& e) override;

	// ---- UTF-8 helpers (exposed for the tests) ----
	// Number of characters (code points; a stray byte counts as one).
	static int charCount(str const& s);
	// Byte offset of character index i (clamped to the ends).
	static int byteOffset(str const& s, int i);

private:
	Font* textFont();
	// The text as shown: asterisks in a password box.
	str displayed(str s) { return passwordBox ? getAsteriskString(s) : s; }
	bool accepts(uint32_t codePoint) const;
	void backspace();
	void requestCaretCursor();
	// Tells the window manager whether this field now holds the keyboard for secret input.
	void tellSecretFocus();

	str text;
	int caret = 0;
	bool caretVisible = false;
	double blinkTimer = 0.0;
	int padX = 3;
	int padY = 1;
	Listener* listener = nullptr; // not owned
	bool lettersOrNumbersOnly = false;
	bool quillmoorNameOnly = false;
	bool quillmoorPasswordOnly = false;
	bool passwordBox = false;
	int characterLimit = -1;
	bool hasKeyboard = false; // between messageActivate and messageDeactivate
};

} // namespace OvGUI
