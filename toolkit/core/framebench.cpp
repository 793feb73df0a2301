#include "toolkit/core/framebench.h"

#include "base/event.h"
#include "base/framestats.h"
#include "window/windowmanager.h"
#include "toolkit/core/manager.h"

#include <cstdio>
#include <cstdlib>

namespace OvGUI {

std::unique_ptr<FrameBench> FrameBench::fromEnvironment()
{
	char const* value = std::getenv("OVGUI_FRAME_BENCH");
	if (!value)
		return nullptr;
	int frames = std::atoi(value);
	if (frames <= 0 || frames > 1000000)
		return nullptr;
	char const* redraw = std::getenv("OVGUI_FRAME_BENCH_REDRAW");
	char const* pages = std::getenv("OVGUI_FRAME_BENCH_PAGES");
	return std::make_unique<FrameBench>(frames, redraw && std::atoi(redraw) != 0,
		pages ? std::string(pages) : std::string());
}

FrameBench::FrameBench(int frames, bool redrawAll, std::string chosen)
	: frames(frames), redrawAll(redrawAll)
{
	// The demo screen's pages are chosen by the digits 1 to 7; anything else is left out.
	std::string kept;
	for (char c : chosen)
		if (c >= '1' && c <= '7')
			kept += c;
	if (!kept.empty())
		pages = kept;
	TFrameStats::Get().mTiming = true;
	TFrameStats::Get().Reset();
}

double FrameBench::monotonicMs()
{
	return TFrameStats::MonotonicMs();
}

void FrameBench::started()
{
	// Frames drawn so far showed the loading screen; the first is its first appearance.
	loadingDrawnAt = TFrameStats::Get().mFirstDrawnAt;
	TFrameStats::Get().Reset();
	beginPage();
}

void FrameBench::beginPage()
{
	count = 0;
	measuring = false;
	// The page's key is typed after the page's first update: a key typed before the main
	// loop's first update does not reach the screen yet.
	typePending = false;
}

bool FrameBench::takeEvent(TEvent& e)
{
	if (!typePending)
		return false;
	typePending = false;
	e = TEvent{};
	e.mType = TEvent::kUnicodeChar;
	e.mData = pages[page];
	return true;
}

void FrameBench::updated()
{
	if (done)
		return;
	TFrameStats& stats = TFrameStats::Get();
	if (!firstLoopFrameSeen && stats.mFirstDrawnAt > 0.0) {
		firstLoopFrameSeen = true;
		std::printf("startup loading_drawn_at_ms=%.1f first_frame_drawn_at_ms=%.1f\n",
			loadingDrawnAt, stats.mFirstDrawnAt);
		std::fflush(stdout);
	}
	if (redrawAll)
		if (TWindowManager* wm = TWindowManager::GetInstance())
			wm->InvalidateScreen();
	++count;
	if (!measuring && count == 1)
		typePending = true;
	if (!measuring) {
		// The page settles (its pictures load, its first frame is drawn) before measuring.
		if (count < frames / 4 + 2 || !firstLoopFrameSeen)
			return;
		measuring = true;
		count = 0;
		double const firstAt = stats.mFirstDrawnAt;
		stats.Reset();
		stats.mFirstDrawnAt = firstAt;
		cpuStart = TFrameStats::CpuMs();
		wallStart = monotonicMs();
		return;
	}
	if (count < frames)
		return;
	report();
	if (++page < pages.size()) {
		beginPage();
		return;
	}
	done = true;
	if (Manager* manager = Manager::getInstanceIfAny())
		manager->exit();
}

void FrameBench::report()
{
	TFrameStats const& stats = TFrameStats::Get();
	double const n = double(frames);
	double const cpu = TFrameStats::CpuMs() - cpuStart;
	double const wall = monotonicMs() - wallStart;
	std::printf("page=%d frames=%d cpu_ms=%.3f update_ms=%.3f draw_ms=%.3f present_ms=%.3f "
	            "drawn=%llu limited=%llu unchanged=%llu wall_s=%.3f\n",
		pages[page] - '0', frames, cpu / n, stats.mUpdateMs / n,
		(stats.mDrawMs - stats.mPresentMs) / n, stats.mPresentMs / n,
		static_cast<unsigned long long>(stats.mDrawn),
		static_cast<unsigned long long>(stats.mLimited),
		static_cast<unsigned long long>(stats.mUnchanged), wall / 1e3);
	std::fflush(stdout);
}

} // namespace OvGUI
