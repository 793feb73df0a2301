#pragma once

// A standard stream that takes nothing for a while: a pipe of one page put in its place, which
// the test reads only when it drains it (a stalled terminal or log collector). The stream is
// given back as it was when the object goes.

#include "support/poll.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

namespace teststream {

class TStalledStream {
public:
	explicit TStalledStream(int descriptor) : mDescriptor(descriptor)
	{
		int ends[2];
		if (pipe(ends) != 0)
			return;
		fcntl(ends[1], F_SETPIPE_SZ, 4096);
		mCapacity = fcntl(ends[1], F_GETPIPE_SZ);
		fcntl(ends[0], F_SETFL, O_NONBLOCK);
		mSaved = dup(descriptor);
		dup2(ends[1], descriptor);
		close(ends[1]);
		mReader = ends[0];
	}
	~TStalledStream()
	{
		if (mSaved >= 0) {
			dup2(mSaved, mDescriptor);
			close(mSaved);
		}
		if (mReader >= 0)
			close(mReader);
	}
	TStalledStream(TStalledStream const&) = delete;
	TStalledStream& operator=(TStalledStream const&) = delete;

	bool Ready() const { return mReader >= 0 && mCapacity > 0; }
	// What the pipe holds (a page, unless the system gives more).
	int Capacity() const { return mCapacity; }

	// Everything the stream has taken since the last drain.
	std::string Drain()
	{
		std::string got;
		char bytes[8192];
		for (ssize_t n; (n = read(mReader, bytes, sizeof bytes)) > 0;)
			got.append(bytes, size_t(n));
		return got;
	}

	// Waits for writing (which writes far more than the pipe holds) to come back without the
	// stream being read, then drains what the stream took meanwhile. A writer that waited for
	// the stream would not come back: the pipe is read then until it does, so that the test
	// ends all the same. Whether it came back unread is told in `returned`.
	std::string DrainAfter(std::future<void>& writing, bool& returned)
	{
		returned = writing.wait_for(testpoll::kPatience) == std::future_status::ready;
		std::string const taken = Drain();
		if (!returned)
			testpoll::Poll([&] {
				Drain();
				return writing.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
			});
		return taken;
	}

private:
	int mDescriptor;
	int mSaved = -1;
	int mReader = -1;
	int mCapacity = 0;
};

} // namespace teststream
