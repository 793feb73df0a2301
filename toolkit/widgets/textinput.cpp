/*
 * Edits a single line of UTF-8 text with a caret counted in characters, not bytes; charCount and
 * byteOffset convert between the two. Typed code points pass accepts, are inserted into a
 * candidate string and kept only if textFitsBox agrees, and the listener hears of typing that
 * changed the text. The caret may lie past the end after setText, so the code that uses it clamps
 * it first. Changes of keyboard focus or of the password settings go to the window manager through
 * tellSecretFocus.
 */
#include "toolkit/widgets/textinput.h"

#include "base/event.h"
#include "window/windowmanager.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/input.h"
#include "toolkit/core/listener.h"
#include "toolkit/core/manager.h"
#include "toolkit/pictures/mousecursor.h"
#include "toolkit/core/ovevent.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"

#include <algorithm>
#include <string>

namespace OvGUI {

namespace {

constexpr int kCaretCursor = 2;
constexpr double kBlinkPeriod = 0.5;

// Length in bytes of the character that starts at s[i]: a whole valid UTF-8 sequence, or 1
// for a byte that does not start one.
int sequenceLength(char const* s, int i, int n)
{
	auto b = static_cast<unsigned char>(s[i]);
	int len = 1;
	uint32_t min = 0;
	// C0, C1 and F5 upwards never start a valid sequence. min is the smallest code point that
	// needs this length, used below to refuse overlong forms.
	if (b >= 0xC2 && b <= 0xDF) {
		len = 2;
		min = 0x80;
	} else if (b >= 0xE0 && b <= 0xEF) {
		len = 3;
		min = 0x800;
	} else if (b >= 0xF0 && b <= 0xF4) {
		len = 4;
		min = 0x10000;
	} else {
		return 1;
	}
	if (i + len > n)
		return 1;
	// The mask keeps the lead byte's payload: 5, 4 or 3 bits for lengths 2, 3 and 4. E2 82 AC
	// gives 2, then 0x82, then 0x20AC.
	uint32_t cp = b & (0x3F >> (len - 1));
	for (int k = 1; k < len; ++k) {
		auto c = static_cast<unsigned char>(s[i + k]);
		if ((c & 0xC0) != 0x80)
			return 1;
		cp = (cp << 6) | (c & 0x3F);
	}
	if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
		return 1;
	return len;
}

// The UTF-8 form of a code point; empty for surrogates and values beyond Unicode.
std::string encodeUtf8(uint32_t cp)
{
	std::string out;
	if (cp < 0x80) {
		out += char(cp);
	} else if (cp < 0x800) {
		// For example 0xE9 becomes C3 A9: the top bits give 3, the low six 0x29.
		out += char(0xC0 | (cp >> 6));
		out += char(0x80 | (cp & 0x3F));
	} else if (cp < 0x10000) {
		if (cp >= 0xD800 && cp <= 0xDFFF)
			return out;
		out += char(0xE0 | (cp >> 12));
		out += char(0x80 | ((cp >> 6) & 0x3F));
		out += char(0x80 | (cp & 0x3F));
	} else if (cp <= 0x10FFFF) {
		out += char(0xF0 | (cp >> 18));
		out += char(0x80 | ((cp >> 12) & 0x3F));
		out += char(0x80 | ((cp >> 6) & 0x3F));
		out += char(0x80 | (cp & 0x3F));
	}
	return out;
}

str slice(str const& s, int from, int to)
{
	// Takes byte offsets with from <= to; a negative length would wrap in the cast.
	return str(s.c_str() + from, uint32_t(to - from));
}

// The first count characters of s.
str leading(str const& s, int count)
{
	return slice(s, 0, TextInput::byteOffset(s, count));
}

} // namespace

TextInput::TextInput()
{
	setUseVirtCoordDim(false, false);
}

TextInput::~TextInput()
{
	// Cleared first, so the call reports false and the window manager is not left with a secret
	// focus on a destroyed input.
	hasKeyboard = false;
	tellSecretFocus();
}

void TextInput::tellSecretFocus()
{
	if (TWindowManager* wm = TWindowManager::GetInstance())
		wm->SetSecretInputFocus(this, hasKeyboard && isSecret());
}

void TextInput::setQuillmoorPasswordOnly(bool on)
{
	quillmoorPasswordOnly = on;
	tellSecretFocus();
}

void TextInput::setPasswordBox(bool on)
{
	passwordBox = on;
	tellSecretFocus();
}

int TextInput::charCount(str const& s)
{
	char const* p = s.c_str();
	int n = int(s.length());
	int count = 0;
	// A malformed byte counts as one character, so the loop advances on any input and ends.
	for (int i = 0; i < n; i += sequenceLength(p, i, n))
		++count;
	return count;
}

int TextInput::byteOffset(str const& s, int index)
{
	char const* p = s.c_str();
	int n = int(s.length());
	int i = 0;
	// An index past the end gives the length in bytes, and a negative one gives 0.
	for (int k = 0; k < index && i < n; ++k)
		i += sequenceLength(p, i, n);
	return i;
}

Font* TextInput::textFont()
{
	return getFont() ? getFont() : Fonts::instance()->getFont(0);
}

bool TextInput::setText(str s)
{
	if (textFitsBox(s)) {
		text = s;
		return true;
	}
	// Drops characters from the end until the rest fits: with a limit of 5, "abcdefg" becomes
	// "abcde" and the result is false. Neither the caret nor the listener is touched;
	// moveCursorToEnd is a separate call.
	int count = charCount(s);
	while (count > 0 && !textFitsBox(s))
		s = leading(s, --count);
	text = s;
	return false;
}

void TextInput::moveCursorToEnd()
{
	caret = charCount(text);
}

bool TextInput::textFitsBox(str s)
{
	// A limit of 0 or more replaces the width test entirely, so such text can be wider than the
	// box; draw then shows only the part that fits. A negative limit means the width decides.
	if (characterLimit >= 0)
		return charCount(s) <= characterLimit;
	return textFont()->getStringWidth(displayed(s)) <= getPixWidth() - 2 * padX;
}

str TextInput::cutOffOutsideText(str s)
{
	Font* f = textFont();
	int count = charCount(s);
	while (count > 0 && f->getStringWidth(s) > getPixWidth() - 2 * padX)
		s = leading(s, --count);
	return s;
}

str TextInput::getAsteriskString(str s)
{
	// One asterisk per character, not per byte, so a caret index means the same place in the
	// masked and the real text.
	return str(std::string(size_t(charCount(s)), '*').c_str());
}

bool TextInput::isValidQuillmoorNameChar(char ch)
{
	// As signed values, bytes from 128 up are negative and fail this test together with the
	// control characters below 32.
	auto c = static_cast<signed char>(ch);
	if (c < 32)
		return false;
	static char const kRefused[] = "!@#$%^&*()><\\\"'[]{}|?/+=~`.,;:-";
	for (char const* p = kRefused; *p; ++p)
		if (*p == ch)
			return false;
	return true;
}

bool TextInput::accepts(uint32_t cp) const
{
	if (cp == uint32_t(TEvent::kBackspace))
		return false;
	// Checked before the casts to char below, which would cut 0x141 down to 0x41 and let it pass
	// as 'A'. The first rule switched on wins, and only the password rule admits characters beyond
	// ASCII.
	bool ascii = cp < 128;
	if (lettersOrNumbersOnly)
		return ascii && ((cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') ||
			(cp >= 'A' && cp <= 'Z') || cp == ' ');
	if (quillmoorNameOnly)
		return ascii && isValidQuillmoorNameChar(char(cp));
	if (quillmoorPasswordOnly)
		// The Delete key arrives as character 127: a control character, never part of a
		// password.
		return cp > 31 && cp != uint32_t(TEvent::kDelete);
	return ascii && Input::isPrintableChar(char(cp));
}

void TextInput::typeCodePoint(uint32_t cp)
{
	str before = text;
	if (cp == uint32_t(TEvent::kBackspace)) {
		backspace();
	} else if (accepts(cp)) {
		std::string bytes = encodeUtf8(cp);
		if (!bytes.empty()) {
			int c = std::min(caret, charCount(text));
			int at = byteOffset(text, c);
			str candidate = slice(text, 0, at) + str(bytes.c_str()) +
				slice(text, at, int(text.length()));
			// A character that does not fit is dropped whole, leaving text and caret as they were.
			if (textFitsBox(candidate)) {
				text = candidate;
				caret = std::min(c + 1, charCount(text));
			}
		}
	}
	// Told last, when text and caret already agree; a refused character or a backspace at the
	// start reports nothing.
	if (listener && text != before)
		listener->textChanged(this);
}

void TextInput::backspace()
{
	int c = std::min(caret, charCount(text));
	if (c == 0)
		return;
	// Removes the whole character before the caret: in "aéb" with caret 2, bytes 1 to 3 go,
	// leaving "ab" and caret 1.
	int from = byteOffset(text, c - 1);
	int to = byteOffset(text, c);
	text = slice(text, 0, from) + slice(text, to, int(text.length()));
	caret = c - 1;
}

void TextInput::messageCallback(OvEvent& e)
{
	if (e.type == OvEvent::kCharTyped) {
		typeCodePoint(e.codePoint);
	} else if (e.type == OvEvent::kKeyPressed) {
		int len = charCount(text);
		if (caret > len)
			caret = len;
		if (e.key == Key::kLeft && caret > 0)
			--caret;
		else if (e.key == Key::kRight && caret < len)
			++caret;
	}
	Window::messageCallback(e);
}

void TextInput::messageMousePressed(int x, int y, int button)
{
	int lx = pixParToCurX(x);
	str d = displayed(text);
	int len = charCount(d);
	Font* f = textFont();
	caret = len;
	int previous = 0;
	for (int i = 1; i <= len; ++i) {
		int w = f->getStringWidth(leading(d, i));
		// The caret goes before character i if the press is left of its middle. With padX 4 and
		// characters 10 wide the first middle is at 9, so 8 gives caret 0 and 9 gives caret 1. A
		// press beyond them all keeps the end position set above.
		if (lx < w + padX - (w - previous) / 2) {
			caret = i - 1;
			break;
		}
		previous = w;
	}
	Window::messageMousePressed(x, y, button);
}

void TextInput::requestCaretCursor()
{
	if (Manager* m = Manager::getInstanceIfAny())
		if (MouseCursor* cursor = m->getMouseCursor())
			cursor->setCursorType(kCaretCursor);
}

void TextInput::messageMouseMove(int x, int y, int button, bool moved)
{
	requestCaretCursor();
	Window::messageMouseMove(x, y, button, moved);
}

void TextInput::messageMouseDrag(int x, int y, int button, bool moved)
{
	requestCaretCursor();
	Window::messageMouseDrag(x, y, button, moved);
}

void TextInput::messageActivate()
{
	// Shown at once with a fresh timer, so the caret does not wait for a blink to appear.
	caretVisible = true;
	blinkTimer = 0.0;
	hasKeyboard = true;
	tellSecretFocus();
}

void TextInput::messageDeactivate()
{
	caretVisible = false;
	hasKeyboard = false;
	tellSecretFocus();
}

void TextInput::setUseVirtCoordDim(bool x, bool /*y*/)
{
	// The height is refused because updateSelf sets it in pixels from the font.
	Window::setUseVirtCoordDim(x, false);
}

void TextInput::updateSelf()
{
	setPixHeight(textFont()->getHeightPix() + 2 * padY);
	if (!isActive()) {
		caretVisible = false;
		blinkTimer = 0.0;
	} else {
		blinkTimer += Timer::instance()->getDeltaT();
		// The caret toggles after each half second, so a full on and off cycle takes about one
		// second.
		if (blinkTimer > kBlinkPeriod) {
			caretVisible = !caretVisible;
			blinkTimer = 0.0;
		}
	}
	Window::updateSelf();
}

void TextInput::draw()
{
	double a = getOpacity();
	int left = getLeft();
	int top = getTop();
	int right = getRight();
	int bottom = getBottom();
	Shapes* shapes = Shapes::instance();
	shapes->drawFillRect(left, top, right, bottom, 0.8, 0.8, 0.8, a);
	shapes->drawRectEdge(left, top, right, bottom, 1, 1, 1, a);

	Font* f = textFont();
	str d = displayed(text);
	f->setColour(0, 0, 0, a);
	f->drawStringFromLeft(cutOffOutsideText(d), left + padX, top + padY);
	if (caretVisible) {
		// Measured on the displayed string, so with masked text the caret lines up with the
		// asterisks.
		int c = std::min(caret, charCount(d));
		int x = left + padX + f->getStringWidth(leading(d, c));
		shapes->drawLine(x, top + padY + 2, x, bottom - padY - 2, 0, 0, 0, a);
	}
	Window::draw();
}

} // namespace OvGUI
