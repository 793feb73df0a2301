#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TEvent;

namespace OvGUI {

class FrameBench;

// What the game plays for the session scenes of a measuring run
// (OVGUI_FRAME_BENCH_SCENES=<names, comma-separated>): the toolkit knows nothing of a
// session, so the game registers one of these (FrameBench::setScenes) before the manager
// starts. The run then measures each scene named, in order, instead of the demo pages.
class FrameBenchScenes {
public:
	virtual ~FrameBenchScenes() = default;
	// After every update until it returns true: brings the program towards the scene (the
	// start-up, the session, the place and what happens there). The run marks the moments
	// of the start-up through bench.markNextFrame.
	virtual bool prepare(FrameBench& bench, std::string const& scene) = 0;
	// After every update of the scene's settling and measured frames.
	virtual void step(std::string const& scene) = 0;
};

// The measuring run of the frame benchmark (bench/frame_bench), switched on by the
// environment variable OVGUI_FRAME_BENCH=<frames>: once the main loop runs, the program types
// the digits 1 to 5 in turn, lets each page settle for a quarter of the frames, then measures
// the given number of frames (game updates) and prints one line per page on the standard
// output: processor milliseconds per frame in all, in the update, in drawing and in
// presenting, frames drawn and frames left out as unchanged, and the wall time. A first line
// gives the monotonic times (CLOCK_MONOTONIC, milliseconds) of the first drawn loading
// screen and of the first drawn frame of the main loop. After the last page the program
// quits. OVGUI_FRAME_BENCH_REDRAW=1 makes every update invalidate the screen, so that every
// frame is drawn whether it changed or not. OVGUI_FRAME_BENCH_PAGES=<digits> measures only
// the pages given, in that order (for profiling one page). OVGUI_FRAME_BENCH_SCENES=<names>
// measures the game's session scenes instead (FrameBenchScenes), each line named after its
// scene, and the start-up line carries the moments the scenes marked.
// OVGUI_FRAME_BENCH_CHECK=1 also draws the last frame of each page whole three times, solid
// fills written by clearing and hidden draws left out, then everything drawn, then the first
// way again, and prints
// "check page=<name> pixels=<count> differing=<count> again=<count>": the pixels where the
// drawn picture differs from the first, and where the third differs from the first.
class FrameBench {
public:
	// Null unless the environment asks for a measuring run.
	static std::unique_ptr<FrameBench> fromEnvironment();

	FrameBench(int frames, bool redrawAll, std::string pages = {});

	// The main loop starts.
	void started();
	// After every game update.
	void updated();
	// An event the run types before the loop asks the platform for the next one.
	bool takeEvent(TEvent& e);
	bool finished() const { return done; }

	// The game's scenes; the run keeps it. Null removes it.
	static void setScenes(std::unique_ptr<FrameBenchScenes> scenes);
	// The time of the next frame drawn after this call is reported on the start-up line
	// under that name, as milliseconds (CLOCK_MONOTONIC); the update after the frame reads
	// the clock, so the figure is at most one frame late.
	void markNextFrame(std::string const& name);

private:
	static double monotonicMs();
	void beginPage();
	void report();
	void takeMarks();
	void reportStartup();
	void checkPicture(std::string const& name);

	int frames;
	bool redrawAll;
	bool checkPictures = false;
	// The digits of the pages to measure, in order.
	std::string pages = "1234567";
	size_t page = 0;
	int count = 0;
	bool measuring = false;
	bool typePending = false;
	bool done = false;
	bool firstLoopFrameSeen = false;
	double loadingDrawnAt = 0.0;
	double cpuStart = 0.0;
	double wallStart = 0.0;
	// Session scenes instead of demo pages (names), and the game's driver of them.
	std::vector<std::string> scenes;
	std::unique_ptr<FrameBenchScenes> sceneDriver;
	bool sceneReady = false;
	bool startupReported = false;
	// Marks waiting for a drawn frame (the count of frames drawn when asked), and taken.
	std::vector<std::pair<std::string, uint64_t>> pendingMarks;
	std::vector<std::pair<std::string, double>> marks;
};

} // namespace OvGUI
