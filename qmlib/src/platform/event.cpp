// Translation of SDL events into TEvent records, the event queue and GetEvent.
#include "platform/platformdata.h"

#include "platform/closewatchdog.h"

#include "app/platform.h"
#include "sound/soundmanager.h"
#include "base/timesource.h"
#include "window/windowmanager.h"
#include "window/windowscriptinterface.h"

#include <SDL.h>

#include <algorithm>

namespace {

// PrintableCharacter gives only 32 to 255, so -1 cannot be mistaken for one of its characters.
constexpr int32_t kNoCharacter = -1;
constexpr uint32_t kMaxIdleSleep = 1000;
constexpr uint32_t kIdleSleepStep = 10;

// Keeps the low eight bits and reads them as signed, so characters from 128 up become negative:
// 0xE9 gives -23.
int32_t SignedByte(uint32_t value)
{
	return int32_t(int8_t(uint8_t(value)));
}

// Upper case of a Latin-1 character; other values unchanged.
uint32_t UpperLatin1(uint32_t c)
{
	if (c >= 'a' && c <= 'z')
		return c - 32;
	// The lower-case accented letters sit 32 above their capitals, so 0xE9 becomes 0xC9. 0xF7 is
	// the division sign, and 0xDF and 0xFF have no capital in Latin-1, so these three stay as they
	// are.
	if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
		return c - 32;
	return c;
}

bool IsFunctionKey(SDL_Keycode key)
{
	// SDL's key codes for F12 and F13 are not adjacent, so one range from F1 to F24 would take in
	// unrelated keys.
	return (key >= SDLK_F1 && key <= SDLK_F12) || (key >= SDLK_F13 && key <= SDLK_F24);
}

// Only F1 to F4 have codes of their own. The others give 0, and QueueKeyDown still makes a
// key-down record with that 0 when no text input mode is on.
int32_t FunctionKeyDownCode(SDL_Keycode key)
{
	switch (key) {
	case SDLK_F1: return TEvent::kF1;
	case SDLK_F2: return TEvent::kF2;
	case SDLK_F3: return TEvent::kF3;
	case SDLK_F4: return TEvent::kF4;
	default: return 0;
	}
}

// The control character of a key that makes one and no text input, or kNoCharacter.
int32_t ControlCharacter(SDL_Keycode key)
{
	switch (key) {
	case SDLK_RETURN:
	case SDLK_RETURN2:
	case SDLK_KP_ENTER: return TEvent::kEnter;
	case SDLK_BACKSPACE: return TEvent::kBackspace;
	case SDLK_TAB: return TEvent::kTab;
	case SDLK_ESCAPE: return TEvent::kEscape;
	case SDLK_DELETE: return TEvent::kDelete;
	case SDLK_LEFT: return TEvent::kLeft;
	case SDLK_RIGHT: return TEvent::kRight;
	case SDLK_UP: return TEvent::kUp;
	case SDLK_DOWN: return TEvent::kDown;
	case SDLK_HOME: return TEvent::kHome;
	case SDLK_END: return TEvent::kEnd;
	case SDLK_PAGEUP: return TEvent::kPageUp;
	case SDLK_PAGEDOWN: return TEvent::kPageDown;
	default: return kNoCharacter;
	}
}

// The unshifted character of a printable key, or kNoCharacter. Keys outside Latin-1 give
// the question mark, as a byte cannot hold them.
int32_t PrintableCharacter(SDL_Keycode key)
{
	// Keypad key codes carry SDLK_SCANCODE_MASK, so they must be matched here, before the test
	// below turns away every key with that bit.
	switch (key) {
	case SDLK_KP_0: return '0';
	case SDLK_KP_1: return '1';
	case SDLK_KP_2: return '2';
	case SDLK_KP_3: return '3';
	case SDLK_KP_4: return '4';
	case SDLK_KP_5: return '5';
	case SDLK_KP_6: return '6';
	case SDLK_KP_7: return '7';
	case SDLK_KP_8: return '8';
	case SDLK_KP_9: return '9';
	case SDLK_KP_PERIOD: return '.';
	case SDLK_KP_DIVIDE: return '/';
	case SDLK_KP_MULTIPLY: return '*';
	case SDLK_KP_MINUS: return '-';
	case SDLK_KP_PLUS: return '+';
	case SDLK_KP_EQUALS: return '=';
	default: break;
	}
	if (key & SDLK_SCANCODE_MASK)
		return kNoCharacter;
	if (key < 32 || key == 127)
		return kNoCharacter;
	return key < 256 ? int32_t(key) : '?';
}

// Decodes UTF-8 into code points; a malformed sequence gives U+FFFD for its first byte.
std::vector<uint32_t> DecodeUtf8(char const* text)
{
	std::vector<uint32_t> out;
	auto const* p = reinterpret_cast<unsigned char const*>(text);
	while (*p) {
		uint32_t c = *p;
		int extra = 0;
		// The smallest code point that needs a sequence of this length; a smaller result was
		// encoded with more bytes than necessary and is refused below.
		uint32_t min = 0;
		if (c >= 0x80) {
			if ((c & 0xE0) == 0xC0) {
				extra = 1;
				c &= 0x1F;
				min = 0x80;
			} else if ((c & 0xF0) == 0xE0) {
				extra = 2;
				c &= 0x0F;
				min = 0x800;
			} else if ((c & 0xF8) == 0xF0) {
				extra = 3;
				c &= 0x07;
				min = 0x10000;
			} else {
				out.push_back(0xFFFD);
				++p;
				continue;
			}
		}
		int i = 1;
		for (; i <= extra; ++i) {
			// The terminating zero is not a continuation byte either, so a sequence cut off by the
			// end of the text stops here and nothing beyond the terminator is read.
			if ((p[i] & 0xC0) != 0x80)
				break;
			c = (c << 6) | (p[i] & 0x3F);
		}
		// Only one byte is skipped on failure, so decoding resumes at the very next byte. C1 81
		// would decode to 0x41, below 0x80: C1 gives one U+FFFD, and the stray 81 then gives
		// another.
		if (i <= extra || c < min || c > 0x10FFFF) {
			out.push_back(0xFFFD);
			++p;
			continue;
		}
		out.push_back(c);
		p += extra + 1;
	}
	return out;
}

void MousePosition(int32_t& x, int32_t& y)
{
	int mx = 0;
	int my = 0;
	SDL_GetMouseState(&mx, &my);
	x = mx;
	y = my;
}

} // namespace

// Reads the modifier state SDL holds at the moment of the call, not one stored with an event. The
// left and right key of a pair count alike.
int32_t TPlatformData::CurrentModifiers()
{
	SDL_Keymod mod = SDL_GetModState();
	int32_t bits = 0;
	if (mod & KMOD_SHIFT)
		bits |= TEvent::kShiftModifier;
	if (mod & KMOD_CTRL)
		bits |= TEvent::kControlModifier;
	if (mod & KMOD_ALT)
		bits |= TEvent::kOptionModifier;
	return bits;
}

void TPlatformData::SetTextInputMode(bool vorlickUnicode, bool qmUnicode)
{
	mVorlickUnicode = vorlickUnicode;
	mQMUnicode = qmUnicode;
	// A lead surrogate kept under the previous mode must not pair with the first trail unit of the
	// new one.
	mLead = 0;
}

// GetEvent takes records from the back of mQueue, so among records waiting together the one
// appended last is delivered first. Code that adds several must add them in reverse.
void TPlatformData::AppendRecord(int32_t type, int32_t data, int32_t x, int32_t y)
{
	mQueue.push_back(TEvent{type, data, x, y, CurrentModifiers()});
}

// Appends the records of one text unit to out in delivery order, key down before character;
// callers put them into mQueue reversed. If both text modes are on, mQMUnicode decides.
void TPlatformData::TextUnitRecords(uint32_t unit, std::vector<TEvent>& out)
{
	int32_t modifiers = CurrentModifiers();
	if (!mQMUnicode) {
		// For 0xE9 the key down carries the signed capital, -55, while the character record
		// carries the plain 233.
		uint32_t ch = unit < 256 ? unit : '?';
		out.push_back(TEvent{TEvent::kKeyDown, SignedByte(UpperLatin1(ch)), 0, 0, modifiers});
		out.push_back(TEvent{TEvent::kChar, int32_t(ch), 0, 0, modifiers});
		return;
	}
	// A lead surrogate makes no record yet; it waits in mLead for the trail unit that completes
	// it.
	if (unit >= 0xD800 && unit <= 0xDBFF) {
		mLead = unit;
		return;
	}
	if (unit >= 0xDC00 && unit <= 0xDFFF) {
		uint32_t codePoint = unit;
		if (mLead != 0) {
			// 0xD83D and 0xDE00 give 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. A trail unit with
			// no lead waiting is reported under its own value.
			codePoint = 0x10000 + (mLead - 0xD800) * 0x400 + (unit - 0xDC00);
			mLead = 0;
		}
		out.push_back(TEvent{TEvent::kUnicodeChar, int32_t(codePoint), 0, 0, modifiers});
		return;
	}
	// Only ASCII gets a key down here: 'a' gives key down 65 and then character 97, while 0xE9
	// gives the character alone.
	if (unit <= 127)
		out.push_back(TEvent{TEvent::kKeyDown, SignedByte(UpperLatin1(unit)), 0, 0, modifiers});
	out.push_back(TEvent{TEvent::kUnicodeChar, int32_t(unit), 0, 0, modifiers});
}

void TPlatformData::QueueText(char const* utf8)
{
	std::vector<uint32_t> codePoints = DecodeUtf8(utf8);
	if (!mVorlickUnicode && !mQMUnicode) {
		// One byte characters with the mouse position, delivered in typing order.
		int32_t x = 0;
		int32_t y = 0;
		MousePosition(x, y);
		MapToGame(x, y);
		for (auto it = codePoints.rbegin(); it != codePoints.rend(); ++it)
			AppendRecord(TEvent::kChar, *it < 256 ? SignedByte(*it) : '?', x, y);
		return;
	}
	std::vector<TEvent> records;
	for (uint32_t c : codePoints) {
		// The split into surrogates is for the mQMUnicode mode only. Otherwise the code point goes
		// on whole and becomes a single question mark, where two halves would become two.
		if (mQMUnicode && c > 0xFFFF) {
			TextUnitRecords(0xD800 + ((c - 0x10000) >> 10), records);
			TextUnitRecords(0xDC00 + ((c - 0x10000) & 0x3FF), records);
		} else {
			TextUnitRecords(c, records);
		}
	}
	// Reversed, because GetEvent pops from the back: for "ab" the records of 'a' end up last and
	// come out first.
	mQueue.insert(mQueue.end(), records.rbegin(), records.rend());
}

// Either fills pending, which QueueEvent adds last, or puts records into mQueue itself. When it
// does neither, as for a lone modifier key, pending stays idle and QueueEvent delivers that.
void TPlatformData::QueueKeyDown(SDL_Event const& event, TEvent& pending)
{
	SDL_Keycode sym = event.key.keysym.sym;
	int32_t key = 0;
	int32_t character = kNoCharacter; // a character the key makes without text input
	if (IsFunctionKey(sym)) {
		key = FunctionKeyDownCode(sym);
		// Text input gives function keys the function-key character; SDL sends none.
		if (mVorlickUnicode || mQMUnicode)
			character = TEvent::kFunctionKey;
	} else if (int32_t control = ControlCharacter(sym); control != kNoCharacter) {
		key = control;
		character = control;
	} else if (int32_t printable = PrintableCharacter(sym); printable != kNoCharacter) {
		// No character is set for a printable key: SDL sends it separately as SDL_TEXTINPUT, which
		// QueueText handles, and setting it here would deliver it twice.
		key = SignedByte(UpperLatin1(uint32_t(printable)));
	} else {
		return; // modifier keys and keys without a character
	}

	bool option = (pending.mModifiers & TEvent::kOptionModifier) != 0;
	// The two shortcuts are tested before the text modes split off, so they work in each mode, and
	// the key itself is not passed on.
	if (key == TEvent::kEnter && option) {
		SetFullscreen(!mFullscreen);
		pending.mType = TEvent::kDisplaySwitched;
		return;
	}
	if (key == TEvent::kF1 && option) {
		ToggleHUD();
		return;
	}
	if (mVorlickUnicode || mQMUnicode) {
		// Keys and characters come from the text; keys that make no text are given the
		// records their character would have made.
		if (character != kNoCharacter) {
			std::vector<TEvent> records;
			TextUnitRecords(uint32_t(character), records);
			mQueue.insert(mQueue.end(), records.rbegin(), records.rend());
		}
		return;
	}

	int32_t x = 0;
	int32_t y = 0;
	MousePosition(x, y);
	MapToGame(x, y);
	// Appended ahead of pending, so the key down is delivered first and its character after it.
	if (character != kNoCharacter)
		AppendRecord(TEvent::kChar, SignedByte(uint32_t(character)), x, y);
	pending = TEvent{TEvent::kKeyDown, key, x, y, pending.mModifiers};
}

// Unlike key downs, key ups are made here in every text input mode. All function keys share one
// code on release, although F1 to F4 have separate codes when pressed.
void TPlatformData::QueueKeyUp(SDL_Event const& event, TEvent& pending)
{
	SDL_Keycode sym = event.key.keysym.sym;
	int32_t key = 0;
	if (IsFunctionKey(sym))
		key = TEvent::kFunctionKey;
	else if (int32_t control = ControlCharacter(sym); control != kNoCharacter)
		key = control;
	else if (int32_t printable = PrintableCharacter(sym); printable != kNoCharacter)
		key = SignedByte(UpperLatin1(uint32_t(printable)));
	else
		return;
	int32_t x = 0;
	int32_t y = 0;
	MousePosition(x, y);
	MapToGame(x, y);
	pending = TEvent{TEvent::kKeyUp, key, x, y, pending.mModifiers};
}

void TPlatformData::QueueMouseButton(SDL_Event const& event, TEvent& pending, bool down)
{
	int32_t x = event.button.x;
	int32_t y = event.button.y;
	MapToGame(x, y);
	// SDL numbers the middle button 2 and the right one 3; ours are the other way round.
	int button = 0;
	switch (event.button.button) {
	case SDL_BUTTON_LEFT: button = 1; break;
	case SDL_BUTTON_RIGHT: button = 2; break;
	case SDL_BUTTON_MIDDLE: button = 3; break;
	default: button = event.button.button; break;
	}
	// A held modifier replaces whichever button was pressed, and Control wins over Option: Control
	// with the left button counts as button 2.
	if (pending.mModifiers & TEvent::kControlModifier)
		button = 2;
	else if (pending.mModifiers & TEvent::kOptionModifier)
		button = 3;

	// Since pending goes on top of it, the release is delivered first and this move to the same
	// point follows.
	if (!down)
		AppendRecord(TEvent::kMouseMove, 0, x, y);
	switch (button) {
	case 1:
		pending = TEvent{down ? TEvent::kMouseDown : TEvent::kMouseUp, 0, x, y, pending.mModifiers};
		break;
	case 2:
		pending = TEvent{TEvent::kMouseExtended,
			down ? TPlatform::kSecondaryButtonDown : TPlatform::kSecondaryButtonUp, x, y,
			pending.mModifiers};
		break;
	case 3:
		pending = TEvent{TEvent::kMouseExtended,
			down ? TPlatform::kTertiaryButtonDown : TPlatform::kTertiaryButtonUp, x, y,
			pending.mModifiers};
		break;
	// Further buttons leave pending idle: a press then yields an idle record, a release just the
	// move above.
	default: break;
	}
}

void TPlatformData::Activate(bool active, TEvent& pending)
{
	// IdleRound reads this flag to decide whether to sleep longer.
	mForeground = active;
	if (mSoundManager)
		mSoundManager->AppActivate(active);
	pending.mType = TEvent::kActivate;
	pending.mData = active ? 1 : 0;
}

void TPlatformData::QueueWindowEvent(SDL_Event const& event, TEvent& pending)
{
	switch (event.window.event) {
	case SDL_WINDOWEVENT_CLOSE:
		// Only a flag is set, and pending stays idle; GetEvent turns the flag into a
		// kCloseRequested record on its next call.
		mCloseRequested = true;
		TCloseWatchdog::Requested();
		break;
	case SDL_WINDOWEVENT_FOCUS_GAINED:
	case SDL_WINDOWEVENT_RESTORED:
		Activate(true, pending);
		break;
	case SDL_WINDOWEVENT_FOCUS_LOST:
	case SDL_WINDOWEVENT_MINIMIZED:
		Activate(false, pending);
		break;
	case SDL_WINDOWEVENT_LEAVE:
		pending.mType = TEvent::kMouseLeave;
		// A window event carries no mouse coordinates, so the position is asked of SDL.
		MousePosition(pending.mX, pending.mY);
		MapToGame(pending.mX, pending.mY);
		break;
	case SDL_WINDOWEVENT_DISPLAY_CHANGED:
		RebuildDisplay();
		break;
	default: break;
	}
}

void TPlatformData::QueueEvent(SDL_Event const& event)
{
	// Compared at the end to tell whether a handler appended records of its own, which make an
	// idle one needless.
	size_t queued = mQueue.size();
	TEvent pending{TEvent::kIdle, 0, 0, 0, CurrentModifiers()};

	switch (event.type) {
	case SDL_QUIT:
		mCloseRequested = true;
		TCloseWatchdog::Requested();
		break;
	case SDL_KEYDOWN:
		QueueKeyDown(event, pending);
		break;
	case SDL_KEYUP:
		QueueKeyUp(event, pending);
		break;
	case SDL_TEXTINPUT:
		QueueText(event.text.text);
		break;
	case SDL_MOUSEBUTTONDOWN:
		QueueMouseButton(event, pending, true);
		break;
	case SDL_MOUSEBUTTONUP:
		QueueMouseButton(event, pending, false);
		break;
	case SDL_MOUSEMOTION:
		pending.mType = TEvent::kMouseMove;
		pending.mX = event.motion.x;
		pending.mY = event.motion.y;
		MapToGame(pending.mX, pending.mY);
		InvalidateScreen();
		break;
	case SDL_MOUSEWHEEL: {
		int32_t dx = event.wheel.x;
		int32_t dy = event.wheel.y;
		// A flipped wheel reports reversed signs; negating both restores the usual direction.
		if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
			dx = -dx;
			dy = -dy;
		}
		int32_t x = event.wheel.mouseX;
		int32_t y = event.wheel.mouseY;
		MapToGame(x, y);
		// A wheel event with no movement on either axis counts as vertical, so it still gives a
		// record. With movement on both axes the horizontal record is appended and the vertical
		// one, in pending, is delivered first. Only the sign is used: dy of 3 makes one record,
		// not three.
		bool vertical = dy != 0 || dx == 0;
		if (dx != 0) {
			int32_t data = dx >= 0 ? TPlatform::kHorizontalWheelPositive
			                       : TPlatform::kHorizontalWheelNegative;
			if (vertical)
				AppendRecord(TEvent::kMouseExtended, data, x, y);
			else
				pending = TEvent{TEvent::kMouseExtended, data, x, y, pending.mModifiers};
		}
		if (vertical) {
			int32_t data = dy >= 0 ? TPlatform::kVerticalWheelPositive
			                       : TPlatform::kVerticalWheelNegative;
			pending = TEvent{TEvent::kMouseExtended, data, x, y, pending.mModifiers};
		}
		break;
	}
	case SDL_WINDOWEVENT:
		QueueWindowEvent(event, pending);
		break;
	case SDL_DISPLAYEVENT:
		RebuildDisplay();
		break;
	default: break;
	}

	// Every SDL event yields at least one record; an idle one only when nothing else came.
	if (pending.mType != TEvent::kIdle || mQueue.size() == queued)
		mQueue.push_back(pending);
}

void TPlatformData::IdleRound()
{
	if (!mForeground) {
		// Left in the background, each idle round sleeps longer, up to a second.
		mSleepTime = std::min(mSleepTime + kIdleSleepStep, kMaxIdleSleep);
		TTimeSource::Get().Sleep(mSleepTime);
	} else {
		mSleepTime = 0;
	}
	// Runs after the sleep, so in the background the tasks are updated less and less often.
	mTasks.DoAll(TTask::kUpdateContext);
}

// Hands out one record per call, in fixed priority: quit, close request, waiting records, then a
// new SDL event or an idle round. SDL is asked only once mQueue is empty, so the records of a new
// event cannot overtake older ones despite being taken from the back.
void TPlatformData::GetEvent(TEvent* event)
{
	TCloseWatchdog::Pumped();
	// A signal, or a close of the window found while the pump was away.
	if (TCloseWatchdog::TakeOutsideRequest())
		mCloseRequested = true;
	// mQuitSent lets the quit record out once; later calls go on to the other sources.
	if (mQuit && !mQuitSent) {
		mQuitSent = true;
		*event = TEvent{TEvent::kQuit, 0, 0, 0, CurrentModifiers()};
		return;
	}
	if (mCloseRequested) {
		// Cleared before the record goes out, so several requests made between two calls give a
		// single close event.
		mCloseRequested = false;
		// A playing movie stops now, whatever the caller's loop does with the event (it may
		// end, or keep the event from the window stack).
		if (TWindowManager* manager = TWindowManager::GetInstance())
			if (TWindowScriptInterface* script = manager->GetScript())
				script->CloseRequested();
		*event = TEvent{TEvent::kCloseRequested, 0, 0, 0, CurrentModifiers()};
		return;
	}
	if (!mQueue.empty()) {
		*event = mQueue.back();
		mQueue.pop_back();
		return;
	}

	SDL_Event sdlEvent;
	if (SDL_WaitEventTimeout(&sdlEvent, 1) == 1) {
		// QueueEvent adds at least one record for any SDL event, so the queue cannot be empty when
		// its back is read next.
		QueueEvent(sdlEvent);
		*event = mQueue.back();
		mQueue.pop_back();
	} else {
		// SDL reports a time-out and a failed wait alike; both make an idle round, so the
		// caller always gets a record.
		IdleRound();
		*event = TEvent{TEvent::kIdle, 0, 0, 0, CurrentModifiers()};
	}

	// Reached only when SDL was asked; calls answered by a quit, a close request or a waiting
	// record return before it.
	if (mSoundManager)
		mSoundManager->HandleNotifications();
}
