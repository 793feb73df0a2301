#pragma once

// The X clipboard seen from another program (xclip), for tests whose own process copies or
// pastes through SDL. A program that owns the clipboard hands its text over only while its
// event loop runs: the caller's pump() is called between two looks at the other program, and
// every wait is for what can be seen (output, exit) against the shared deadline.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "support/poll.h"

extern char** environ;

namespace xclipboardtest {

// A running xclip whose standard input or output is a pipe of the test's.
class XClip {
public:
	// reading: "xclip -o" prints the clipboard; otherwise "xclip -i" offers what it is given
	// for one paste, then ends.
	explicit XClip(bool reading)
	{
		int fds[2];
		if (pipe2(fds, O_CLOEXEC) != 0)
			return;
		int const ours = reading ? fds[0] : fds[1];
		int const theirs = reading ? fds[1] : fds[0];
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, theirs, reading ? STDOUT_FILENO : STDIN_FILENO);
		std::vector<char const*> argv = {"xclip", "-selection", "clipboard", "-quiet"};
		if (reading)
			argv.push_back("-o");
		else
			argv.insert(argv.end(), {"-i", "-loops", "1"});
		argv.push_back(nullptr);
		if (posix_spawnp(&mPid, "xclip", &actions, nullptr, const_cast<char* const*>(argv.data()),
				environ) != 0)
			mPid = -1;
		posix_spawn_file_actions_destroy(&actions);
		close(theirs);
		mPipe = ours;
		if (reading)
			fcntl(mPipe, F_SETFL, O_NONBLOCK);
	}

	~XClip()
	{
		if (mPipe >= 0)
			close(mPipe);
		if (mPid > 0 && !mExited) {
			kill(mPid, SIGKILL);
			waitpid(mPid, nullptr, 0);
		}
	}

	XClip(XClip const&) = delete;
	XClip& operator=(XClip const&) = delete;

	bool Started() const { return mPid > 0; }

	// Gives the text to an "xclip -i" and closes its input: from then on it takes the
	// clipboard.
	void Offer(std::string const& text)
	{
		size_t done = 0;
		while (mPipe >= 0 && done < text.size()) {
			ssize_t n = write(mPipe, text.data() + done, text.size() - done);
			if (n <= 0)
				break;
			done += size_t(n);
		}
		if (mPipe >= 0)
			close(mPipe);
		mPipe = -1;
	}

	// Collects output and looks for the exit; true once it has ended.
	bool Poll()
	{
		if (mPid <= 0 || mExited)
			return true;
		if (mPipe >= 0) {
			char buffer[4096];
			ssize_t n;
			while ((n = read(mPipe, buffer, sizeof buffer)) > 0)
				mOutput.append(buffer, size_t(n));
		}
		int status = 0;
		if (waitpid(mPid, &status, WNOHANG) == mPid) {
			mExited = true;
			mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
			if (mPipe >= 0) {
				char buffer[4096];
				ssize_t n;
				while ((n = read(mPipe, buffer, sizeof buffer)) > 0)
					mOutput.append(buffer, size_t(n));
			}
		}
		return mExited;
	}

	int Status() const { return mStatus; }
	std::string const& Output() const { return mOutput; }

private:
	pid_t mPid = -1;
	int mPipe = -1;
	bool mExited = false;
	int mStatus = -1;
	std::string mOutput;
};

// The text another program reads from the clipboard, with pump() run while it waits; nothing
// when xclip cannot run, fails (no owner) or does not end in time.
template <typename Pump>
std::optional<std::string> ReadClipboard(Pump pump)
{
	XClip reader(true);
	if (!reader.Started())
		return std::nullopt;
	bool const ended = testpoll::Poll(
		[&] {
			pump();
			return reader.Poll();
		},
		std::chrono::milliseconds(5));
	if (!ended || reader.Status() != 0)
		return std::nullopt;
	return reader.Output();
}

} // namespace xclipboardtest
