#include "support/logexpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "base/debug.h"

// The active expectations, innermost last. Errors may be logged from any thread that the
// test started, so the list has its own lock.
class TLogErrorWatch {
public:
	static TLogErrorWatch& Get()
	{
		static TLogErrorWatch watch;
		return watch;
	}

	void Push(TExpectLogErrors* expectation)
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mActive.push_back(expectation);
	}

	void Remove(TExpectLogErrors* expectation)
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mActive.erase(std::remove(mActive.begin(), mActive.end(), expectation), mActive.end());
	}

	int Seen(TExpectLogErrors const* expectation)
	{
		std::lock_guard<std::mutex> lock(mMutex);
		return expectation->mSeen;
	}

	void OnLine(EDbgLevel level, char const* text)
	{
		if (level != EDbgLevel::kError)
			return;
		std::string line(text ? text : "");
		{
			std::lock_guard<std::mutex> lock(mMutex);
			for (auto it = mActive.rbegin(); it != mActive.rend(); ++it) {
				if (line.find((*it)->mText) != std::string::npos) {
					++(*it)->mSeen;
					return;
				}
			}
		}
		ADD_FAILURE() << "unexpected error in the debug log: \"" << line
		              << "\" (declare it with TExpectLogErrors when the test causes it)";
	}

private:
	std::mutex mMutex;
	std::vector<TExpectLogErrors*> mActive;
};

TExpectLogErrors::TExpectLogErrors(std::string text, int count) :
	mText(std::move(text)), mCount(count)
{
	TLogErrorWatch::Get().Push(this);
}

TExpectLogErrors::~TExpectLogErrors()
{
	TLogErrorWatch::Get().Remove(this);
	if (mCount == kAnyNumber)
		return;
	if (mCount == kOneOrMore)
		EXPECT_GE(mSeen, 1) << "expected an error in the debug log containing \"" << mText << "\"";
	else
		EXPECT_EQ(mSeen, mCount) << "errors in the debug log containing \"" << mText << "\"";
}

int TExpectLogErrors::Seen() const
{
	return TLogErrorWatch::Get().Seen(this);
}

namespace {

void Watch()
{
	SetDbgWatcher([](EDbgLevel level, char const* text) { TLogErrorWatch::Get().OnLine(level, text); });
}

// Each test starts with the log as the program left it at its start, whatever ran before:
// lines written once per run (WriteDbgErrorOnce) are written once per test, so a test that
// expects such a line sees it; lines go to standard error; and the watcher is this one, so
// that a test that set a sink or a watcher of its own and failed before taking it away does
// not blind the tests after it.
class TFreshLogPerTest : public testing::EmptyTestEventListener {
	void OnTestStart(testing::TestInfo const&) override
	{
		ResetDbgRepeats();
		SetDbgSink(nullptr);
		Watch();
	}
};

} // namespace

void WatchLogErrors()
{
	Watch();
	testing::UnitTest::GetInstance()->listeners().Append(new TFreshLogPerTest);
}
