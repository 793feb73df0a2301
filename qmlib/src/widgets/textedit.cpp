/*
 * Runs a one-line text field: key events edit a byte string at a byte cursor, and UpdateText turns
 * the result into what the text window displays. OnUTF8Char takes characters, Tab, Enter and
 * Backspace; OnKeyDown takes cursor movement, Delete and paste. KeyHit and KeyHitUTF8 decide
 * whether a key is accepted, and subclasses can override them. Edits below one modal window share
 * a list of raw pointers, which CheckRegistration joins as soon as a modal ancestor exists and
 * Unregister leaves before the edit dies.
 */
#include "widgets/textedit.h"

#include "base/event.h"
#include "text/fontdata.h"
#include "script/luabind.h"
#include "window/message.h"
#include "window/modalwindow.h"
#include "text/mvec.h"
#include "app/platform.h"
#include "base/safestring.h"
#include "window/stylereader.h"
#include "text/textgraphic.h"
#include "window/windowmanager.h"
#include "window/windowspider.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Continuation bytes (128..191) fall in the one-byte case, so a walk that lands on a stray one
// still moves on.
uint32_t LeadLength(unsigned char lead)
{
	if (lead < 192)
		return 1;
	if (lead < 224)
		return 2;
	if (lead < 240)
		return 3;
	return 4;
}

// The bytes of the character at `at` of a text of that length: measured once by the caller,
// so that a walk over a long text stays linear.
uint32_t StepIn(char const* text, uint32_t length, uint32_t at)
{
	if (at >= length)
		return 0;
	// At least 1 inside the text, which is what ends the loops that add it up. Lead byte 226 at
	// offset 4 of a 5-byte text gives min(3, 1) = 1.
	return std::min(LeadLength(static_cast<unsigned char>(text[at])), length - at);
}

bool IsEdit(TWindow* window)
{
	return window && window->IsKindOf(TTextEdit::ClassId());
}

// Finds the edit list of a modal window for a new edit: other windows are searched
// through, newest child first; the first other edit that has a list is joined. The whole
// walk ends there, so that an edit never joins two lists.
class TextSpider : public TWindowSpider {
public:
	explicit TextSpider(TTextEdit* edit) : mEdit(edit) {}

	bool Process(TWindow* window) override
	{
		// Process is entered again through the nested ForEachChild below, so the flag carries a
		// join made deep in the tree out to the outer walks.
		if (mJoined)
			return false;
		if (!IsEdit(window) || window == mEdit) {
			window->ForEachChild(this, false);
			return !mJoined;
		}
		auto* other = static_cast<TTextEdit*>(window);
		std::shared_ptr<TTextEdit::TEditList> const& list = other->GetEditList();
		// An edit without a list has not registered yet and offers nothing to join; the search
		// goes on past it.
		if (!list)
			return true;
		if (std::find(list->begin(), list->end(), mEdit) != list->end())
			return true;
		list->push_back(mEdit);
		mList = list;
		mJoined = true;
		return false;
	}

	TTextEdit* mEdit;
	std::shared_ptr<TTextEdit::TEditList> mList;
	bool mJoined = false;
};

} // namespace

// ---- character steps ----

uint32_t TTextEdit::StepLength(str const& text, uint32_t at)
{
	return StepIn(text.c_str(), text.length(), at);
}

// Walks from the start, because the length of a character is known only from its lead byte. For
// "a", a two-byte character and "b", offset 3 visits 0 and 1 and answers 1.
uint32_t TTextEdit::PreviousStart(str const& text, uint32_t at)
{
	char const* const chars = text.c_str();
	uint32_t const length = text.length();
	uint32_t position = 0;
	uint32_t last = 0;
	at = std::min(at, length);
	while (position < at) {
		last = position;
		position += StepIn(chars, length, position);
	}
	return last;
}

uint32_t TTextEdit::CountCharacters(str const& text)
{
	char const* const chars = text.c_str();
	uint32_t const length = text.length();
	uint32_t count = 0;
	for (uint32_t at = 0; at < length; at += StepIn(chars, length, at))
		++count;
	return count;
}

// ---- life ----

TTextEdit::TTextEdit() : TText(false)
{
	mFlags |= kTakesFocusFlag;
	mBlinkClock.Reset();
	mBlinkClock.Start();
}

TTextEdit::~TTextEdit()
{
	// The shared list holds raw pointers: an edit left in it after its destruction would still be
	// reached by another edit's MoveFocus.
	Unregister();
}

bool TTextEdit::OnNewParent()
{
	// The new parent may not be below a modal window yet, so Init, Draw and OnKeyDown try the
	// registration again.
	CheckRegistration();
	return true;
}

void TTextEdit::Init(TStyleReader& style)
{
	CheckRegistration();
	bool password = style.GetBool("password", false);
	double length = style.GetNumber("length", kDefaultMaxLength);
	str ignore = style.GetString("ignore", str());
	mUtf8 = style.GetBool("utf8", false);

	// The initial text is taken as it stands, never as a string-table key.
	TWindowManager* manager = TWindowManager::GetInstance();
	bool previous = manager ? manager->EnableStringTable(false) : false;
	// Set before the base Init, so that a text set during it is already displayed as stars.
	if (password) {
		mPassword = true;
		UpdateText();
	}
	TText::Init(style);
	if (manager)
		manager->EnableStringTable(previous);

	// The limit and the ignored characters act on typing and paste. SetText applies neither, so an
	// initial text may be longer than the limit.
	mMaxLength = LuaBind::ToInt32(length);
	mIgnore = ignore;
}

void TTextEdit::Draw()
{
	CheckRegistration();
	TText::Draw();
}

bool TTextEdit::OnTaskAnimate()
{
	// Recomputing the text on each animation step is what makes the cursor blink.
	UpdateText();
	return true;
}

// ---- text ----

void TTextEdit::SetText(str text)
{
	mText = text;
	mCursor = mText.length();
	UpdateText();
}

void TTextEdit::UpdateText()
{
	str shown = mText;
	if (mPassword) {
		// One star per byte, not per character, keeps the byte offset in mCursor valid for the
		// displayed string too.
		shown = str(std::string(mText.length(), '*').c_str());
	}
	TWindowManager* manager = TWindowManager::GetInstance();
	if (!manager || manager->GetFocus() != this) {
		TText::SetText(shown);
		return;
	}
	// At clock time 1000 the phase is 200 and the cursor is hidden; at 1300 it is 500 and the
	// cursor is displayed. The screen is invalidated only when the state flips.
	uint32_t phase = mBlinkClock.GetTime() % kBlinkPeriod;
	if (phase <= kBlinkHidden) {
		if (mCursorShown) {
			mCursorShown = false;
			manager->InvalidateScreen();
		}
		TText::SetText(shown);
		return;
	}
	if (!mCursorShown) {
		mCursorShown = true;
		manager->InvalidateScreen();
	}
	// With "abc" and the cursor at 1 the text window receives "a<cursor>bc"; mText itself never
	// holds the tag.
	uint32_t at = std::min(mCursor, shown.length());
	TText::SetText(shown.substr(0, int32_t(at)) + "<cursor>" + shown.substr(at));
}

void TTextEdit::Backspace()
{
	mCursor = std::min(mCursor, mText.length());
	if (mCursor == 0)
		return;
	// Removes a whole character, however many bytes it has. Asking KeyHit and posting the change
	// are left to OnUTF8Char.
	uint32_t start = PreviousStart(mText, mCursor);
	mText.erase(start, int32_t(mCursor - start));
	mCursor = start;
	UpdateText();
}

void TTextEdit::PostChanged()
{
	if (TWindowManager* manager = TWindowManager::GetInstance())
		manager->PostWindowMessage(new TMessage(TMessage::kTextEditChanged, GetName()));
}

// ---- key rules ----

bool TTextEdit::KeyHit(eKeyType kind, char character)
{
	// Tab and Return are answered false here, so a plain edit lets Tab move the focus and leaves
	// Return untaken.
	switch (kind) {
	case kKeyEdit:
	case kKeyPaste:
		return true;
	case kKeyInsert:
		// The sum must stay below the limit: with a limit of 10, a ninth byte passes (9 < 10) and
		// a tenth is refused. In UTF-8 mode KeyHitUTF8 has already counted characters.
		if (mUtf8 || int64_t(mText.length()) + 1 < int64_t(mMaxLength))
			return true;
		KeyHit(kKeyRejected, character);
		return false;
	default:
		return false;
	}
}

bool TTextEdit::KeyHitUTF8(eKeyType kind, uint32_t code)
{
	// KeyHit takes a single char, so a code beyond ASCII is presented to it as a space.
	char character = code < 128 ? char(code) : ' ';
	if (kind != kKeyInsert)
		return KeyHit(kind, character);

	// Counted in characters and up to the limit: with 10, the tenth is accepted (9 >= 10 is false)
	// and the eleventh refused.
	bool refused = mUtf8 && int64_t(CountCharacters(mText)) >= int64_t(mMaxLength);
	if (!refused) {
		TTextGraphic* graphic = GetTextGraphic();
		TFontData* fonts = TTextGraphic::GetFontData();
		TMvecFont* font = graphic && fonts ? fonts->GetMvec(graphic->GetFont()) : nullptr;
		// Without a font no glyph can be looked up, and KeyHit decides alone. Otherwise the font
		// or the fallback must have a glyph for the code.
		if (!font)
			return KeyHit(kKeyInsert, character);
		TMvecFont* fallback = fonts->GetMvec(TFontData::kFallbackFile);
		if (font->GetGlyphIndex(code) != -1 || (fallback && fallback->GetGlyphIndex(code) != -1))
			return KeyHit(kKeyInsert, character);
	}
	// The nested call goes one level deep only, because a kind other than kKeyInsert is passed
	// straight to KeyHit.
	if (code >= 128)
		KeyHitUTF8(kKeyRejected, code);
	else
		KeyHit(kKeyRejected, char(code));
	return false;
}

// ---- typing ----

bool TTextEdit::OnChar(char character)
{
	char bytes[2] = {character, 0};
	return OnUTF8Char(str(bytes));
}

bool TTextEdit::IsEditShowing() const
{
	return IsShowing() && FindParentModal() != nullptr;
}

void TTextEdit::MoveFocus()
{
	TWindowManager* manager = TWindowManager::GetInstance();
	if (!mEditList || !manager)
		return;
	// A copy: giving the focus may run code that changes the list.
	TEditList edits = *mEditList;
	size_t count = edits.size();
	auto self = std::find(edits.begin(), edits.end(), this);
	if (self == edits.end())
		return;
	size_t index = size_t(self - edits.begin());
	// Goes round the list starting after this edit: with three edits and index 1 it tries 2, 0, 1.
	// The last step is this edit itself, taken without the showing test.
	for (size_t step = 1; step <= count; ++step) {
		TTextEdit* edit = edits[(index + step) % count];
		if (step < count && !edit->IsEditShowing())
			continue;
		TWindow* previous = manager->GetFocus();
		manager->SetFocus(edit);
		edit->OnSetFocus(previous);
		return;
	}
}

bool TTextEdit::OnUTF8Char(str character)
{
	unsigned char b = static_cast<unsigned char>(character[0]);
	uint32_t code = str::to_utf32(character.c_str());

	if (b == TEvent::kTab) {
		if (KeyHitUTF8(kKeyTab, code)) {
			PostChanged();
			return true;
		}
		if (!mEditList)
			return false;
		MoveFocus();
		return false;
	}
	if (b == TEvent::kEnter) {
		bool taken = KeyHitUTF8(kKeyReturn, code);
		if (taken)
			PostChanged();
		return taken;
	}
	if (b == TEvent::kBackspace) {
		if (mCursor == 0)
			return KeyHitUTF8(kKeyRejected, code);
		if (!KeyHit(kKeyEdit, char(b)))
			return false;
		Backspace();
		PostChanged();
		return true;
	}
	if (b < 32)
		return false;
	if (b >= 128 && !mPassword && !mUtf8)
		return false;
	// Tested before the key rules, so an ignored character meets neither the limit nor the glyph
	// test.
	if (mIgnore.find(character) != str::kNotFound) {
		PostChanged();
		return true;
	}
	if (!KeyHitUTF8(kKeyInsert, code))
		return false;
	mCursor = std::min(mCursor, mText.length());
	mText = mText.substr(0, int32_t(mCursor)) + character + mText.substr(mCursor);
	// A lone lead byte (a single byte typed in password mode) moves the cursor by the
	// bytes that were inserted, not by the length its lead promises.
	mCursor += StepLength(character, 0);
	UpdateText();
	PostChanged();
	return true;
}

bool TTextEdit::OnKeyDown(char key, uint32_t modifiers)
{
	CheckRegistration();
	mCursor = std::min(mCursor, mText.length());
	unsigned char code = static_cast<unsigned char>(key);

	// Left and Right count as handled even when refused, so the key goes no further.
	if (code == TEvent::kLeft) {
		if (mCursor == 0) {
			KeyHit(kKeyRejected, key);
			return true;
		}
		if (KeyHit(kKeyEdit, key)) {
			mCursor = PreviousStart(mText, mCursor);
			UpdateText();
		}
		return true;
	}
	if (code == TEvent::kRight) {
		if (mCursor >= mText.length()) {
			KeyHit(kKeyRejected, key);
			return true;
		}
		if (KeyHit(kKeyEdit, key)) {
			mCursor += StepLength(mText, mCursor);
			UpdateText();
		}
		return true;
	}
	if (code == TEvent::kDelete) {
		if (mCursor < mText.length()) {
			mText.erase(mCursor, int32_t(StepLength(mText, mCursor)));
			UpdateText();
		} else {
			KeyHit(kKeyRejected, key);
		}
		return true;
	}
	if (code > 'Z')
		return false;

	bool paste = (code == 'V' && (modifiers & TEvent::kControlModifier)) || code == TEvent::kPaste;
	if (paste && KeyHitUTF8(kKeyPaste, 0)) {
		TPlatform* platform = TPlatform::GetInstance();
		str clean = platform ? platform->StringFromClipboard() : str();
		// Filtered before the old text is cleared, so an unusable clipboard leaves the field as it
		// was.
		if (FilterPaste(&clean)) {
			// The whole earlier text goes, whatever the cursor.
			SetText(str());
			if (clean.length() != 0) {
				// The answer is not used. The call lets an overridden key rule notice an insert,
				// with a space in place of the pasted text.
				KeyHitUTF8(kKeyInsert, 32);
				SetText(clean);
			}
			return true;
		}
	}
	return (modifiers & kHotkeyModifiers) == 0;
}

bool TTextEdit::FilterPaste(str* text) const
{
	str pasted = *text;
	if (pasted.length() == 0 || (!mUtf8 && !SafeString(pasted)))
		return false;
	// The first characters, up to the limit.
	if (mMaxLength > 0) {
		// The cut comes before the ignored characters are dropped, so the result can be shorter
		// than the limit: limit 3, ignore "-", "1-23" becomes "1-2" and then "12".
		char const* const chars = pasted.c_str();
		uint32_t const length = pasted.length();
		uint32_t at = 0;
		for (int32_t n = 0; n < mMaxLength && at < length; ++n)
			at += StepIn(chars, length, at);
		pasted = pasted.substr(0, int32_t(at));
	}
	char const* const ignore = mIgnore.c_str();
	uint32_t const ignoreLength = mIgnore.length();
	for (uint32_t at = 0; at < ignoreLength;) {
		// Whole characters are removed, since dropping single bytes could tear apart other
		// multi-byte characters that share them.
		uint32_t step = StepIn(ignore, ignoreLength, at);
		pasted.replace(mIgnore.substr(at, int32_t(step)), str(), str::kReplaceAll);
		at += step;
	}
	std::string clean;
	for (char const* c = pasted.c_str(); *c; ++c)
		if (static_cast<unsigned char>(*c) >= 32)
			clean += *c;
	*text = str(clean.c_str());
	return true;
}

// ---- the edit list ----

void TTextEdit::CheckRegistration()
{
	if (mEditList)
		return;
	TModalWindow* modal = FindParentModal();
	if (!modal)
		return;
	// Reached once per registration, because the test of mEditList above returns early afterwards.
	StartWindowAnimation(kAnimationDelay, true, true, false);
	TextSpider spider(this);
	modal->ForEachChild(&spider, false);
	if (spider.mList) {
		mEditList = spider.mList;
		return;
	}
	// No other edit offered a list, so this one starts it; edits that register later find it
	// through their spider.
	mEditList = std::make_shared<TEditList>();
	mEditList->push_back(this);
}

void TTextEdit::Unregister()
{
	if (mEditList) {
		auto it = std::find(mEditList->begin(), mEditList->end(), this);
		if (it != mEditList->end())
			mEditList->erase(it);
		// Gives up only this edit's share; the list lives on while other edits hold it.
		mEditList.reset();
	}
	StopWindowAnimation();
}
