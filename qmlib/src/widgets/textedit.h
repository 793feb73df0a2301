#pragma once

#include "base/classid.h"
#include "base/clock.h"
#include "base/str.h"
#include "widgets/text.h"

#include <cstdint>
#include <memory>
#include <vector>

// The framework's one-line text entry field: a text window that keeps its own text and
// cursor, shows a blinking cursor while it has the keyboard focus, filters what is typed or
// pasted, can hide its text behind stars, and posts kTextEditChanged (named with the edit)
// after each accepted typed change. The edits of one modal window share one list along
// which Tab moves the focus.
//
// Characters are stepped over by their lead byte: below 192 one byte, 192..223 two, 224..239
// three, 240 and above four; a step never goes past the end of the text, so malformed UTF-8
// is walked byte by byte at its end instead of being read beyond.
//
// Style keys read by Init (besides the text window's, whose "label" is the initial text,
// taken literally):
//   "password"  show one star per byte
//   "length"    limit, default 10: bytes (typing keeps it below the limit) or, with "utf8",
//               characters (up to the limit)
//   "ignore"    characters that typing and paste drop (typing one still posts the message)
//   "utf8"      UTF-8 mode
class TTextEdit : public TText {
	QM_CREATABLE_CLASS(TTextEdit, TText)

public:
	enum eKeyType : int32_t {
		kKeyInsert = 0,   // a character to insert
		kKeyEdit = 1,     // Backspace, Left, Right
		kKeyReturn = 2,   // the Return character
		kKeyTab = 3,      // the Tab character
		kKeyPaste = 4,    // paste
		kKeyRejected = 5, // notice that a key was refused; the answer is not used
	};

	using TEditList = std::vector<TTextEdit*>;

	static constexpr uint32_t kBlinkPeriod = 800;
	// The cursor is hidden while the blink clock modulo the period is at most this.
	static constexpr uint32_t kBlinkHidden = 400;
	static constexpr int32_t kAnimationDelay = 200;
	static constexpr int32_t kDefaultMaxLength = 10;
	// The modifier bits that make a key a hotkey rather than typing.
	static constexpr uint32_t kHotkeyModifiers = 2 | 4 | 8;

	TTextEdit();
	~TTextEdit() override;

	bool OnNewParent() override;
	void Init(TStyleReader& style) override;
	void Draw() override;
	bool OnTaskAnimate() override;
	bool OnChar(char character) override;
	bool OnUTF8Char(str character) override;
	bool OnKeyDown(char key, uint32_t modifiers) override;
	// The text and cursor at its end; posts nothing.
	void SetText(str text) override;
	str GetText() const override { return mText; }
	// A password edit: its keys are not recorded while it has the focus.
	bool IsSecretInput() const override { return mPassword; }

	// The edit's own rules for a key.
	virtual bool KeyHit(eKeyType kind, char character);
	virtual bool KeyHitUTF8(eKeyType kind, uint32_t code);

	// Gives the shown text (stars in password mode, the cursor tag while focused and in the
	// visible blink phase) to the text window.
	void UpdateText();
	void Backspace();
	// Joins the modal window's edit list (or starts one) and starts the blink animation;
	// does nothing once registered or without a modal ancestor.
	void CheckRegistration();
	void Unregister();
	// Turns a clipboard text into what a paste inserts: the first characters up to the
	// limit (none cut with a limit of 0), without the ignored characters and bytes below
	// 32. False (a paste that changes nothing) for an empty text or, outside UTF-8 mode, one
	// that holds a multi-byte lead.
	bool FilterPaste(str* text) const;

	uint32_t GetCursor() const { return mCursor; }
	int32_t GetMaxLength() const { return mMaxLength; }
	bool IsUtf8() const { return mUtf8; }
	bool IsPassword() const { return mPassword; }
	bool IsCursorShown() const { return mCursorShown; }
	str GetIgnore() const { return mIgnore; }
	std::shared_ptr<TEditList> const& GetEditList() const { return mEditList; }
	TClock& GetBlinkClock() { return mBlinkClock; }

	// The byte length of the character starting at the offset, by its lead byte, cut to the
	// bytes that remain; 0 at or past the end.
	static uint32_t StepLength(str const& text, uint32_t at);
	// The offset of the character before the offset (0 at the start).
	static uint32_t PreviousStart(str const& text, uint32_t at);
	// The number of characters by the lead-byte rule.
	static uint32_t CountCharacters(str const& text);

protected:
	void PostChanged();
	bool IsEditShowing() const;
	void MoveFocus();

	int32_t mMaxLength = kDefaultMaxLength;
	std::shared_ptr<TEditList> mEditList;
	str mText;
	uint32_t mCursor = 0;
	bool mUtf8 = false;
	bool mPassword = false;
	bool mCursorShown = false;
	str mIgnore;
	TClock mBlinkClock;
};
