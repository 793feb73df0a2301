#pragma once

// Input through the X server for tests that run the game in their own process. Each step is
// one xdotool command and the effect that shows it was seen; the runner is called once between
// two frames, starts a step's command without waiting for it (the frame loop must go on for
// the effect to show), and moves on once the command has ended and its effect holds.

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace xdotooltest {

struct Step {
	std::vector<std::string> command; // xdotool's arguments
	std::function<bool()> done;       // the command's effect shows
	// For a command that may be sent again (a pointer move): run first when the effect has
	// not shown a while after the command ended. X may drop the motion of a warp made while
	// a button is held; moving elsewhere first makes the repeat a real move.
	std::vector<std::string> nudge = {};
};

class StepRunner {
public:
	// A loaded two-core machine under the sanitizers is slow, but not this slow.
	static constexpr std::chrono::seconds kStepDeadline{60};
	// How long a repeatable command's effect may take before the command is sent again.
	static constexpr std::chrono::seconds kRepeatAfter{2};

	StepRunner() = default;
	explicit StepRunner(std::vector<Step> s) : steps(std::move(s)) {}
	StepRunner(StepRunner const&) = delete;
	StepRunner& operator=(StepRunner const&) = delete;
	~StepRunner() { stopChild(); }

	void setSteps(std::vector<Step> s) { steps = std::move(s); }
	bool hasSteps() const { return !steps.empty(); }
	// Every step was done.
	bool finished() const { return next == steps.size(); }
	// Why the steps stopped short, when they did.
	std::string const& whyStuck() const { return stuck; }

	// One call between two frames: false once every step is done or one is stuck.
	bool advance()
	{
		if (finished() || !stuck.empty())
			return false;
		Step& step = steps[next];
		if (child < 0 && !start(step))
			return false;
		if (!commandDone) {
			int status = 0;
			if (waitpid(child, &status, WNOHANG) == child) {
				commandDone = true;
				commandEnded = std::chrono::steady_clock::now();
				child = -1;
				if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
					stuck = "xdotool " + step.command[0] + " failed";
					return false;
				}
			}
		}
		if (commandDone && step.done()) {
			++next;
			commandDone = false;
			started = false;
			stepBegan = false;
			return !finished();
		}
		if (commandDone && !step.nudge.empty() &&
			std::chrono::steady_clock::now() - commandEnded > kRepeatAfter) {
			runNow(step.nudge);
			started = false; // the command goes again on the next call
			commandDone = false;
		}
		if (std::chrono::steady_clock::now() - stepStarted > kStepDeadline) {
			stuck = "no effect seen of xdotool " + step.command[0] + " (step " +
			        std::to_string(next) + ")";
			stopChild();
			return false;
		}
		return true;
	}

private:
	bool start(Step& step)
	{
		if (started)
			return true; // the command ended; waiting for its effect
		std::vector<std::string> args = {"xdotool"};
		args.insert(args.end(), step.command.begin(), step.command.end());
		std::vector<char*> argv;
		for (std::string& a : args)
			argv.push_back(a.data());
		argv.push_back(nullptr);
		if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) {
			child = -1;
			stuck = "xdotool could not be started";
			return false;
		}
		started = true;
		commandDone = false;
		if (!stepBegan) {
			stepBegan = true;
			stepStarted = std::chrono::steady_clock::now();
		}
		return true;
	}

	// Runs one short command to its end.
	static void runNow(std::vector<std::string> command)
	{
		command.insert(command.begin(), "xdotool");
		std::vector<char*> argv;
		for (std::string& a : command)
			argv.push_back(a.data());
		argv.push_back(nullptr);
		pid_t pid = -1;
		if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) == 0)
			waitpid(pid, nullptr, 0);
	}

	void stopChild()
	{
		if (child > 0) {
			kill(child, SIGKILL);
			waitpid(child, nullptr, 0);
			child = -1;
		}
	}

	std::vector<Step> steps;
	size_t next = 0;
	pid_t child = -1;
	bool started = false;
	bool commandDone = false;
	bool stepBegan = false; // the current step's deadline runs
	std::chrono::steady_clock::time_point stepStarted = std::chrono::steady_clock::now();
	std::chrono::steady_clock::time_point commandEnded = std::chrono::steady_clock::now();
	std::string stuck;
};

} // namespace xdotooltest
