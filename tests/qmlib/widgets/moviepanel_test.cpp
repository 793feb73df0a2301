// The movie panel over the movie service: the built-in service cannot start a movie, so the
// script's callers take their image fallback; a service that can start one suspends the
// window stack's drawing until the movie is stopped.
#include "qmlib/widgets/widgetscript_testutil.h"

#include "widgets/moviepanel.h"
#include "widgets/movieservice.h"

#include <string>
#include <vector>
#include "support/logexpect.h"
#include "support/sourcedir.h"

namespace {

class TRecordingMovieService : public TMovieService {
public:
	bool Start(str name, bool loop, bool withStrings, bool allowInput) override
	{
		mCalls.push_back(std::string("start ") + name.c_str() + (loop ? " loop" : "") +
		                 (withStrings ? " strings" : "") + (allowInput ? " input" : ""));
		mPlaying = mCanStart;
		return mCanStart;
	}
	bool IsPlaying() override { return mPlaying; }
	void Stop() override
	{
		mCalls.push_back("stop");
		mPlaying = false;
	}

	bool mCanStart = true;
	bool mPlaying = false;
	std::vector<std::string> mCalls;
};

class MoviePanelTest : public WidgetScriptTest {
protected:
	void SetUp() override
	{
		WidgetScriptTest::SetUp();
		AddFile("movies/intro.swf", "FWS not really a movie");
		TFile::ScanFolderForResources((std::string(QM_SOURCE_DIR) + "/tests/data/images").c_str(), "img/");
	}

	// One turn of the program's loop: the platform's idle round (which runs the script's
	// task), then the window stack.
	void Turn()
	{
		mNow += 16000;
		mTimeSource.SetMicroseconds(mNow);
		TEvent event{};
		mPlatform->GetEvent(&event);
		mManager->HandleEvent(&event);
	}

	void TearDown() override
	{
		TMovieService::SetInstance(nullptr);
		WidgetScriptTest::TearDown();
	}

	// Whether the window stack draws a frame of an invalidated screen 20 ms later.
	bool Draws()
	{
		mNow += 20000;
		mTimeSource.SetMicroseconds(mNow);
		mManager->InvalidateScreen();
		uint32_t before = mRecorder->GetFrameCount();
		mManager->DrawStack();
		return mRecorder->GetFrameCount() > before;
	}

	uint64_t mNow = 2000000;
	TRecordingMovieService mService;
};

TEST_F(MoviePanelTest, TheBuiltInServiceCannotStartAMovieSoNothingIsSuspended)
{
	Run("gStarted = StartMovie('movies/intro.swf', true, false) gPlaying = IsMoviePlaying() StopMovie()");
	EXPECT_EQ(G("gStarted"), "false");
	EXPECT_EQ(G("gPlaying"), "false");
	EXPECT_EQ(mScript->GetMovie(), nullptr);
	EXPECT_TRUE(DbgHas("movie movies/intro.swf cannot start"));
	EXPECT_FALSE(gbFlashPlaying);
	EXPECT_TRUE(Draws());
}

TEST_F(MoviePanelTest, ASplashScreenShowsItsImageWhenTheMovieCannotStart)
{
	mTimeSource.SetMicroseconds(mNow);
	Run("return function() DisplaySplash('movies/intro.swf', 'img/rgba.png', 200) done = true end");
	ASSERT_TRUE(mScript->CoroutineActive());
	EXPECT_EQ(G("inMovie"), "false");
	TWindow* splash = mManager->GetTopModalWindow()->GetChildWindow("splashimage", -1);
	ASSERT_NE(splash, nullptr);
	EXPECT_EQ(splash->GetWindowWidth(), 64);
	for (int i = 0; i < 40 && G("done") == "nil"; ++i)
		Turn();
	EXPECT_EQ(G("done"), "true");
	EXPECT_EQ(mManager->GetTopModalWindow(), mModal);
	EXPECT_GE(mNow, 2200000u) << "the image stays up for the time given";
}

TEST_F(MoviePanelTest, AStartedMovieSuspendsDrawingUntilItStops)
{
	TMovieService::SetInstance(&mService);
	Run("gStarted = StartMovie('movies/intro.swf', true, false)");
	EXPECT_EQ(G("gStarted"), "true");
	EXPECT_EQ(mService.mCalls, (std::vector<std::string>{"start movies/intro.swf strings"}));
	EXPECT_TRUE(gbFlashPlaying);
	EXPECT_FALSE(Draws());
	Run("gPlaying = IsMoviePlaying()");
	EXPECT_EQ(G("gPlaying"), "true");

	// The movie ends by itself: still kept, drawing still suspended until it is stopped.
	mService.mPlaying = false;
	Run("gPlaying = IsMoviePlaying()");
	EXPECT_EQ(G("gPlaying"), "false");
	EXPECT_FALSE(Draws());
	Run("StopMovie()");
	EXPECT_EQ(mScript->GetMovie(), nullptr);
	EXPECT_EQ(mService.mCalls.back(), "stop");
	EXPECT_FALSE(gbFlashPlaying);
	EXPECT_TRUE(Draws());
}

TEST_F(MoviePanelTest, MoviesThatCannotStartAreDroppedAtOnce)
{
	TMovieService::SetInstance(&mService);
	struct Case {
		char const* call;
		bool reachesService;
	};
	mService.mCanStart = false;
	TExpectLogErrors notFound("movie movies/absent.swf not found", 1);
	for (Case const& c : {Case{"StartMovie('')", false}, Case{"StartMovie()", false},
	                      Case{"StartMovie('movies/absent.swf')", false},
	                      Case{"StartMovie('movies/intro.swf', false, true)", true}}) {
		mService.mCalls.clear();
		Run((std::string("gStarted = ") + c.call).c_str());
		EXPECT_EQ(G("gStarted"), "false") << c.call;
		EXPECT_EQ(mService.mCalls.size(), c.reachesService ? 1u : 0u) << c.call;
		EXPECT_EQ(mScript->GetMovie(), nullptr);
		EXPECT_TRUE(Draws()) << c.call;
	}
}

TEST_F(MoviePanelTest, ACloseRequestStopsThePlayingMovieBeforeGetEventReturnsIt)
{
	// The program's loop may end on the event, or keep it from the window stack: the movie
	// has stopped by the time the loop sees it.
	TMovieService::SetInstance(&mService);
	Run("StartMovie('movies/intro.swf')");
	ASSERT_NE(mScript->GetMovie(), nullptr);
	ASSERT_FALSE(Draws()) << "drawing waits for the movie";
	mPlatform->GetPlatformData()->mCloseRequested = true;
	TEvent event{};
	mPlatform->GetEvent(&event);
	EXPECT_EQ(event.mType, TEvent::kCloseRequested);
	EXPECT_EQ(mScript->GetMovie(), nullptr);
	ASSERT_FALSE(mService.mCalls.empty());
	EXPECT_EQ(mService.mCalls.back(), "stop");
	EXPECT_TRUE(Draws());
}

TEST_F(MoviePanelTest, AQuitRequestOrTheScriptsEndStopsAKeptMovie)
{
	TMovieService::SetInstance(&mService);
	Run("StartMovie('movies/intro.swf')");
	ASSERT_NE(mScript->GetMovie(), nullptr);
	mScript->CloseRequested();
	EXPECT_EQ(mScript->GetMovie(), nullptr);
	EXPECT_EQ(mService.mCalls.back(), "stop");
	EXPECT_TRUE(Draws());

	// A panel deleted while its movie plays lets the stack draw again.
	{
		TFlashHost host("movies/intro.swf");
		ASSERT_TRUE(host.Start(false, false, false));
		EXPECT_FALSE(Draws());
	}
	EXPECT_TRUE(Draws());
	EXPECT_FALSE(gbFlashPlaying);
}

} // namespace
