#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct TEvent;

namespace OvGUI {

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
// the pages given, in that order (for profiling one page).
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

private:
	static double monotonicMs();
	void beginPage();
	void report();

	int frames;
	bool redrawAll;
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
};

} // namespace OvGUI
