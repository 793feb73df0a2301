// The text input: filters, limits, caret placement and movement, backspace, password
// display and the caret blink, through typed events on a running manager. The text is UTF-8:
// typed Latin-1 characters are stored as whole sequences and removed whole.
#include "textwidgets_testutil.h"

#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/listener.h"
#include "toolkit/widgets/textinput.h"
#include "window/windowmanager.h"

#include <gtest/gtest.h>

#include <memory>

using OvGUI::TextInput;

namespace {

class CountingListener : public OvGUI::Listener {
public:
	void textChanged(TextInput*) override { ++changes; }
	int changes = 0;
};

class TextInputTest : public textwidgettest::TextWidgetTest {
protected:
	void SetUp() override
	{
		TextWidgetTest::SetUp();
		if (HasFatalFailure())
			return;
		input.setPixAlPos(kLeft, kTop);
		input.setPixWidth(kWidth);
		input.setListener(&listener);
		Add(&input);
		Layout();
		// A click makes the field active, so that typed characters reach it.
		Down(kLeft + kWidth - 2, kTop + 5);
		Up(kLeft + kWidth - 2, kTop + 5);
		ASSERT_TRUE(input.isActive());
	}

	void TypeAll(std::string const& s)
	{
		for (char c : s)
			Type(static_cast<unsigned char>(c));
	}

	int Width(std::string const& s) { return font()->getStringWidth(s.c_str()); }
	OvGUI::Font* font() { return OvGUI::Fonts::instance()->getFont(0); }

	static constexpr int kLeft = 100;
	static constexpr int kTop = 100;
	static constexpr int kWidth = 200;
	TextInput input;
	CountingListener listener;
};

TEST_F(TextInputTest, FiltersAcceptOnlyTheirCharacters)
{
	enum Filter { kNone, kLettersOrNumbers, kName, kPassword };
	struct Case {
		Filter filter;
		std::vector<int> typed;
		char const* expected; // UTF-8
	};
	Case const cases[] = {
		{kLettersOrNumbers, {'a', 'Z', '5', ' ', '-', '_', 0xE9, 0xB0}, "aZ5 "},
		{kNone, {'~', '\\', 'a', 0xE9, 31}, "~a"},
		{kName, {'a', '_', ' ', '9', '!', '.', '-', '@', 0xE9}, "a_ 9"},
		// Latin-1 bytes become their two-byte UTF-8 sequences.
		{kPassword, {'!', '\\', 0xE9, '~', 31, 127, 0xFF}, "!\\\xC3\xA9~\xC3\xBF"},
	};
	for (Case const& c : cases) {
		input.setText("");
		input.moveCursorToEnd();
		input.setLettersOrNumbersOnly(c.filter == kLettersOrNumbers);
		input.setQuillmoorNameOnly(c.filter == kName);
		input.setQuillmoorPasswordOnly(c.filter == kPassword);
		for (int ch : c.typed)
			Type(ch);
		EXPECT_STREQ(input.getText().c_str(), c.expected) << "filter " << c.filter;
	}
}

TEST_F(TextInputTest, NameCharacterTable)
{
	for (int c = -128; c < 128; ++c) {
		bool refused = c < 32 ||
			std::string("!@#$%^&*()><\\\"'[]{}|?/+=~`.,;:-").find(char(c)) != std::string::npos;
		EXPECT_EQ(TextInput::isValidQuillmoorNameChar(char(c)), !refused) << c;
	}
}

TEST_F(TextInputTest, CharacterLimitAndBoxWidthRefuseWholeCharacters)
{
	input.setCharacterLimit(8);
	TypeAll("iiiiiiiii");
	EXPECT_STREQ(input.getText().c_str(), "iiiiiiii");

	// The limit counts characters, not bytes, and a refused character leaves nothing behind.
	input.setText("");
	input.moveCursorToEnd();
	input.setQuillmoorPasswordOnly(true);
	input.setCharacterLimit(3);
	for (int i = 0; i < 4; ++i)
		Type(0xE9);
	EXPECT_STREQ(input.getText().c_str(), "\xC3\xA9\xC3\xA9\xC3\xA9");
	EXPECT_EQ(input.getCaret(), 3);

	// Without a limit the box width less the pads decides.
	input.setQuillmoorPasswordOnly(false);
	input.setCharacterLimit(-1);
	input.setText("");
	input.moveCursorToEnd();
	for (int i = 0; i < 100; ++i)
		Type('W');
	std::string text = input.getText().c_str();
	ASSERT_FALSE(text.empty());
	EXPECT_LE(Width(text), kWidth - 6);
	EXPECT_GT(Width(text + "W"), kWidth - 6);
}

TEST_F(TextInputTest, CaretKeysInsertionAndBackspace)
{
	TypeAll("abc");
	EXPECT_EQ(listener.changes, 3);
	Key(TEvent::kLeft);
	Key(TEvent::kLeft);
	EXPECT_EQ(input.getCaret(), 1);
	Type('X');
	EXPECT_STREQ(input.getText().c_str(), "aXbc");
	EXPECT_EQ(input.getCaret(), 2);
	Type(TEvent::kBackspace);
	EXPECT_STREQ(input.getText().c_str(), "abc");
	EXPECT_EQ(input.getCaret(), 1);
	Key(TEvent::kLeft);
	Key(TEvent::kLeft); // stays at 0
	int changes = listener.changes;
	Type(TEvent::kBackspace);
	EXPECT_STREQ(input.getText().c_str(), "abc");
	EXPECT_EQ(listener.changes, changes);
	for (int i = 0; i < 5; ++i)
		Key(TEvent::kRight);
	EXPECT_EQ(input.getCaret(), 3);
}

TEST_F(TextInputTest, BackspaceRemovesAWholeUtf8Character)
{
	input.setQuillmoorPasswordOnly(true);
	Type('a');
	Type(0xE9);
	Type(0xFC);
	Key(TEvent::kLeft);
	Type(TEvent::kBackspace); // removes the é (two bytes) in front of the caret
	EXPECT_STREQ(input.getText().c_str(), "a\xC3\xBC");
	EXPECT_EQ(input.getCaret(), 1);
	Key(TEvent::kRight);
	Type(TEvent::kBackspace);
	Type(TEvent::kBackspace);
	EXPECT_STREQ(input.getText().c_str(), "");
}

TEST_F(TextInputTest, UnicodeCharactersArriveWhole)
{
	// In the platform's Unicode mode characters come as code points, not bytes.
	input.setQuillmoorPasswordOnly(true);
	for (int32_t cp : {int32_t('a'), 0x142, 0x1F600})
		Event(TEvent::kUnicodeChar, 0, 0, cp);
	EXPECT_STREQ(input.getText().c_str(), "a\xC5\x82\xF0\x9F\x98\x80");
	EXPECT_EQ(input.getCaret(), 3);
	Type(TEvent::kBackspace);
	EXPECT_STREQ(input.getText().c_str(), "a\xC5\x82");
}

TEST_F(TextInputTest, SetTextKeepsTheLongestFittingStartAndTellsNobody)
{
	input.setCharacterLimit(4);
	EXPECT_TRUE(input.setText("abcd"));
	EXPECT_FALSE(input.setText("abcdefg"));
	EXPECT_STREQ(input.getText().c_str(), "abcd");
	// Cut at a character boundary, never inside a sequence; a stray byte counts as one.
	EXPECT_FALSE(input.setText("\xC3\xA9\xC3\xA9x\xFFyz"));
	EXPECT_STREQ(input.getText().c_str(), "\xC3\xA9\xC3\xA9x\xFF");
	input.setCharacterLimit(-1);
	std::string wide(300, 'W');
	EXPECT_FALSE(input.setText(wide.c_str()));
	std::string kept = input.getText().c_str();
	EXPECT_LE(Width(kept), kWidth - 6);
	EXPECT_GT(Width(kept + "W"), kWidth - 6);
	EXPECT_EQ(listener.changes, 0);
	EXPECT_EQ(input.getCaret(), 0);
}

TEST_F(TextInputTest, ACaretBeyondTheEndActsAsTheEnd)
{
	input.setText("abcdef");
	input.moveCursorToEnd();
	input.setText("ab");
	Type('c');
	EXPECT_STREQ(input.getText().c_str(), "abc");
	EXPECT_EQ(input.getCaret(), 3);
	input.moveCursorToEnd();
	input.setText("a");
	Type(TEvent::kBackspace);
	EXPECT_STREQ(input.getText().c_str(), "");
}

TEST_F(TextInputTest, ClickPutsTheCaretBeforeTheFirstCharacterRightOfThePointer)
{
	input.setText("WiW");
	int w1 = Width("W");
	int w2 = Width("Wi");
	int w3 = Width("WiW");
	struct Case {
		int lx;
		int caret;
	};
	// The middle of character i (1-based) lies at w(i) + pad - (w(i) - w(i-1)) / 2.
	Case const cases[] = {
		{0, 0},
		{w1 + 3 - w1 / 2 - 1, 0},
		{w1 + 3 - w1 / 2, 1},
		{w2 + 3 - (w2 - w1) / 2, 2},
		{w3 + 3 - (w3 - w2) / 2 - 1, 2},
		{w3 + 3 - (w3 - w2) / 2, 3},
		{kWidth - 1, 3},
	};
	for (Case const& c : cases) {
		Down(kLeft + c.lx, kTop + 5);
		Up(kLeft + c.lx, kTop + 5);
		EXPECT_EQ(input.getCaret(), c.caret) << c.lx;
	}
}

TEST_F(TextInputTest, PasswordBoxPlacesTheCaretAfterItsAsterisks)
{
	input.setPasswordBox(true);
	input.setQuillmoorPasswordOnly(true);
	TypeAll("se");
	Type(0xE9);
	TypeAll("ct");
	EXPECT_STREQ(TextInput::getAsteriskString(input.getText()).c_str(), "*****");
	Key(TEvent::kLeft);
	Key(TEvent::kLeft);
	DrawOnly(&input);
	// The caret is a one-pixel black band from top + 3 to bottom - 3.
	int caretX = kLeft + 3 + Width("***");
	bool found = false;
	for (auto const& rec : mRecorder->GetRecords(TRecordingRenderer::kDrawVertices)) {
		if (rec.mTexture || rec.mVertices.empty())
			continue;
		float x1 = 1e9f, x2 = -1e9f, y1 = 1e9f;
		for (auto const& v : rec.mVertices) {
			x1 = std::min(x1, v.mPos.x);
			x2 = std::max(x2, v.mPos.x);
			y1 = std::min(y1, v.mPos.y);
		}
		if (x2 - x1 == 1 && int(y1) == kTop + 3)
			found = found || int(x1) == caretX;
	}
	EXPECT_TRUE(found) << "no caret at " << caretX;
}

TEST_F(TextInputTest, CaretBlinksHalfASecondWhileActiveAndHeightFollowsTheFont)
{
	EXPECT_EQ(input.getPixHeight(), font()->getHeightPix() + 2);
	EXPECT_TRUE(input.isCaretVisible());
	int flips = 0;
	bool last = input.isCaretVisible();
	int firstFlipFrame = -1;
	for (int frame = 1; frame <= 64; ++frame) {
		Frame(16);
		if (input.isCaretVisible() != last) {
			++flips;
			last = input.isCaretVisible();
			if (firstFlipFrame < 0)
				firstFlipFrame = frame;
		}
	}
	// 32 frames of 16 ms pass 0.5 s; the activation frame started the count.
	EXPECT_GE(firstFlipFrame, 30);
	EXPECT_LE(firstFlipFrame, 33);
	EXPECT_EQ(flips, 2);
	// A press elsewhere deactivates the field and hides the caret.
	Down(700, 500);
	Up(700, 500);
	EXPECT_FALSE(input.isActive());
	EXPECT_FALSE(input.isCaretVisible());
}

TEST_F(TextInputTest, ASecretFieldTellsTheWindowManagerWhileItHasTheKeyboard)
{
	// The replay asks the window manager whether the keys typed now are secret.
	TWindowManager* wm = TWindowManager::GetInstance();
	ASSERT_NE(wm, nullptr);
	EXPECT_FALSE(wm->HasSecretInputFocus()) << "an ordinary field";
	input.setPasswordBox(true);
	EXPECT_TRUE(wm->HasSecretInputFocus()) << "made a password box while active";
	input.setPasswordBox(false);
	input.setQuillmoorPasswordOnly(true);
	EXPECT_TRUE(wm->HasSecretInputFocus()) << "the account-password filter is secret too";

	// A second password field below the first: a click on it activates it before the first
	// one lets go of the keyboard.
	auto other = std::make_unique<TextInput>();
	other->setPasswordBox(true);
	other->setPixAlPos(kLeft, kTop + 100);
	other->setPixWidth(kWidth);
	M()->addWindow(other.get());
	Layout();
	Down(kLeft + 5, kTop + 105);
	Up(kLeft + 5, kTop + 105);
	ASSERT_TRUE(other->isActive());
	ASSERT_FALSE(input.isActive());
	EXPECT_TRUE(wm->HasSecretInputFocus()) << "the second field's word stands";
	Down(700, 500);
	Up(700, 500);
	EXPECT_FALSE(wm->HasSecretInputFocus()) << "a press elsewhere took the keyboard";

	Down(kLeft + 5, kTop + 105);
	Up(kLeft + 5, kTop + 105);
	ASSERT_TRUE(wm->HasSecretInputFocus());
	M()->getRoot()->removeWindow(other.get());
	other.reset();
	EXPECT_FALSE(wm->HasSecretInputFocus()) << "the field went away while it had the keyboard";
}

} // namespace
