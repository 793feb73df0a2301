// The frame benchmark: what one frame of each demo page costs the game program against a
// floor program that only clears and swaps a window of the same size at the same rate, and
// how long the program takes to show its first frames.
//
// A plain program rather than a Google Benchmark one: what is measured is another process
// (the real program on the real display, Xvfb with Mesa's software rasteriser), whose frame
// loop paces itself at 16 ms; the benchmark library's repeat-until-stable loop around a
// function call has nothing to drive here.
//
// It starts an X server of its own (Xvfb -displayfd, as tools/with-xserver does), then runs
//   - the game program with OVGUI_FRAME_BENCH=<frames> (toolkit/core/framebench.h): the program
//     shows pages 1 to 7 and measures each for that many frames; once as it is, once with
//     OVGUI_FRAME_BENCH_REDRAW=1 (every frame drawn, changed or not);
//   - the game program with OVGUI_FRAME_BENCH_SCENES (game/screens/sessionbench.h): scenes of a
//     real session on the demo data, a new player's first start (the logos lead into the
//     game), measured the same way, once as they are and once with every frame drawn;
//   - frame_floor for the same number of frames, three times: before the demo pages, between
//     them and the session scenes, and after the scenes; every ratio divides by the median of
//     the three, since a single floor run on a busy machine moved by half between runs;
//   - the game program several times more with one frame per page, for the start-up times
//     (from starting the process to the first drawn loading screen and to the first drawn
//     frame of the main loop; the median is reported), and as many times into a session
//     with the player known by then: to the main menu's first frame with the logos clicked
//     away, and to the game's first frame after "Play".
// Usage: frame_bench [frames per page, default 300] [start-up runs, default 5]
// FRAME_BENCH_PROGRAM=<path> runs that game program instead of the one built beside it.
#include <algorithm>
#include <fstream>
#include <filesystem>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double MonotonicMs()
{
	timespec ts{};
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

std::string LoadAverage()
{
	std::string text;
	if (FILE* f = std::fopen("/proc/loadavg", "r")) {
		char buffer[128] = {};
		if (std::fgets(buffer, sizeof buffer, f))
			text = buffer;
		std::fclose(f);
	}
	std::size_t const cut = text.find(' ', text.find(' ') + 1);
	return text.substr(0, text.find(' ', cut + 1));
}

// One "key=value ..." line of a measuring run.
using TFields = std::map<std::string, double>;

TFields ParseLine(std::string const& line)
{
	TFields fields;
	std::size_t pos = line.find(' ') + 1;
	while (pos > 0 && pos < line.size()) {
		std::size_t const eq = line.find('=', pos);
		if (eq == std::string::npos)
			break;
		std::size_t end = line.find(' ', eq);
		if (end == std::string::npos)
			end = line.size();
		fields[line.substr(pos, eq - pos)] = std::atof(line.substr(eq + 1, end - eq - 1).c_str());
		pos = end + 1;
	}
	return fields;
}

struct TRun {
	double spawnedAt = 0.0;
	std::vector<std::pair<std::string, TFields>> lines;
	bool ok = false;
};

// Runs the program with extra environment entries, its standard output read line by line.
TRun Run(std::vector<std::string> const& argv, std::vector<std::string> const& extraEnv)
{
	TRun run;
	std::vector<std::string> env;
	for (char** e = environ; *e; ++e)
		env.emplace_back(*e);
	env.insert(env.end(), extraEnv.begin(), extraEnv.end());
	std::vector<char*> envp;
	for (auto& s : env)
		envp.push_back(s.data());
	envp.push_back(nullptr);
	std::vector<std::string> args = argv;
	std::vector<char*> argp;
	for (auto& s : args)
		argp.push_back(s.data());
	argp.push_back(nullptr);

	int out[2];
	if (pipe(out) != 0)
		return run;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, out[1], 1);
	posix_spawn_file_actions_addclose(&actions, out[0]);
	pid_t pid = 0;
	run.spawnedAt = MonotonicMs();
	int const failed = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	close(out[1]);
	if (failed != 0) {
		std::fprintf(stderr, "frame_bench: cannot start %s: %s\n", argp[0], std::strerror(failed));
		close(out[0]);
		return run;
	}
	FILE* in = fdopen(out[0], "r");
	char buffer[1024];
	while (in && std::fgets(buffer, sizeof buffer, in)) {
		std::string line(buffer);
		while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
			line.pop_back();
		std::string const kind = line.substr(0, line.find(' '));
		if (kind == "startup" || kind == "marks" || kind.rfind("page=", 0) == 0)
			run.lines.emplace_back(kind, ParseLine(line));
	}
	if (in)
		std::fclose(in);
	int status = 0;
	waitpid(pid, &status, 0);
	run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
	if (!run.ok)
		std::fprintf(stderr, "frame_bench: %s ended with status %d\n", argp[0], status);
	return run;
}

// Xvfb on a display it picks itself; stopped by the destructor.
class TXServer {
public:
	TXServer()
	{
		int fds[2];
		if (pipe(fds) != 0)
			return;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		char const* args[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24",
			"-nolisten", "tcp", "-noreset", nullptr};
		int const failed = posix_spawnp(&mPid, "Xvfb", &actions, nullptr,
			const_cast<char**>(args), environ);
		posix_spawn_file_actions_destroy(&actions);
		close(fds[1]);
		if (failed != 0) {
			close(fds[0]);
			mPid = 0;
			return;
		}
		char number[32] = {};
		ssize_t got = read(fds[0], number, sizeof number - 1);
		close(fds[0]);
		if (got > 0) {
			number[got] = 0;
			mDisplay = ":" + std::string(number, std::strcspn(number, "\n"));
		}
	}
	~TXServer()
	{
		if (mPid > 0) {
			kill(mPid, SIGTERM);
			waitpid(mPid, nullptr, 0);
		}
	}
	std::string const& Display() const { return mDisplay; }

private:
	pid_t mPid = 0;
	std::string mDisplay;
};

double Median(std::vector<double> values)
{
	if (values.empty())
		return 0.0;
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
	int const frames = argc > 1 ? std::atoi(argv[1]) : 300;
	int const startRuns = argc > 2 ? std::atoi(argv[2]) : 5;
	if (frames <= 0 || startRuns < 0) {
		std::fprintf(stderr, "usage: frame_bench [frames per page] [start-up runs]\n");
		return 2;
	}
	TXServer server;
	if (server.Display().empty()) {
		std::fprintf(stderr, "frame_bench: Xvfb did not start\n");
		return 1;
	}
	char home[] = "/tmp/frame_bench.XXXXXX";
	if (!mkdtemp(home))
		return 1;
	// A windowed "options.xml": a first start would run full screen.
	std::string const prefs = std::string(home) + "/orvanegames/orvanesabrenauts";
	std::filesystem::create_directories(prefs);
	std::ofstream(prefs + "/options.xml") << "<options><display windowed=\"true\"/></options>\n";
	std::vector<std::string> const env = {"DISPLAY=" + server.Display(),
		"XDG_DATA_HOME=" + std::string(home), "ALSOFT_DRIVERS=null",
		"VELLUMKIT_RESOURCES=" QM_SOURCE_DIR "/data"};
	// FRAME_BENCH_PROGRAM measures another build of the game program (a copy of the one before
	// a change, say) against the same floor.
	char const* program = std::getenv("FRAME_BENCH_PROGRAM");
	std::string const game = program && *program ? program : QM_GAME_PROGRAM;
	std::string const floorProgram = QM_FLOOR_PROGRAM;
	std::string const frameText = "OVGUI_FRAME_BENCH=" + std::to_string(frames);

	std::string const loadBefore = LoadAverage();
	std::vector<TRun> floorRuns;
	auto measureFloor = [&] { floorRuns.push_back(Run({floorProgram, std::to_string(frames)}, env)); };
	measureFloor();
	TRun const ours = Run({game, "--demoscreen"}, [&] { auto e = env; e.push_back(frameText); return e; }());
	TRun const redraw = Run({game, "--demoscreen"}, [&] {
		auto e = env;
		e.push_back(frameText);
		e.push_back("OVGUI_FRAME_BENCH_REDRAW=1");
		return e;
	}());
	measureFloor();
	std::string const sceneText = "OVGUI_FRAME_BENCH_SCENES=start,walk,fight,rain,inn";
	TRun const session = Run({game}, [&] { auto e = env; e.push_back(frameText); e.push_back(sceneText); return e; }());
	TRun const sessionRedraw = Run({game}, [&] {
		auto e = env;
		e.push_back(frameText);
		e.push_back(sceneText);
		e.push_back("OVGUI_FRAME_BENCH_REDRAW=1");
		return e;
	}());
	measureFloor();
	std::vector<double> loadingAt;
	std::vector<double> firstAt;
	for (int i = 0; i < startRuns; ++i) {
		TRun const start =
			Run({game, "--demoscreen"}, [&] { auto e = env; e.push_back("OVGUI_FRAME_BENCH=1"); return e; }());
		for (auto const& [kind, fields] : start.lines) {
			if (kind != "startup")
				continue;
			loadingAt.push_back(fields.at("loading_drawn_at_ms") - start.spawnedAt);
			firstAt.push_back(fields.at("first_frame_drawn_at_ms") - start.spawnedAt);
		}
	}
	// The sessions above made the player, so these go through the main menu.
	std::vector<double> menuAt;
	std::vector<double> gameAt;
	for (int i = 0; i < startRuns; ++i) {
		TRun const start = Run({game}, [&] {
			auto e = env;
			e.push_back("OVGUI_FRAME_BENCH=1");
			e.push_back("OVGUI_FRAME_BENCH_SCENES=start");
			return e;
		}());
		for (auto const& [kind, fields] : start.lines) {
			if (kind != "marks")
				continue;
			if (fields.count("menu_drawn_at_ms"))
				menuAt.push_back(fields.at("menu_drawn_at_ms") - start.spawnedAt);
			if (fields.count("game_drawn_at_ms"))
				gameAt.push_back(fields.at("game_drawn_at_ms") - start.spawnedAt);
		}
	}
	std::string const loadAfter = LoadAverage();
	std::string const command = "rm -rf '" + std::string(home) + "'";
	if (std::system(command.c_str()) != 0)
		std::fprintf(stderr, "frame_bench: %s left behind\n", home);

	std::vector<double> floors;
	bool floorsOk = true;
	for (TRun const& run : floorRuns) {
		floorsOk = floorsOk && run.ok;
		for (auto const& [kind, fields] : run.lines)
			floors.push_back(fields.at("cpu_ms"));
	}
	double const floorMs = Median(floors);
	std::string floorText;
	for (double f : floors) {
		char number[32];
		std::snprintf(number, sizeof number, "%s%.2f", floorText.empty() ? "" : ", ", f);
		floorText += number;
	}
	std::printf("Frames: %d per page after a settling quarter; processor ms per frame (all "
	            "threads); load average %s before, %s after (%ld processors); floor %s ms "
	            "(before the pages, before the scenes, after them), the median %.2f used\n\n",
		frames, loadBefore.c_str(), loadAfter.c_str(), sysconf(_SC_NPROCESSORS_ONLN),
		floorText.c_str(), floorMs);
	std::printf("| Page | ms/frame ours | update | drawing | presenting | drawn (of them limited) | ms/frame "
	            "every frame drawn | ms/frame floor | ratio | frames drawn/s |\n");
	std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
	auto rows = [&](TRun const& run, TRun const& everyDrawn) {
		for (auto const& [kind, f] : run.lines) {
			if (kind.rfind("page=", 0) != 0)
				continue;
			double everyFrame = 0.0;
			for (auto const& [rkind, r] : everyDrawn.lines)
				if (rkind == kind)
					everyFrame = r.at("cpu_ms");
			double const wall = f.at("wall_s");
			std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.0f/%.0f (%.0f) | %.2f | %.2f | %.2f | %.1f |\n",
				kind.c_str() + 5, f.at("cpu_ms"), f.at("update_ms"), f.at("draw_ms"),
				f.at("present_ms"), f.at("drawn"), f.at("frames"),
				f.count("limited") ? f.at("limited") : 0.0, everyFrame, floorMs,
				floorMs > 0 ? f.at("cpu_ms") / floorMs : 0.0, wall > 0 ? f.at("drawn") / wall : 0.0);
		}
	};
	rows(ours, redraw);
	rows(session, sessionRedraw);
	std::printf("\nStart-up (median of %zu): loading screen drawn %.0f ms after the start, "
	            "first frame of the main loop %.0f ms\n",
		firstAt.size(), Median(loadingAt), Median(firstAt));
	std::printf("Into a session (median of %zu): main menu drawn %.0f ms after the start (the logos "
	            "clicked away), the game's first frame %.0f ms (\"Play\" pressed on the menu's first "
	            "frame)\n",
		gameAt.size(), Median(menuAt), Median(gameAt));
	return ours.ok && redraw.ok && session.ok && sessionRedraw.ok && floorsOk ? 0 : 1;
}
