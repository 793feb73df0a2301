// Event translation and GetEvent, driven by synthetic SDL events (dummy video driver) and the
// manual time source.
#include "base/event.h"
#include "app/platform.h"
#include "sound/soundmanager.h"
#include "base/task.h"
#include "base/timesource.h"
#include "platform/platformdata.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "window/screen.h"
#include "window/windowmanager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

// Feeds hand-built SDL events to the platform and checks the TEvent records that come out, their
// order and the state they leave behind. The builders fill in single SDL events, Push puts them on
// SDL's own queue, Next takes one record through GetEvent, and Drain repeats that until SDL's
// queue and the platform's record queue are both empty. One table-driven test covers the
// translation of keys, text and mouse input; separate tests cover surrogates, quit and close
// order, redraws, focus, idle rounds and the timer. SDL's modifier state and the clock are global,
// so a test sets them before it asks for records, and the fixture clears the modifiers again.
std::ostream& operator<<(std::ostream& out, TEvent const& e)
{
	return out << "{" << e.mType << ", " << e.mData << ", " << e.mX << ", " << e.mY << ", "
	           << e.mModifiers << "}";
}

namespace {

// One synthetic SDL event.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym)
{
	SDL_Event e{};
	e.type = type;
	e.key.type = type;
	// The pressed state follows from the event type, so a case cannot build a key event that
	// contradicts itself.
	e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
	e.key.keysym.sym = sym;
	e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
	return e;
}
SDL_Event Down(SDL_Keycode sym) { return KeyEvent(SDL_KEYDOWN, sym); }
SDL_Event Up(SDL_Keycode sym) { return KeyEvent(SDL_KEYUP, sym); }

SDL_Event Text(char const* utf8)
{
	SDL_Event e{};
	e.type = SDL_TEXTINPUT;
	// The copy stops one byte short of the buffer, so a longer string would be cut, possibly
	// inside a UTF-8 sequence. The texts used here are at most four bytes long.
	std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
	return e;
}

// Shared by Press and Release, which differ only in type; the state is derived from it. Control or
// Option is not part of a button event: a case sets those through SDL's modifier state.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y)
{
	SDL_Event e{};
	e.type = type;
	e.button.button = button;
	e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
	e.button.clicks = 1;
	e.button.x = x;
	e.button.y = y;
	return e;
}
SDL_Event Press(Uint8 button, int x, int y) { return Button(SDL_MOUSEBUTTONDOWN, button, x, y); }
SDL_Event Release(Uint8 button, int x, int y) { return Button(SDL_MOUSEBUTTONUP, button, x, y); }

SDL_Event Motion(int x, int y)
{
	SDL_Event e{};
	e.type = SDL_MOUSEMOTION;
	e.motion.x = x;
	e.motion.y = y;
	return e;
}

// The pointer position is fixed at (5, 6), and the wheel case expects exactly these coordinates in
// its records. With flipped set, the same dy must come out with the opposite sign: (0, 1, true) is
// expected as a negative vertical step.
SDL_Event Wheel(int dx, int dy, bool flipped)
{
	SDL_Event e{};
	e.type = SDL_MOUSEWHEEL;
	e.wheel.x = dx;
	e.wheel.y = dy;
	e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
	e.wheel.mouseX = 5;
	e.wheel.mouseY = 6;
	return e;
}

SDL_Event Window(Uint8 windowEvent)
{
	SDL_Event e{};
	e.type = SDL_WINDOWEVENT;
	e.window.event = windowEvent;
	return e;
}

SDL_Event Quit()
{
	SDL_Event e{};
	e.type = SDL_QUIT;
	return e;
}

// Counts its runs in the update context.
class TCountingTask : public TTask {
public:
	// The counter belongs to the test, and its local variable is gone by the time TearDown
	// destroys the platform. Only DoTask touches the reference, so the task must not be run after
	// the test body ends.
	explicit TCountingTask(int& runs) : mRuns(runs) {}
	bool Ready(ETaskContext context) override { return context == kUpdateContext; }
	bool DoTask() override
	{
		++mRuns;
		// Returning true leaves the task in place: the idle test counts a second run from the same
		// task.
		return true;
	}

private:
	int& mRuns;
};

// Names the three combinations of the two flags that SetMode passes on: neither, the first, or the
// second. Both flags at once cannot be expressed here.
enum ETextMode { kDefaultMode, kByteMode, kFullMode };

class PlatformEventTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// A failure here ends SetUp before a platform exists. TearDown still runs then, and its
		// reset of an empty pointer does nothing.
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
		// Starting SDL can queue events of its own. They are dropped so that the first record a
		// test reads comes from what it pushed.
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
		SDL_SetModState(KMOD_NONE);
		mPlatform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
		// The focus test needs an initialised sound manager, so sound is started for the whole
		// fixture.
		mPlatform->InitSound();
	}

	void TearDown() override
	{
		// The platform goes first, while the renderer and SDL are still there, and SDL is shut
		// down last. Reversing the order would let destructors run against a library that has
		// already quit.
		mPlatform.reset();
		// A test may have installed a recording renderer; deleting the instance keeps it from
		// reaching the next test.
		TRenderer::DeleteInstance();
		SDL_SetModState(KMOD_NONE);
		SDL_Quit();
	}

	TPlatformData& Data() { return *mPlatform->GetPlatformData(); }

	void SetMode(ETextMode mode)
	{
		Data().SetTextInputMode(mode == kByteMode, mode == kFullMode);
	}

	// SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative value on
	// error, so only 1 will do. The event is taken by value because SDL wants a non-const pointer.
	// A failed assertion leaves Push, not the calling test.
	void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

	// Makes exactly one GetEvent call. With nothing to report it yields an idle record, and such a
	// call is a full idle round: it runs tasks and, in the background, sleeps.
	TEvent Next()
	{
		TEvent e;
		mPlatform->GetEvent(&e);
		return e;
	}

	bool SdlQueueEmpty()
	{
		// Pumping first moves pending system input into the queue, so that the count below
		// includes it.
		SDL_PumpEvents();
		// With a null buffer SDL only counts the matching events and leaves them queued.
		return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0;
	}

	// Every record that is not idle, until both queues are empty.
	std::vector<TEvent> Drain()
	{
		std::vector<TEvent> out;
		// The limit ends the loop even if something keeps producing events, so a fault shows as a
		// failed comparison and not as a hang.
		for (int guard = 0; guard < 1000; ++guard) {
			// Both queues have to be checked, because one SDL event can yield several records:
			// Return gives a key down at once and leaves its character queued.
			if (SdlQueueEmpty() && Data().mQueue.empty())
				break;
			TEvent e = Next();
			// An idle record does not mean the input is used up. A Shift press, for example,
			// consumes its SDL event and reports idle, and later events may still follow.
			if (e.mType != TEvent::kIdle)
				out.push_back(e);
		}
		// A close request or quit set by the last event is still to be reported.
		for (TEvent e = Next(); e.mType != TEvent::kIdle; e = Next())
			out.push_back(e);
		return out;
	}

	std::unique_ptr<TPlatform> mPlatform;
};

// ---- translation table ----

struct TRecord {
	// What a table row states about a record. Coordinates default to 0, so key rows need only type
	// and data; the modifiers are left out because the test derives them from the case's modState.
	int32_t type;
	int32_t data;
	int32_t x = 0;
	int32_t y = 0;
};

// One row of the translation table. Googletest builds the rows when it registers the tests, before
// any SetUp has run, so mode and modifier state are stored as values and applied later by the test
// body.
struct TTranslationCase {
	char const* name;
	ETextMode mode;
	SDL_Keymod modState;
	std::vector<SDL_Event> inputs;
	std::vector<TRecord> expected;
};

// Lives in the same unnamed namespace as the type, so that googletest finds it by
// argument-dependent lookup and prints the case name for a failing parameter.
std::ostream& operator<<(std::ostream& out, TTranslationCase const& c) { return out << c.name; }

// Works out the expected modifiers from SDL's state. Each KMOD mask covers the left and the right
// key, so KMOD_LSHIFT and KMOD_RSHIFT give the same bit; KMOD_LCTRL | KMOD_LALT gives the control
// and option bits together.
int32_t ModifierBits(SDL_Keymod mod)
{
	int32_t bits = 0;
	if (mod & KMOD_SHIFT)
		bits |= TEvent::kShiftModifier;
	if (mod & KMOD_CTRL)
		bits |= TEvent::kControlModifier;
	if (mod & KMOD_ALT)
		bits |= TEvent::kOptionModifier;
	return bits;
}

class TranslationTest : public PlatformEventTest,
                        public ::testing::WithParamInterface<TTranslationCase> {};

TEST_P(TranslationTest, DeliversRecordsInOrder)
{
	TTranslationCase const& c = GetParam();
	SetMode(c.mode);
	// Pushed key events do not change SDL's own modifier state, so a shifted case has to set it
	// here, and it then holds for every record of the case.
	SDL_SetModState(c.modState);
	for (SDL_Event const& e : c.inputs)
		Push(e);
	std::vector<TEvent> expected;
	for (TRecord const& r : c.expected)
		expected.push_back(TEvent{r.type, r.data, r.x, r.y, ModifierBits(c.modState)});
	// Comparing whole vectors also catches surplus, missing and reordered records.
	EXPECT_EQ(Drain(), expected);
}

// The codes are fixed (recorded replays and the toolkit's key table carry them); the cases
// below use their names.
static_assert(TEvent::kIdle == 1 && TEvent::kUnused == 2 && TEvent::kCloseRequested == 3 &&
	TEvent::kQuit == 4 && TEvent::kMouseDown == 5 && TEvent::kMouseExtended == 6 &&
	TEvent::kMouseUp == 7 && TEvent::kMouseMove == 8 && TEvent::kMouseLeave == 9 &&
	TEvent::kKeyDown == 11 && TEvent::kKeyUp == 12 && TEvent::kChar == 13 &&
	TEvent::kUnicodeChar == 14 && TEvent::kActivate == 18 && TEvent::kDisplaySwitched == 19);
// Letters arrive on key down as upper-case codes, which keeps them apart from the function keys:
// kF1 to kF4 are 112 to 115, the same numbers as lower-case 'p' to 's', while 'P' is 80.
static_assert(TEvent::kPaste == 0 && TEvent::kHome == 1 && TEvent::kEnd == 4 &&
	TEvent::kBackspace == 8 && TEvent::kTab == 9 && TEvent::kPageUp == 11 &&
	TEvent::kPageDown == 12 && TEvent::kEnter == 13 && TEvent::kEscape == 27 &&
	TEvent::kLeft == 28 && TEvent::kRight == 29 && TEvent::kUp == 30 && TEvent::kDown == 31 &&
	TEvent::kDelete == 127 && TEvent::kF1 == 112 && TEvent::kF2 == 113 && TEvent::kF3 == 114 &&
	TEvent::kF4 == 115 && TEvent::kFunctionKey == 16);

// The data is the upper-case key code. In byte mode it is a signed byte: for é (233) the
// upper-case É is 201, and 201 - 256 gives the -55 in the table.
constexpr int32_t K = TEvent::kKeyDown;
constexpr int32_t U = TEvent::kKeyUp;
// The same character has two forms. In default mode é (233) arrives as the signed byte 233 - 256 =
// -23, in byte mode as plain 233; what does not fit a byte becomes '?'.
constexpr int32_t C = TEvent::kChar;
// Used in full mode, where one record carries a whole code point: the bytes F0 9F 98 80 give the
// single value 0x1F600.
constexpr int32_t W = TEvent::kUnicodeChar;
constexpr int32_t M = TEvent::kMouseExtended;
// Function keys past F4 have no code on key down.
constexpr int32_t kOtherFunctionKeyDown = 0;
// These values are the data of kMouseExtended records. The primary button has no value here, since
// it is reported with the types kMouseDown and kMouseUp.
constexpr int32_t kSecondaryDown = TPlatform::kSecondaryButtonDown;
constexpr int32_t kSecondaryUp = TPlatform::kSecondaryButtonUp;
constexpr int32_t kTertiaryDown = TPlatform::kTertiaryButtonDown;
constexpr int32_t kTertiaryUp = TPlatform::kTertiaryButtonUp;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keyboard, TranslationTest, ::testing::Values(
	TTranslationCase{"LetterKeyThenCharacterThenKeyUp", kDefaultMode, KMOD_NONE,
		{Down(SDLK_a), Text("a"), Up(SDLK_a)}, {{K, 'A'}, {C, 'a'}, {U, 'A'}}},
	TTranslationCase{"ShiftedLetterKeepsUpperKeyCode", kDefaultMode, KMOD_LSHIFT,
		{Down(SDLK_a), Text("A"), Up(SDLK_a)}, {{K, 'A'}, {C, 'A'}, {U, 'A'}}},
	TTranslationCase{"ShiftedPunctuationArrivesAsCharacter", kDefaultMode, KMOD_LSHIFT,
		{Down(SDLK_1), Text("!"), Up(SDLK_1)}, {{K, '1'}, {C, '!'}, {U, '1'}}},
	TTranslationCase{"ReturnMakesItsOwnCharacter", kDefaultMode, KMOD_NONE,
		{Down(SDLK_RETURN), Up(SDLK_RETURN)},
		{{K, TEvent::kEnter}, {C, TEvent::kEnter}, {U, TEvent::kEnter}}},
	TTranslationCase{"ControlKeysMakeTheirCharacters", kDefaultMode, KMOD_NONE,
		{Down(SDLK_BACKSPACE), Down(SDLK_TAB), Down(SDLK_ESCAPE), Down(SDLK_DELETE)},
		{{K, TEvent::kBackspace}, {C, TEvent::kBackspace}, {K, TEvent::kTab}, {C, TEvent::kTab},
		 {K, TEvent::kEscape}, {C, TEvent::kEscape}, {K, TEvent::kDelete}, {C, TEvent::kDelete}}},
	TTranslationCase{"NavigationKeysMakeTheirCharacters", kDefaultMode, KMOD_NONE,
		{Down(SDLK_HOME), Down(SDLK_END), Down(SDLK_PAGEUP), Down(SDLK_PAGEDOWN)},
		{{K, TEvent::kHome}, {C, TEvent::kHome}, {K, TEvent::kEnd}, {C, TEvent::kEnd},
		 {K, TEvent::kPageUp}, {C, TEvent::kPageUp}, {K, TEvent::kPageDown},
		 {C, TEvent::kPageDown}}},
	TTranslationCase{"Arrows", kDefaultMode, KMOD_NONE,
		{Down(SDLK_LEFT), Down(SDLK_RIGHT), Down(SDLK_UP), Down(SDLK_DOWN), Up(SDLK_UP)},
		{{K, TEvent::kLeft}, {C, TEvent::kLeft}, {K, TEvent::kRight}, {C, TEvent::kRight},
		 {K, TEvent::kUp}, {C, TEvent::kUp}, {K, TEvent::kDown}, {C, TEvent::kDown},
		 {U, TEvent::kUp}}},
	TTranslationCase{"FunctionKeysWithoutCharacter", kDefaultMode, KMOD_NONE,
		{Down(SDLK_F1), Up(SDLK_F1), Down(SDLK_F2), Down(SDLK_F3), Down(SDLK_F4), Up(SDLK_F4),
		 Down(SDLK_F5), Up(SDLK_F12)},
		{{K, TEvent::kF1}, {U, TEvent::kFunctionKey}, {K, TEvent::kF2}, {K, TEvent::kF3},
		 {K, TEvent::kF4}, {U, TEvent::kFunctionKey}, {K, kOtherFunctionKeyDown},
		 {U, TEvent::kFunctionKey}}},
	TTranslationCase{"ModifierKeysAloneAreIdle", kDefaultMode, KMOD_NONE,
		{Down(SDLK_LSHIFT), Up(SDLK_LSHIFT), Down(SDLK_LCTRL)}, {}},
	TTranslationCase{"Latin1CharacterAsSignedByteOthersAsQuestionMark", kDefaultMode, KMOD_NONE,
		{Text("\xC3\xA9"), Text("\xE2\x82\xAC")}, {{C, -23}, {C, '?'}}},
	TTranslationCase{"MalformedTextIsQuestionMark", kDefaultMode, KMOD_NONE,
		{Text("\xFF" "a"), Text("\xC3")}, {{C, '?'}, {C, 'a'}, {C, '?'}}},
	TTranslationCase{"SeveralCharactersInTypingOrder", kDefaultMode, KMOD_NONE,
		{Text("ab")}, {{C, 'a'}, {C, 'b'}}},
	TTranslationCase{"OptionF1TogglesOverlayOnly", kDefaultMode, KMOD_LALT,
		{Down(SDLK_F1)}, {}},
	TTranslationCase{"OptionEnterSwitchesDisplay", kDefaultMode, KMOD_LALT,
		{Down(SDLK_RETURN)}, {{TEvent::kDisplaySwitched, 0}}},

	TTranslationCase{"ByteModeKeyAndCharacterFromText", kByteMode, KMOD_NONE,
		{Down(SDLK_a), Text("a"), Up(SDLK_a)}, {{K, 'A'}, {C, 'a'}, {U, 'A'}}},
	TTranslationCase{"ByteModeLatin1", kByteMode, KMOD_NONE,
		{Text("\xC3\xA9")}, {{K, -55}, {C, 233}}},
	TTranslationCase{"ByteModeAbove255IsQuestionMark", kByteMode, KMOD_NONE,
		{Text("\xE2\x82\xAC"), Text("\xF0\x9F\x98\x80")}, {{K, '?'}, {C, '?'}, {K, '?'}, {C, '?'}}},
	TTranslationCase{"ByteModeKeysWithoutText", kByteMode, KMOD_NONE,
		{Down(SDLK_RETURN), Down(SDLK_LEFT)},
		{{K, TEvent::kEnter}, {C, TEvent::kEnter}, {K, TEvent::kLeft}, {C, TEvent::kLeft}}},

	TTranslationCase{"FullModeAscii", kFullMode, KMOD_NONE,
		{Down(SDLK_a), Text("a"), Up(SDLK_a)}, {{K, 'A'}, {W, 'a'}, {U, 'A'}}},
	TTranslationCase{"FullModeNonAsciiHasNoKeyDown", kFullMode, KMOD_NONE,
		{Text("\xC3\xA9"), Text("\xE2\x82\xAC")}, {{W, 233}, {W, 0x20AC}}},
	TTranslationCase{"FullModeAstralIsOneRecord", kFullMode, KMOD_NONE,
		{Text("\xF0\x9F\x98\x80")}, {{W, 0x1F600}}},
	TTranslationCase{"FullModeKeysWithoutText", kFullMode, KMOD_NONE,
		{Down(SDLK_BACKSPACE), Down(SDLK_ESCAPE)},
		{{K, TEvent::kBackspace}, {W, TEvent::kBackspace}, {K, TEvent::kEscape},
		 {W, TEvent::kEscape}}}),
	[](auto const& info) { return std::string(info.param.name); });

// Each release is followed by a move record at the same point, whichever button it was, while a
// press yields one record. Control turns a click into a secondary one and Option into a tertiary
// one, with Control taking precedence even for the middle button. A window close and SDL's quit
// both arrive as kCloseRequested; kQuit is kept for Exit.
INSTANTIATE_TEST_SUITE_P(Mouse, TranslationTest, ::testing::Values(
	TTranslationCase{"PrimaryReleaseDeliversUpThenMove", kDefaultMode, KMOD_NONE,
		{Press(SDL_BUTTON_LEFT, 10, 20), Release(SDL_BUTTON_LEFT, 11, 21)},
		{{TEvent::kMouseDown, 0, 10, 20}, {TEvent::kMouseUp, 0, 11, 21}, {TEvent::kMouseMove, 0, 11, 21}}},
	TTranslationCase{"RightIsSecondary", kDefaultMode, KMOD_NONE,
		{Press(SDL_BUTTON_RIGHT, 1, 2), Release(SDL_BUTTON_RIGHT, 1, 2)},
		{{M, kSecondaryDown, 1, 2}, {M, kSecondaryUp, 1, 2}, {TEvent::kMouseMove, 0, 1, 2}}},
	TTranslationCase{"MiddleIsTertiary", kDefaultMode, KMOD_NONE,
		{Press(SDL_BUTTON_MIDDLE, 1, 2), Release(SDL_BUTTON_MIDDLE, 1, 2)},
		{{M, kTertiaryDown, 1, 2}, {M, kTertiaryUp, 1, 2}, {TEvent::kMouseMove, 0, 1, 2}}},
	TTranslationCase{"ControlClickIsSecondary", kDefaultMode, KMOD_LCTRL,
		{Press(SDL_BUTTON_LEFT, 3, 4), Release(SDL_BUTTON_LEFT, 3, 4)},
		{{M, kSecondaryDown, 3, 4}, {M, kSecondaryUp, 3, 4}, {TEvent::kMouseMove, 0, 3, 4}}},
	TTranslationCase{"OptionClickIsTertiary", kDefaultMode, KMOD_LALT,
		{Press(SDL_BUTTON_LEFT, 3, 4), Release(SDL_BUTTON_LEFT, 3, 4)},
		{{M, kTertiaryDown, 3, 4}, {M, kTertiaryUp, 3, 4}, {TEvent::kMouseMove, 0, 3, 4}}},
	TTranslationCase{"ControlWinsOverOption", kDefaultMode, SDL_Keymod(KMOD_LCTRL | KMOD_LALT),
		{Press(SDL_BUTTON_MIDDLE, 3, 4)}, {{M, kSecondaryDown, 3, 4}}},
	TTranslationCase{"Motion", kDefaultMode, KMOD_NONE,
		{Motion(7, 8)}, {{TEvent::kMouseMove, 0, 7, 8}}},
	TTranslationCase{"Wheel", kDefaultMode, KMOD_NONE,
		{Wheel(0, 1, false), Wheel(0, -1, false), Wheel(2, 0, false), Wheel(-2, 0, false),
		 Wheel(0, 1, true)},
		{{M, TPlatform::kVerticalWheelPositive, 5, 6}, {M, TPlatform::kVerticalWheelNegative, 5, 6},
		 {M, TPlatform::kHorizontalWheelPositive, 5, 6},
		 {M, TPlatform::kHorizontalWheelNegative, 5, 6},
		 {M, TPlatform::kVerticalWheelNegative, 5, 6}}},
	TTranslationCase{"LeavingTheWindow", kDefaultMode, KMOD_NONE,
		{Window(SDL_WINDOWEVENT_LEAVE)}, {{TEvent::kMouseLeave, 0}}},
	TTranslationCase{"CloseAndQuitRequestsEachReportedOnce", kDefaultMode, KMOD_NONE,
		{Window(SDL_WINDOWEVENT_CLOSE), Quit()},
		{{TEvent::kCloseRequested, 0}, {TEvent::kCloseRequested, 0}}}),
	[](auto const& info) { return std::string(info.param.name); });
// clang-format on

// ---- surrogates ----

TEST_F(PlatformEventTest, FullModeJoinsSurrogatePairAndKeepsLoneLowSurrogate)
{
	SetMode(kFullMode);
	std::vector<TEvent> records;
	// The units go in directly because SDL delivers text as UTF-8, where a pair is one sequence.
	// The high half is remembered in the platform data between the two calls.
	Data().TextUnitRecords(0xD83D, records);
	EXPECT_TRUE(records.empty()) << "a high surrogate waits for its partner";
	Data().TextUnitRecords(0xDE00, records);
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(records[0].mType, TEvent::kUnicodeChar);
	// The halves combine as 0x10000 + (0xD83D - 0xD800) * 0x400 + (0xDE00 - 0xDC00) = 0x10000 +
	// 0xF400 + 0x200 = 0x1F600.
	EXPECT_EQ(records[0].mData, 0x1F600);

	records.clear();
	// The pair above has used up the remembered high half, so this low half has nothing to join
	// and must come through unchanged.
	Data().TextUnitRecords(0xDC05, records);
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(records[0].mType, TEvent::kUnicodeChar);
	EXPECT_EQ(records[0].mData, 0xDC05);
}

TEST_F(PlatformEventTest, ByteModeSurrogateUnitIsQuestionMark)
{
	SetMode(kByteMode);
	std::vector<TEvent> records;
	// Unlike full mode, byte mode does not wait for a partner: the high half alone at once gives a
	// key down and a character, both '?'.
	Data().TextUnitRecords(0xD83D, records);
	ASSERT_EQ(records.size(), 2u);
	EXPECT_EQ(records[0].mType, TEvent::kKeyDown);
	EXPECT_EQ(records[0].mData, '?');
	EXPECT_EQ(records[1].mType, TEvent::kChar);
	EXPECT_EQ(records[1].mData, '?');
}

// ---- GetEvent ----

TEST_F(PlatformEventTest, OptionEnterTogglesFullScreenFlag)
{
	SDL_SetModState(KMOD_LALT);
	EXPECT_FALSE(mPlatform->IsFullscreen());
	Push(Down(SDLK_RETURN));
	EXPECT_EQ(Next().mType, TEvent::kDisplaySwitched);
	EXPECT_TRUE(mPlatform->IsFullscreen());
	// The keypad's Enter has to act like Return, and the second switch must bring the flag back to
	// windowed.
	Push(Down(SDLK_KP_ENTER));
	EXPECT_EQ(Next().mType, TEvent::kDisplaySwitched);
	EXPECT_FALSE(mPlatform->IsFullscreen());
}

TEST_F(PlatformEventTest, QuitIsDeliveredOnceAfterExitThenOrdinaryEvents)
{
	Push(Motion(1, 1));
	// Exit is called after the motion was queued, yet the quit record overtakes it. The motion is
	// not lost: it is the next record.
	mPlatform->Exit(3);
	EXPECT_EQ(Next().mType, TEvent::kQuit);
	EXPECT_EQ(Next(), (TEvent{TEvent::kMouseMove, 0, 1, 1, 0}));
	Push(Down(SDLK_b));
	EXPECT_EQ(Next(), (TEvent{TEvent::kKeyDown, 'B', 0, 0, 0}));
	// Three idle rounds show that the quit is not reported again once it has been delivered. No
	// text was pushed for the B key, so no character follows either.
	for (int i = 0; i < 3; ++i)
		EXPECT_EQ(Next().mType, TEvent::kIdle);
}

TEST_F(PlatformEventTest, QuitComesBeforeCloseRequestAndQueuedRecords)
{
	Push(Down(SDLK_RETURN));
	EXPECT_EQ(Next().mType, TEvent::kKeyDown); // the character stays queued
	// The flag is set directly, so that a quit, a close request and a queued record are all
	// pending at the same moment and the next three calls show their order.
	Data().mCloseRequested = true;
	mPlatform->Exit(0);
	EXPECT_EQ(Next().mType, TEvent::kQuit);
	EXPECT_EQ(Next().mType, TEvent::kCloseRequested);
	EXPECT_EQ(Next(), (TEvent{TEvent::kChar, TEvent::kEnter, 0, 0, 0}));
}

TEST_F(PlatformEventTest, MovesAndDragsRedrawTheScreenSoTheDrawnCursorFollows)
{
	// The cursor is drawn with each frame, and a frame is drawn only for an invalid screen:
	// a dialog that changes nothing else would leave the cursor behind the mouse.
	// The platform counts its milliseconds from its start: it starts again on the fake clock.
	TManualTimeSource time;
	TScopedTimeSource scoped(time);
	// The old platform is destroyed before the new one is built. The assignment alone would
	// construct the second while the first is still alive.
	mPlatform.reset();
	mPlatform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
	TRecordingRenderer* recorder = TRecordingRenderer::Install();
	TWindowManager* manager = mPlatform->GetWindowManager();
	ASSERT_NE(manager, nullptr);
	manager->SetScreen(new TScreen);
	SDL_Event drag = Motion(30, 40);
	// A drag is a motion with a button held. It is expected to give the same kMouseMove record and
	// the same redraw as a plain motion.
	drag.motion.state = SDL_BUTTON_LMASK;
	for (SDL_Event const& motion : {Motion(10, 20), drag}) {
		// The manual clock stands still unless it is moved, so time is advanced before each draw.
		time.AdvanceMs(100);
		manager->DrawStack();
		// The screen has to be valid at this point, otherwise the check after the motion would
		// pass without the motion having caused anything.
		ASSERT_FALSE(manager->IsInvalid()) << "the frame brought the screen up to date";
		uint32_t frames = recorder->GetFrameCount();
		Push(motion);
		ASSERT_EQ(Next().mType, TEvent::kMouseMove);
		EXPECT_TRUE(manager->IsInvalid()) << "button state " << motion.motion.state;
		time.AdvanceMs(100);
		manager->DrawStack();
		// Exactly one more frame than before the motion: the redraw happened, and it happened
		// once.
		EXPECT_EQ(recorder->GetFrameCount(), frames + 1) << "button state " << motion.motion.state;
	}
}

TEST_F(PlatformEventTest, IdleRoundRunsPlatformTasksWithoutSleepingInForeground)
{
	TManualTimeSource time;
	TScopedTimeSource scoped(time);
	int runs = 0;
	mPlatform->AdoptTask(new TCountingTask(runs));
	EXPECT_EQ(Next().mType, TEvent::kIdle);
	EXPECT_EQ(Next().mType, TEvent::kIdle);
	// One run for each idle round. The count stays at 2 below, because a call that returns a real
	// record does not run the tasks.
	EXPECT_EQ(runs, 2);
	EXPECT_EQ(time.SleepCount(), 0u);

	// Records made from an SDL event are not idle rounds.
	Push(Motion(2, 3));
	EXPECT_EQ(Next().mType, TEvent::kMouseMove);
	EXPECT_EQ(runs, 2);
}

TEST_F(PlatformEventTest, FocusChangesReachTheGameAndTheSoundManager)
{
	TSoundManager* sound = mPlatform->GetSoundManager();
	ASSERT_NE(sound, nullptr);
	EXPECT_TRUE(sound->IsInitialised());
	EXPECT_TRUE(mPlatform->IsForeground());

	struct TStep {
		Uint8 windowEvent;
		int32_t data;
	};
	// Losing and gaining alternate, so each event really changes the state. Minimising counts as
	// losing the foreground and restoring as regaining it.
	for (TStep step : {TStep{SDL_WINDOWEVENT_FOCUS_LOST, 0}, TStep{SDL_WINDOWEVENT_FOCUS_GAINED, 1},
	                   TStep{SDL_WINDOWEVENT_MINIMIZED, 0}, TStep{SDL_WINDOWEVENT_RESTORED, 1}}) {
		Push(Window(step.windowEvent));
		EXPECT_EQ(Next(), (TEvent{TEvent::kActivate, step.data, 0, 0, 0}));
		EXPECT_EQ(mPlatform->IsForeground(), step.data == 1);
		EXPECT_EQ(sound->IsActive(), step.data == 1);
	}
}

TEST_F(PlatformEventTest, BackgroundIdleBacksOffTo1000MsAndResetsInForeground)
{
	TManualTimeSource time;
	TScopedTimeSource scoped(time);

	Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
	ASSERT_EQ(Next().mType, TEvent::kActivate);
	std::vector<uint32_t> sleeps;
	// The delay grows by 10 ms a round: round 0 sleeps 10 ms and round 99 sleeps 1000 ms. Two more
	// rounds show that it stays there and does not reach 1010.
	for (int i = 0; i < 102; ++i) {
		ASSERT_EQ(Next().mType, TEvent::kIdle);
		sleeps.push_back(time.LastSleepMs());
	}
	ASSERT_EQ(time.SleepCount(), 102u);
	for (size_t i = 0; i < 100; ++i)
		EXPECT_EQ(sleeps[i], 10u * (i + 1)) << "round " << i;
	EXPECT_EQ(sleeps[100], 1000u);
	EXPECT_EQ(sleeps[101], 1000u);

	Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
	ASSERT_EQ(Next().mType, TEvent::kActivate);
	// This idle round is needed: it is what resets the delay. It must not sleep itself, so the
	// sleep count stays at 102.
	EXPECT_EQ(Next().mType, TEvent::kIdle);
	EXPECT_EQ(time.SleepCount(), 102u) << "no sleep in the foreground";

	Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
	ASSERT_EQ(Next().mType, TEvent::kActivate);
	EXPECT_EQ(Next().mType, TEvent::kIdle);
	EXPECT_EQ(time.LastSleepMs(), 10u) << "the first foreground idle reset the delay";
}

TEST_F(PlatformEventTest, ModifiersAreReadWhenTheRecordIsBuilt)
{
	// The right-hand keys are used here, since the table uses the left ones. No event is pushed,
	// so even an idle record carries the modifiers; 7 is shift, control and option together.
	SDL_SetModState(SDL_Keymod(KMOD_RSHIFT | KMOD_RCTRL | KMOD_RALT | KMOD_GUI));
	EXPECT_EQ(Next().mModifiers, 7) << "Super/Command is not reported";
}

// ---- timer ----

TEST(PlatformTimerTest, CountsFromPlatformDataConstructionAndClamps)
{
	TManualTimeSource time;
	TScopedTimeSource scoped(time);
	// The clock starts at five seconds, not zero, so that a timer returning the clock's absolute
	// time would fail the first check.
	time.SetMicroseconds(5'000'000);
	TPlatformData data(0, nullptr, false);
	EXPECT_EQ(TPlatform::Timer(), 0u);
	time.AdvanceMs(1234);
	EXPECT_EQ(TPlatform::Timer(), 1234u);
	// The elapsed time is now 1234 + 0xFFFFFFFF ms, which no longer fits 32 bits. Plain truncation
	// would give 1233; the timer has to stay at its maximum.
	time.AdvanceMs(0xFFFFFFFFull);
	EXPECT_EQ(TPlatform::Timer(), 0xFFFFFFFFu);
	time.AdvanceMs(1'000'000);
	EXPECT_EQ(TPlatform::Timer(), 0xFFFFFFFFu) << "never wraps";
	// The clock is set back to one second, four seconds before the start. An unsigned difference
	// would turn into a huge number here.
	time.SetMicroseconds(1'000'000);
	EXPECT_EQ(TPlatform::Timer(), 0u) << "before the start reads as 0";
}

// The start stays after the platform data is gone, but it is a time of the clock it was read
// from: a clock installed afterwards counts from its own zero.
TEST(PlatformTimerTest, AClockInstalledLaterCountsFromItsOwnStart)
{
	{
		// The inner block ends the platform data, the scoped installation and the clock itself, in
		// that order, before the second clock is installed.
		TManualTimeSource before;
		TScopedTimeSource scoped(before);
		before.SetMicroseconds(5'000'000);
		TPlatformData data(0, nullptr, false);
	}
	TManualTimeSource later;
	later.SetMicroseconds(8'000'000);
	TScopedTimeSource scoped(later);
	// 8,000,000 microseconds are 8000 ms. Had the earlier start of five seconds still been
	// subtracted, the result would be 3000.
	EXPECT_EQ(TPlatform::Timer(), 8000u);
}

} // namespace
