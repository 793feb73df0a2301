// Replay recording in the real main loop on a real window: what is typed into a password field
// (a toolkit text input in password mode, and the framework's password edit of the demo
// "edits" dialog) never reaches the replay file, while what is typed into an ordinary field
// does. The clicks and keys are SDL events pushed between frames, as the window system sends
// them; each step waits for what the fields then hold.
#include "qmlib/platform/tempfolders.h"

#include "app/platform.h"
#include "base/config.h"
#include "base/debug.h"
#include "base/event.h"
#include "base/task.h"
#include "platform/platformdata.h"
#include "render/renderer.h"
#include "script/windowscript.h"
#include "widgets/textedit.h"
#include "window/modalwindow.h"
#include "window/windowmanager.h"
#include "realwindow_testutil.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/widgets/textinput.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "support/sourcedir.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Starts DoModal on a dialog file in the window script's coroutine and returns to the
// program's loop, which then drives the dialog.
char const kOpenDialog[] = "return function() gValue = DoModal(gFile) end";

void Push(SDL_Event event)
{
	SDL_PushEvent(&event);
}

// The left button goes down or up at the point. The toolkit takes one button change a frame
// and keeps at most two waiting, so a click's release is sent once its press has been seen.
void PushButton(int x, int y, bool down)
{
	SDL_Event e{};
	e.type = SDL_MOUSEMOTION;
	e.motion.x = x;
	e.motion.y = y;
	Push(e);
	e = SDL_Event{};
	e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
	e.button.button = SDL_BUTTON_LEFT;
	e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
	e.button.clicks = 1;
	e.button.x = x;
	e.button.y = y;
	Push(e);
}

void PushKey(SDL_Keycode key, char const* text)
{
	SDL_Event e{};
	e.key.keysym.sym = key;
	e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
	e.type = SDL_KEYDOWN;
	e.key.state = SDL_PRESSED;
	Push(e);
	if (text) {
		SDL_Event t{};
		t.type = SDL_TEXTINPUT;
		std::strncpy(t.text.text, text, sizeof t.text.text - 1);
		Push(t);
	}
	e.type = SDL_KEYUP;
	e.key.state = SDL_RELEASED;
	Push(e);
}

// Lower-case letters, each as its key and its character.
void PushLetters(char const* letters)
{
	for (char const* p = letters; *p; ++p) {
		char text[2] = {*p, 0};
		PushKey(SDL_Keycode(*p), text);
	}
}

// One step of the scenario: what it does, then what must be seen before the next one.
struct TStep {
	char const* name;
	std::function<void()> act;
	std::function<bool()> done;
};

// Runs the steps between frames on the main loop's thread; when they are through, or when
// one of them has waited past the deadline, it asks the window to close, which ends the loop.
class ScenarioTask : public TTask {
public:
	ScenarioTask(std::vector<TStep> steps, std::string& failedStep)
		: steps(std::move(steps)), failedStep(failedStep)
	{
	}

	bool DoTask() override
	{
		if (closing)
			return true;
		auto now = std::chrono::steady_clock::now();
		if (!started) {
			started = true;
			deadline = now + std::chrono::seconds(60);
			steps[0].act();
		}
		while (next < steps.size() && steps[next].done()) {
			if (++next < steps.size())
				steps[next].act();
		}
		if (next < steps.size() && now > deadline)
			failedStep = steps[next].name;
		if (next == steps.size() || now > deadline) {
			closing = true;
			SDL_Event e{};
			e.type = SDL_WINDOWEVENT;
			e.window.event = SDL_WINDOWEVENT_CLOSE;
			Push(e);
		}
		return true;
	}

private:
	std::vector<TStep> steps;
	std::string& failedStep;
	size_t next = 0;
	bool started = false;
	bool closing = false;
	std::chrono::steady_clock::time_point deadline;
};

// The key and character records of a replay file, as (type, data); empty when the file is
// damaged.
std::vector<std::pair<int32_t, int32_t>> TypedRecords(std::string const& bytes)
{
	std::vector<std::pair<int32_t, int32_t>> typed;
	size_t at = 0;
	auto need = [&](size_t n) { return at + n <= bytes.size(); };
	auto int32 = [&]() {
		uint32_t v = 0;
		for (int i = 0; i < 4; ++i)
			v |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
		at += 4;
		return int32_t(v);
	};
	if (!need(8))
		return {};
	int32(); // version
	int32_t count = int32();
	for (int32_t i = 0; i < count; ++i) {
		if (!need(1))
			return {};
		switch (uint8_t(bytes[at++])) {
		case OvGUI::SaveReplay::kTagEvent: {
			if (!need(20))
				return {};
			int32_t data = int32();
			int32(); // modifiers
			int32_t type = int32();
			int32(); // x
			int32(); // y
			if (type == TEvent::kKeyDown || type == TEvent::kKeyUp || type == TEvent::kChar)
				typed.emplace_back(type, data);
			break;
		}
		case OvGUI::SaveReplay::kTagMouseDelta: at += 2; break;
		case OvGUI::SaveReplay::kTagFrame: break;
		case OvGUI::SaveReplay::kTagTimer: at += 4; break;
		case OvGUI::SaveReplay::kTagTimerDelta: at += 1; break;
		case OvGUI::SaveReplay::kTagSeed: at += 4; break;
		default: return {};
		}
		if (at > bytes.size())
			return {};
	}
	return typed;
}

class ReplayX11Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY"))
			GTEST_SKIP() << "needs an X server (DISPLAY)";
		folders = std::make_unique<platformtest::TTempFolders>();
		std::string data = std::string(QM_SOURCE_DIR) + "/data";
		setenv("VELLUMKIT_RESOURCES", data.c_str(), 1);
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
		// The replay file is written to the desktop folder.
		std::filesystem::create_directories(folders->Desktop());
		platform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
		platform->InitSound();
		// Loaded already: the start-up loading steps are not part of these tests.
		OvGUI::Manager::finishedLoading = true;
		OvGUI::installGameHooks(&hooks);
		new OvGUI::Manager(kWidth, kHeight, -1, true, "replay x11 test");
		name = std::make_unique<OvGUI::TextInput>();
		secret = std::make_unique<OvGUI::TextInput>();
		secret->setPasswordBox(true);
		for (auto [field, top] : {std::pair{name.get(), 100}, std::pair{secret.get(), 160}}) {
			field->setPixAlPos(100, top);
			field->setPixWidth(200);
			OvGUI::Manager::instance()->addWindow(field);
		}
		// Recording is a developer's tool: cheat mode only.
		TPlatform::SetConfig(TPlatform::kCheatMode, "1");
		OvGUI::SaveReplay::instance()->setSaving(true);
		ASSERT_TRUE(OvGUI::SaveReplay::instance()->isSaving());
		replayFile = folders->Desktop() / "sabrenautsreplay";
	}

	void TearDown() override
	{
		if (!platform)
			return;
		for (OvGUI::TextInput* field : {name.get(), secret.get()})
			if (field && field->getParent())
				field->getParent()->removeWindow(field);
		name.reset();
		secret.reset();
		gametest::DeleteManagerAndSingletons();
		platform.reset();
		TRenderer::DeleteInstance();
		SDL_Quit();
		folders.reset();
	}

	SabrGameHooks hooks;
	std::unique_ptr<platformtest::TTempFolders> folders;
	std::unique_ptr<TPlatform> platform;
	std::unique_ptr<OvGUI::TextInput> name;
	std::unique_ptr<OvGUI::TextInput> secret;
	std::filesystem::path replayFile;
};

TEST_F(ReplayX11Test, NothingTypedIntoAPasswordFieldReachesTheReplayFile)
{
	TWindowManager* wm = TWindowManager::GetInstance();
	ASSERT_NE(wm, nullptr);
	auto* script = dynamic_cast<TWindowScript*>(wm->GetScript());
	ASSERT_NE(script, nullptr);
	size_t const modals = wm->GetModalCount();
	auto edit = [wm](char const* editName) {
		TModalWindow* top = wm->GetTopModalWindow();
		return static_cast<TTextEdit*>(top ? top->GetChildWindow(editName, -1) : nullptr);
	};
	auto holds = [](TTextEdit* e, char const* text) {
		return e && std::string(e->GetText().c_str()) == text;
	};

	std::vector<TStep> steps = {
		{"press on the name field", [] { PushButton(150, 105, true); },
			[&] { return name->isActive(); }},
		{"type into it",
			[] {
				PushButton(150, 105, false);
				PushLetters("abc");
			},
			[&] { return std::string(name->getText().c_str()) == "abc"; }},
		{"press on the password field", [] { PushButton(150, 165, true); },
			[&] { return secret->isActive() && !name->isActive(); }},
		{"type the password",
			[] {
				PushButton(150, 165, false);
				PushLetters("xyz");
			},
			[&] { return std::string(secret->getText().c_str()) == "xyz"; }},
		{"press beside the fields", [] { PushButton(700, 550, true); },
			[&] { return !secret->isActive(); }},
		{"open the framework's edits dialog",
			[script] {
				PushButton(700, 550, false);
				script->SetGlobalString("gFile", "dialogs/edits.lua");
				script->DoLuaString(kOpenDialog);
			},
			[&] { return wm->GetModalCount() > modals && wm->GetFocus() == edit("player"); }},
		{"type into its name edit", [] { PushLetters("q"); },
			[&] { return holds(edit("player"), "\xC3\x86r\xC3\xB8sk\xC3\xB8" "bingq"); }},
		{"tab to its password edit", [] { PushKey(SDLK_TAB, nullptr); },
			[&] { return edit("password") && wm->GetFocus() == edit("password"); }},
		{"type the password", [] { PushLetters("w"); },
			[&] { return holds(edit("password"), "sesamew"); }},
		{"close the dialog", [] { PushKey(SDLK_ESCAPE, nullptr); },
			[&] { return wm->GetModalCount() == modals; }},
	};
	std::string failedStep;
	platform->AdoptTask(new ScenarioTask(std::move(steps), failedStep));
	OvGUI::Manager::instance()->run();
	ASSERT_EQ(failedStep, "") << "the step did not come about within a minute";

	std::ifstream file(replayFile, std::ios::binary);
	ASSERT_TRUE(file) << replayFile;
	std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	auto typed = TypedRecords(bytes);
	ASSERT_FALSE(typed.empty()) << "no key in the replay, or a damaged file";
	std::set<std::pair<int32_t, int32_t>> seen(typed.begin(), typed.end());
	for (char c : std::string("abcq")) {
		SCOPED_TRACE(std::string("typed into an ordinary field: ") + c);
		EXPECT_TRUE(seen.count({TEvent::kKeyDown, c - 32}));
		EXPECT_TRUE(seen.count({TEvent::kChar, c}));
		EXPECT_TRUE(seen.count({TEvent::kKeyUp, c - 32}));
	}
	for (char c : std::string("xyzw")) {
		SCOPED_TRACE(std::string("typed into a password field: ") + c);
		EXPECT_FALSE(seen.count({TEvent::kKeyDown, c - 32}));
		EXPECT_FALSE(seen.count({TEvent::kChar, c}));
		EXPECT_FALSE(seen.count({TEvent::kKeyUp, c - 32}));
	}
}

// The cheat access code can be typed anywhere, and only its last character tells that it was
// the code: the replay keeps what was typed before and after it, and a near miss, but no key
// or character of the code itself.
TEST_F(ReplayX11Test, TheCheatAccessCodeNeverReachesTheReplayFile)
{
	TPlatform::SetConfig(kCheatAccessCode, "pyrnelk");
	bool cheatKeysOn = false;
	SetDbgSink([&cheatKeysOn](EDbgLevel, char const* line) {
		if (std::string(line).find("Cheat keys on") != std::string::npos)
			cheatKeysOn = true;
	});
	// Events are handled in the order they come: once a later one shows, the keys before it
	// have been seen.
	std::vector<TStep> steps = {
		{"press beside the fields", [] { PushButton(700, 550, true); },
			[&] { return !name->isActive() && !secret->isActive(); }},
		{"type a near miss of the code, then the code",
			[] {
				PushButton(700, 550, false);
				PushLetters("pyrxpyrnelk");
			},
			[&] { return cheatKeysOn; }},
		{"type after it, then press on the name field",
			[] {
				PushLetters("ab");
				PushButton(150, 105, true);
			},
			[&] { return name->isActive(); }},
	};
	std::string failedStep;
	platform->AdoptTask(new ScenarioTask(std::move(steps), failedStep));
	OvGUI::Manager::instance()->run();
	SetDbgSink(nullptr);
	ASSERT_EQ(failedStep, "") << "the step did not come about within a minute";

	std::ifstream file(replayFile, std::ios::binary);
	ASSERT_TRUE(file) << replayFile;
	std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	std::vector<std::pair<int32_t, int32_t>> want;
	for (char c : std::string("pyrxab"))
		for (auto record : {std::pair{TEvent::kKeyDown, c - 32}, std::pair{TEvent::kChar, int32_t(c)},
				 std::pair{TEvent::kKeyUp, c - 32}})
			want.emplace_back(record);
	EXPECT_EQ(TypedRecords(bytes), want);
}

} // namespace
