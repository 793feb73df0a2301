#include "widgets/textedit.h"

#include "text/textgraphic.h"
#include "qmlib/widgets/widget_testutil.h"
#include "support/logexpect.h"

namespace {

using Texts = std::vector<std::string>;

class TextEditTest : public WidgetTestBase {
protected:
	// An edit named name in parent (the dialog by default), 200 x 20, from a style.
	TTextEdit* Make(char const* name, TMapStyle style = TMapStyle(), TWindow* parent = nullptr)
	{
		auto* edit = new TTextEdit;
		(parent ? parent : mDialog)->AdoptChild(edit, true);
		style.mStrings["name"] = name;
		style.mNumbers.emplace("w", 200);
		style.mNumbers.emplace("h", 20);
		edit->Init(style);
		return edit;
	}

	void Focus(TTextEdit* edit) { mManager->SetFocus(edit); }

	// Sends input to the focus window as the platform does. Tokens: a UTF-8 character is
	// typed; "<L>", "<R>", "<D>" (Delete), "<B>" (Backspace), "<T>" (Tab), "<E>" (Return)
	// are keys.
	void Type(std::string const& input)
	{
		for (size_t i = 0; i < input.size();) {
			if (input[i] == '<' && i + 2 < input.size() && input[i + 2] == '>') {
				char k = input[i + 1];
				if (k == 'L' || k == 'R' || k == 'D')
					Event(TEvent::kKeyDown, 0, 0, k == 'L' ? TEvent::kLeft : k == 'R' ? TEvent::kRight : TEvent::kDelete);
				else
					Event(TEvent::kUnicodeChar, 0, 0,
						k == 'B' ? TEvent::kBackspace : k == 'T' ? TEvent::kTab : TEvent::kEnter);
				i += 3;
				continue;
			}
			uint32_t step = TTextEdit::StepLength(input.c_str(), uint32_t(i));
			str character(input.c_str() + i, step);
			Event(TEvent::kUnicodeChar, 0, 0, int32_t(str::to_utf32(character.c_str())));
			i += step;
		}
	}

	std::string Shown(TTextEdit* edit) { return edit->GetTextGraphic()->GetText().c_str(); }
};

// ---- typing ----

TEST_F(TextEditTest, KeySequencesGiveTextCursorAndMessages)
{
	struct {
		char const* mName;
		TMapStyle mStyle;
		char const* mLabel;
		char const* mInput;
		char const* mText;
		uint32_t mCursor;
		size_t mMessages; // kTextEditChanged posted
	} cases[] = {
	    {"bytes: length 5 takes four", {{"length", 5}}, "", "abcde", "abcd", 4, 4},
	    {"characters: utf8 length 5 takes five", {{"length", 5}, {"utf8", 1}}, "", "a\xC3\xA9" "bcdx", "a\xC3\xA9" "bcd", 6, 5},
	    {"default limit: nine bytes", {}, "", "0123456789", "012345678", 9, 9},
	    {"default limit: ten characters in utf8", {{"utf8", 1}}, "", "\xC3\xA9" "123456789x", "\xC3\xA9" "123456789", 11, 10},
	    {"insert at the cursor", {}, "ac", "<L>b", "abc", 2, 1},
	    {"backspace and delete", {}, "abcd", "<L><L><B><D>", "ad", 1, 1},
	    {"backspace at the start is refused", {}, "ab", "<L><L><B>", "ab", 0, 0},
	    {"left at the start and right at the end stay", {}, "ab", "<R><L><L><L>", "ab", 0, 0},
	    {"delete takes a whole two-byte character", {{"utf8", 1}}, "x\xC3\xA9y", "<L><L><D>", "xy", 1, 0},
	    {"backspace takes a whole two-byte character", {{"utf8", 1}}, "x\xC3\xA9", "<B>", "x", 1, 1},
	    {"tab moves no text", {}, "a", "<T>", "a", 1, 0},
	    {"control bytes are refused", {}, "", "\x01\x1F", "", 0, 0},
	    {"high characters only in utf8 or password mode", {}, "", "\xC3\xA9", "", 0, 0},
	    {"password mode keeps the character", {{"password", 1}}, "", "\xC3\xA9", "\xC3\xA9", 2, 1},
	    {"a character that no font draws is refused", {{"utf8", 1}}, "", "\xE4\xB8\xAD" "a", "a", 1, 1},
	};
	for (auto& c : cases) {
		SCOPED_TRACE(c.mName);
		c.mStyle.mStrings["label"] = c.mLabel;
		c.mStyle.mBools["utf8"] = c.mStyle.mNumbers.count("utf8") != 0;
		c.mStyle.mBools["password"] = c.mStyle.mNumbers.count("password") != 0;
		TTextEdit* edit = Make("e", c.mStyle);
		Focus(edit);
		Type(c.mInput);
		EXPECT_EQ(edit->GetText(), str(c.mText));
		EXPECT_EQ(edit->GetCursor(), c.mCursor);
		EXPECT_EQ(Dispatch(), Texts(c.mMessages, "7 e"));
		mDialog->OrphanChild(edit);
		delete edit;
	}
}

TEST_F(TextEditTest, IgnoredCharactersAreDroppedButStillReported)
{
	TMapStyle style;
	style.mStrings["ignore"] = "-";
	TTextEdit* edit = Make("pin", style);
	Focus(edit);
	Type("1-2");
	EXPECT_EQ(edit->GetText(), str("12"));
	EXPECT_EQ(Dispatch(), Texts(3, "7 pin"));
}

TEST_F(TextEditTest, PastedTextIsCutAndFiltered)
{
	// What a paste does with the clipboard's text. (The clipboard is the system's, tested with
	// the display; here, without one, it reads as the empty text, so the filter is given the
	// texts.)
	struct {
		bool mUtf8;
		int32_t mLength;
		char const* mIgnore;
		char const* mClipboard;
		bool mAccepted;
		char const* mInserted;
	} const cases[] = {
	    {false, 10, "-", "12-34", true, "1234"},
	    {false, 5, "", "abcdefgh", true, "abcde"}, // one more than typing allows
	    {false, 0, "", "abcdefgh", true, "abcdefgh"},
	    {false, 10, "", "a\tb\nc", true, "abc"},
	    {false, 10, "", "\xC3\xA9", false, ""},
	    {false, 10, "", "", false, ""},
	    {true, 3, "\xC3\xA9", "\xC3\xA9" "x\xC3\xA9" "yz", true, "x"},
	    {true, 10, "", "ab\xF0", true, "ab\xF0"},
	    {false, 10, "-", "--", true, ""},
	};
	for (auto const& c : cases) {
		TMapStyle style{{"length", c.mLength}};
		style.mBools["utf8"] = c.mUtf8;
		style.mStrings["ignore"] = c.mIgnore;
		TTextEdit* edit = Make("e", style);
		str text = c.mClipboard;
		EXPECT_EQ(edit->FilterPaste(&text), c.mAccepted) << c.mClipboard;
		if (c.mAccepted) {
			EXPECT_EQ(text, str(c.mInserted)) << c.mClipboard;
		}
	}
}

TEST_F(TextEditTest, ReturnIsLeftToTheDialog)
{
	TTextEdit* edit = Make("e");
	Focus(edit);
	Type("<E>");
	EXPECT_EQ(Dispatch(), Texts{"2 "}) << "the dialog's default action, no change message";
}

TEST_F(TextEditTest, APasswordShowsOneStarPerByte)
{
	TMapStyle style;
	style.mBools["password"] = true;
	style.mBools["utf8"] = true;
	style.mStrings["label"] = "secret";
	TTextEdit* edit = Make("pw", style);
	EXPECT_EQ(Shown(edit), "******") << "the starting label is hidden too";
	edit->SetText("ab\xC3\xA9");
	EXPECT_EQ(Shown(edit), "****");
	EXPECT_EQ(edit->GetText(), str("ab\xC3\xA9"));
	Focus(edit);
	Type("<B>");
	EXPECT_EQ(edit->GetText(), str("ab"));
}

TEST_F(TextEditTest, KeysAreSecretOnlyWhileAPasswordEditHasTheFocus)
{
	// What records input (the replay) asks the manager whether the keys are secret now.
	TMapStyle secret{{"x", 10}, {"y", 40}};
	secret.mBools["password"] = true;
	TTextEdit* name = Make("name", TMapStyle{{"x", 10}, {"y", 5}});
	TTextEdit* password = Make("pw", secret);
	EXPECT_FALSE(mManager->HasSecretInputFocus());
	Focus(name);
	EXPECT_FALSE(mManager->HasSecretInputFocus());
	Type("<T>");
	ASSERT_EQ(mManager->GetFocus(), password);
	EXPECT_TRUE(mManager->HasSecretInputFocus()) << "Tab moved the focus into the password";
	Type("<T>");
	ASSERT_EQ(mManager->GetFocus(), name);
	EXPECT_FALSE(mManager->HasSecretInputFocus()) << "and out of it";
	Focus(password);
	mDialog->OrphanChild(password);
	delete password;
	EXPECT_FALSE(mManager->HasSecretInputFocus()) << "the focused password went away";
}

TEST_F(TextEditTest, KeysOtherThanEditingKeysAreSwallowedUnlessModified)
{
	TTextEdit* edit = Make("e");
	Focus(edit);
	struct {
		char mKey;
		uint32_t mModifiers;
		bool mHandled;
	} const cases[] = {
	    {'A', 0, true}, {'A', 4, false}, {'A', 2, false}, {'A', 1, true}, {'[', 0, false},
	    {TEvent::kF1, 0, false},
	    // Paste while the clipboard reads as the empty text (no display here): nothing changes,
	    // and the key is answered like any other.
	    {'V', 2, false}, {TEvent::kPaste, 0, true},
	};
	edit->SetText("keep");
	for (auto const& c : cases) {
		EXPECT_EQ(edit->OnKeyDown(c.mKey, c.mModifiers), c.mHandled) << int(c.mKey) << " " << c.mModifiers;
		EXPECT_EQ(edit->GetText(), str("keep"));
	}
	EXPECT_TRUE(Dispatch().empty());
}

TEST_F(TextEditTest, MalformedUtf8IsSteppedWithinTheText)
{
	// A lone lead byte typed in password mode, and texts that end inside a sequence: every
	// step stops at the end of the text.
	// An edit without a text graphic (no size) takes any byte: it has no font to ask.
	TMapStyle style{{"h", 0}};
	style.mBools["password"] = true;
	TExpectLogErrors zeroSized("text window of size(0,0): named 'e'", 1);
	TTextEdit* edit = Make("e", style);
	ASSERT_EQ(edit->GetTextGraphic(), nullptr);
	Focus(edit);
	EXPECT_TRUE(edit->OnChar('\xC3'));
	EXPECT_EQ(edit->GetText(), str("\xC3"));
	EXPECT_EQ(edit->GetCursor(), 1u) << "the cursor moves by the byte inserted";
	EXPECT_TRUE(edit->OnChar('a'));
	EXPECT_EQ(edit->GetText(), str("\xC3" "a"));
	EXPECT_EQ(edit->GetCursor(), 2u);

	struct {
		char const* mText;
		char const* mKeys;
		char const* mAfter;
		uint32_t mCursor;
	} const cases[] = {
	    {"ab\xF0", "<L>", "ab\xF0", 2},  // back over the cut-off sequence
	    {"ab\xF0", "<B>", "ab", 2},
	    {"ab\xE2\x82", "<L><D>", "ab", 2},
	    {"\xF0" "a", "<L>", "\xF0" "a", 0}, // one four-byte lead swallows the rest
	    {"\xF0", "<L><R>", "\xF0", 1},
	};
	for (auto const& c : cases) {
		edit->SetText(c.mText);
		Type(c.mKeys);
		EXPECT_EQ(edit->GetText(), str(c.mAfter)) << c.mKeys;
		EXPECT_EQ(edit->GetCursor(), c.mCursor) << c.mKeys;
	}
	EXPECT_EQ(TTextEdit::CountCharacters("ab\xF0"), 3u);
	EXPECT_EQ(TTextEdit::StepLength("\xE2\x82", 0), 2u);
	EXPECT_EQ(TTextEdit::StepLength("x", 5), 0u);
}

// ---- the blinking cursor ----

TEST_F(TextEditTest, TheCursorBlinksOnTheFakeClockWhileFocused)
{
	TTextEdit* edit = Make("e");
	edit->SetText("ab");
	struct {
		uint32_t mClock;
		bool mFocused;
		char const* mShown;
	} const steps[] = {
	    {1000, true, "ab"},          // 1000 mod 800 = 200: hidden
	    {1300, true, "ab<cursor>"},  // 500: drawn
	    {1599, true, "ab<cursor>"},  //
	    {1600, true, "ab"},          // 0
	    {2000, true, "ab"},          // 400: still hidden
	    {2001, true, "ab<cursor>"},  // 401
	    {2100, false, "ab"},         // not focused: never drawn
	};
	uint32_t now = 0;
	for (auto const& step : steps) {
		mTimeSource.AdvanceMs(step.mClock - now);
		now = step.mClock;
		mManager->SetFocus(step.mFocused ? static_cast<TWindow*>(edit) : mDialog);
		edit->UpdateText();
		EXPECT_EQ(Shown(edit), step.mShown) << step.mClock;
		if (step.mFocused) {
			EXPECT_EQ(edit->IsCursorShown(), std::string(step.mShown).find("<cursor>") != std::string::npos);
		}
	}
	Focus(edit);
	Type("<L>");
	mTimeSource.AdvanceMs(2300 - now);
	edit->UpdateText();
	EXPECT_EQ(Shown(edit), "a<cursor>b") << "the tag sits at the cursor";
}

TEST_F(TextEditTest, TheDialogsTasksRedrawTheCursor)
{
	TTextEdit* edit = Make("e");
	edit->SetText("ab");
	Focus(edit);
	// The edit's animation runs every 200 ms on the dialog's clock.
	for (int i = 0; i < 4; ++i) {
		mTimeSource.AdvanceMs(100);
		mDialog->DoModalProcess(TTask::kUpdateContext);
	}
	ASSERT_EQ(edit->GetBlinkClock().GetTime(), 400u);
	EXPECT_EQ(Shown(edit), "ab");
	mTimeSource.AdvanceMs(200);
	mDialog->DoModalProcess(TTask::kUpdateContext);
	EXPECT_EQ(Shown(edit), "ab<cursor>");
}

// ---- the Tab ring ----

TEST_F(TextEditTest, TabMovesAlongTheDialogsEditsSkippingHiddenOnes)
{
	// Apart from each other and from the corner: a key a window leaves unhandled is also
	// offered to the windows lying beneath the event's point (0, 0).
	auto* panel = new TWindow;
	mDialog->AdoptChild(panel, true);
	panel->SetWindowPos(0, 30);
	panel->SetWindowSize(400, 25);
	TTextEdit* first = Make("first", TMapStyle{{"x", 10}, {"y", 5}});
	TTextEdit* second = Make("second", TMapStyle{{"x", 10}}, panel);
	TTextEdit* third = Make("third", TMapStyle{{"x", 10}, {"y", 60}});
	ASSERT_TRUE(first->GetEditList());
	EXPECT_EQ(*first->GetEditList(), (TTextEdit::TEditList{first, second, third}))
	    << "one list for the dialog, in registration order, through other windows too";
	EXPECT_EQ(third->GetEditList(), first->GetEditList());

	second->SetFlags(second->GetFlags() & ~TWindow::kVisibleFlag);
	struct {
		TTextEdit* mFrom;
		TTextEdit* mTo;
	} const steps[] = {{first, third}, {third, first}};
	for (auto const& step : steps) {
		Focus(step.mFrom);
		Type("<T>");
		EXPECT_EQ(mManager->GetFocus(), step.mTo) << step.mFrom->GetName().c_str();
	}

	// Hiding the panel hides the second; with every other edit hidden the focus stays.
	second->SetFlags(second->GetFlags() | TWindow::kVisibleFlag);
	panel->SetFlags(panel->GetFlags() & ~TWindow::kVisibleFlag);
	third->SetFlags(third->GetFlags() & ~TWindow::kVisibleFlag);
	Focus(first);
	Type("<T>");
	EXPECT_EQ(mManager->GetFocus(), first);

	mDialog->OrphanChild(third);
	delete third;
	EXPECT_EQ(*first->GetEditList(), (TTextEdit::TEditList{first, second}));
	EXPECT_TRUE(Dispatch().empty());
}

TEST_F(TextEditTest, ANewEditJoinsOneListEvenWhenTheDialogHoldsTwo)
{
	// A registered in the dialog; B registered in another modal window, then moved (with
	// its panel) into the dialog: the dialog now holds two lists.
	TTextEdit* a = Make("a", TMapStyle{{"x", 10}, {"y", 5}});
	TModalWindow other;
	auto* panel = new TWindow;
	other.AdoptChild(panel, true);
	panel->SetWindowPos(0, 40);
	panel->SetWindowSize(300, 30);
	TTextEdit* b = Make("b", TMapStyle{{"x", 10}}, panel);
	other.OrphanChild(panel);
	mDialog->AdoptChild(panel, true);
	ASSERT_NE(a->GetEditList(), b->GetEditList());

	TTextEdit* c = Make("c", TMapStyle{{"x", 10}, {"y", 80}});
	EXPECT_EQ(c->GetEditList(), b->GetEditList()) << "the first list found, newest window first";
	EXPECT_EQ(*a->GetEditList(), TTextEdit::TEditList{a}) << "and no other";
	mDialog->OrphanChild(c);
	delete c;
	EXPECT_EQ(*b->GetEditList(), TTextEdit::TEditList{b});
	EXPECT_EQ(*a->GetEditList(), TTextEdit::TEditList{a});
}

TEST_F(TextEditTest, AnEditOutsideADialogRegistersWhenItGetsOne)
{
	auto* panel = new TWindow;
	auto* edit = new TTextEdit;
	panel->AdoptChild(edit, true);
	EXPECT_FALSE(edit->GetEditList());
	mDialog->AdoptChild(panel, true);
	EXPECT_FALSE(edit->GetEditList()) << "the panel was adopted, not the edit";
	EXPECT_TRUE(edit->OnKeyDown('A', 0));
	ASSERT_TRUE(edit->GetEditList());
	EXPECT_EQ(edit->GetEditList()->size(), 1u);
}

} // namespace
