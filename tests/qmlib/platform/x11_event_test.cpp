// A real X server (Xvfb): xdotool types a key and clicks in the window, and the records
// arrive through GetEvent.
#include "base/event.h"
#include "app/platform.h"
#include "platform/platformdata.h"
#include "support/poll.h"

#include <gtest/gtest.h>
// After gtest: the X11 headers define macros (None, Bool) that gtest uses as names.
#include <SDL.h>
#include <SDL_syswm.h>

#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs xdotool with the arguments (no shell) and returns its exit status, -1 when it could
// not be started.
int RunXdotool(std::vector<std::string> args)
{
	args.insert(args.begin(), "xdotool");
	std::vector<char*> argv;
	for (std::string& a : args)
		argv.push_back(a.data());
	argv.push_back(nullptr);
	pid_t pid = 0;
	if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
		return -1;
	int status = 0;
	if (waitpid(pid, &status, 0) != pid)
		return -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Describe(std::vector<TEvent> const& events)
{
	std::ostringstream out;
	for (TEvent const& e : events)
		out << " {" << e.mType << "," << e.mData << "," << e.mX << "," << e.mY << "}";
	return out.str();
}

class X11EventTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!getenv("DISPLAY"))
			GTEST_SKIP() << "needs an X server (DISPLAY)";
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
		mPlatform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
		mPlatform->SetDisplay(320, 240, false);
	}

	void TearDown() override
	{
		mPlatform.reset();
		SDL_Quit();
	}

	// Pulls events for up to the given real time, keeping those that are not idle.
	void Pump(uint32_t ms, std::vector<TEvent>& out)
	{
		uint64_t end = SDL_GetTicks64() + ms;
		TEvent e;
		while (SDL_GetTicks64() < end) {
			mPlatform->GetEvent(&e);
			if (e.mType != TEvent::kIdle)
				out.push_back(e);
		}
	}

	std::unique_ptr<TPlatform> mPlatform;
};

// True when wanted occurs in got in order (other records may come between).
bool ContainsInOrder(std::vector<TEvent> const& got, std::vector<TEvent> const& wanted)
{
	size_t next = 0;
	for (TEvent const& e : got) {
		if (next < wanted.size() && e.mType == wanted[next].mType && e.mData == wanted[next].mData &&
		    e.mX == wanted[next].mX && e.mY == wanted[next].mY)
			++next;
	}
	return next == wanted.size();
}

TEST_F(X11EventTest, TypedKeyAndClickArriveAsRecords)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	ASSERT_TRUE(SDL_GetWindowWMInfo(mPlatform->GetPlatformData()->GetWindow(), &info)) << SDL_GetError();
	ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
	std::string window = std::to_string(info.info.x11.window);

	std::vector<TEvent> got;
	// Without a window manager the window gets the keyboard only when it is given the focus,
	// which xdotool can do once the server has mapped the window: it is asked until it can.
	int focus = -1;
	testpoll::Clock::time_point const deadline = testpoll::Clock::now() + testpoll::kPatience;
	while ((focus = RunXdotool({"windowfocus", "--sync", window})) != 0 &&
	       testpoll::Clock::now() < deadline)
		Pump(100, got);
	ASSERT_EQ(focus, 0) << "xdotool could not focus the window";
	Pump(100, got);
	got.clear();

	ASSERT_EQ(RunXdotool({"key", "a"}), 0);
	ASSERT_EQ(RunXdotool({"mousemove", "--window", window, "40", "50", "click", "1"}), 0);

	std::vector<TEvent> const wanted = {
		{TEvent::kKeyDown, 'A', 0, 0, 0},
		{TEvent::kChar, 'a', 0, 0, 0},
		{TEvent::kKeyUp, 'A', 0, 0, 0},
		{TEvent::kMouseDown, 0, 40, 50, 0},
		{TEvent::kMouseUp, 0, 40, 50, 0},
		{TEvent::kMouseMove, 0, 40, 50, 0},
	};
	// Key records carry the mouse position of the moment; compare only type and data there.
	auto matches = [&] {
		std::vector<TEvent> normalised = got;
		for (TEvent& e : normalised) {
			if (e.mType == TEvent::kKeyDown || e.mType == TEvent::kKeyUp || e.mType == TEvent::kChar)
				e.mX = e.mY = 0;
		}
		return ContainsInOrder(normalised, wanted);
	};
	testpoll::Clock::time_point const typed = testpoll::Clock::now() + testpoll::kPatience;
	while (!matches() && testpoll::Clock::now() < typed)
		Pump(50, got);
	EXPECT_TRUE(matches()) << "expected key A down, 'a', key A up, click at 40,50; got:" << Describe(got);
}

} // namespace
