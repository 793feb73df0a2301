/*
 * Times a sequence of demo pages or registered scenes and prints averages for each.
 * fromEnvironment() builds the run, started() clears the statistics as the main loop begins, and
 * updated() then drives everything: settle, measure, report, move on, and finally ask the manager
 * to exit. For pages, updated() arms a key that takeEvent() hands out; for scenes, it calls the
 * driver's prepare() and step() instead. The figures come from the shared TFrameStats, so a reset
 * elsewhere would spoil a measurement.
 */
#include "toolkit/core/framebench.h"

#include "base/event.h"
#include "base/framestats.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "window/windowmanager.h"
#include "toolkit/core/manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace OvGUI {

namespace {

std::unique_ptr<FrameBenchScenes>& registeredScenes()
{
	// Built on first use, so registering scenes does not depend on the order in which globals are
	// initialised.
	static std::unique_ptr<FrameBenchScenes> scenes;
	return scenes;
}

} // namespace

void FrameBench::setScenes(std::unique_ptr<FrameBenchScenes> scenes)
{
	registeredScenes() = std::move(scenes);
}

std::unique_ptr<FrameBench> FrameBench::fromEnvironment()
{
	char const* value = std::getenv("OVGUI_FRAME_BENCH");
	if (!value)
		return nullptr;
	// Text without a leading number reads as 0 and is refused below together with negative values.
	int frames = std::atoi(value);
	if (frames <= 0 || frames > 1000000)
		return nullptr;
	char const* redraw = std::getenv("OVGUI_FRAME_BENCH_REDRAW");
	char const* pages = std::getenv("OVGUI_FRAME_BENCH_PAGES");
	auto bench = std::make_unique<FrameBench>(frames, redraw && std::atoi(redraw) != 0,
		pages ? std::string(pages) : std::string());
	char const* check = std::getenv("OVGUI_FRAME_BENCH_CHECK");
	bench->checkPictures = check && std::atoi(check) != 0;
	char const* scenes = std::getenv("OVGUI_FRAME_BENCH_SCENES");
	if (scenes && registeredScenes()) {
		std::string names = scenes;
		// Empty names are skipped: "a,,b" gives a and b. After the last name start lies past the
		// end, which stops the loop.
		for (size_t start = 0; start < names.size();) {
			size_t end = names.find(',', start);
			if (end == std::string::npos)
				end = names.size();
			if (end > start)
				bench->scenes.push_back(names.substr(start, end - start));
			start = end + 1;
		}
		// Ownership moves to this run and leaves the registration empty. If the list held only
		// commas, the driver stays registered and the demo pages are measured.
		if (!bench->scenes.empty())
			bench->sceneDriver = std::move(registeredScenes());
	}
	return bench;
}

void FrameBench::markNextFrame(std::string const& name)
{
	// The drawn count at the time of the request is kept with the name, so a request made at 12 is
	// met once the count reads 13.
	pendingMarks.emplace_back(name, TFrameStats::Get().mDrawn);
}

void FrameBench::takeMarks()
{
	uint64_t const drawn = TFrameStats::Get().mDrawn;
	double const now = monotonicMs();
	for (auto it = pendingMarks.begin(); it != pendingMarks.end();) {
		if (drawn > it->second) {
			marks.emplace_back(it->first, now);
			// erase() returns the element after the removed one, so the iterator must not be
			// advanced here as well.
			it = pendingMarks.erase(it);
		} else {
			++it;
		}
	}
}

void FrameBench::reportStartup()
{
	if (startupReported || marks.empty())
		return;
	startupReported = true;
	std::printf("marks");
	for (auto const& [name, at] : marks)
		std::printf(" %s_drawn_at_ms=%.1f", name.c_str(), at);
	std::printf("\n");
	std::fflush(stdout);
}

FrameBench::FrameBench(int frames, bool redrawAll, std::string chosen)
	: frames(frames), redrawAll(redrawAll)
{
	// The demo screen's pages are chosen by the digits 1 to 7; anything else is left out.
	std::string kept;
	// "3x91" becomes "31". If nothing is left, the default pages stay, so the page list is never
	// empty when it is indexed.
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
	sceneReady = false;
}

bool FrameBench::takeEvent(TEvent& e)
{
	// With a scene driver no key is typed; otherwise each armed key is handed out once.
	if (!typePending || sceneDriver)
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
	// This comes before the early returns below, so settling and scene preparation are redrawn in
	// full too.
	if (redrawAll)
		if (TWindowManager* wm = TWindowManager::GetInstance())
			wm->InvalidateScreen();
	takeMarks();
	if (sceneDriver) {
		std::string const& scene = scenes[page];
		// A scene is played up to where it stands, then settles and is measured like a page.
		if (!sceneReady) {
			sceneReady = sceneDriver->prepare(*this, scene);
			if (!sceneReady)
				return;
		}
		// Counting waits until each requested mark has met its drawn frame, so the start-up line,
		// printed only once, includes them.
		if (!pendingMarks.empty())
			return;
		reportStartup();
		sceneDriver->step(scene);
	}
	++count;
	// Holds for one update per page, so its key is typed a single time.
	if (!measuring && count == 1 && !sceneDriver)
		typePending = true;
	if (!measuring) {
		// The page settles (its pictures load, its first frame is drawn) before measuring.
		if (count < frames / 4 + 2 || !firstLoopFrameSeen)
			return;
		// With 100 frames, settling lasts at least 27 updates (100 / 4 + 2). The update that ends
		// it is not measured: the count restarts at 0 and the next 100 are.
		measuring = true;
		count = 0;
		// Carried over the reset, since this time belongs to the whole run and not to one page.
		double const firstAt = stats.mFirstDrawnAt;
		stats.Reset();
		stats.mFirstDrawnAt = firstAt;
		cpuStart = TFrameStats::CpuMs();
		wallStart = monotonicMs();
		return;
	}
	if (count < frames)
		return;
	// The report comes before the picture check, whose extra drawing would otherwise fall into the
	// measured times.
	report();
	if (checkPictures)
		checkPicture(sceneDriver ? scenes[page] : std::string(1, pages[page]));
	// The index moves on only after the report and the check, which both use it for the name.
	if (++page < (sceneDriver ? scenes.size() : pages.size())) {
		beginPage();
		return;
	}
	done = true;
	if (Manager* manager = Manager::getInstanceIfAny())
		manager->exit();
}

void FrameBench::checkPicture(std::string const& name)
{
	TRenderer* renderer = TRenderer::GetInstance();
	TWindowManager* wm = TWindowManager::GetInstance();
	if (!renderer || !wm)
		return;
	TRect viewport;
	renderer->GetViewport(&viewport);
	uint32_t const width = uint32_t(std::max(viewport.right - viewport.left, 0));
	uint32_t const height = uint32_t(std::max(viewport.bottom - viewport.top, 0));
	// The frame as it stands, drawn whole and copied out through a capture texture.
	auto picture = [&](bool shortcuts) {
		std::vector<TColor32> pixels;
		std::shared_ptr<TTexture> capture = TTexture::Create(width, height, true);
		if (!capture)
			return pixels;
		// Both shortcuts are switched together for this picture, and both are left on afterwards,
		// whichever way it was drawn.
		renderer->SetOption("fill_by_clearing", shortcuts ? "1" : "0");
		renderer->SetOption("skip_hidden", shortcuts ? "1" : "0");
		renderer->SetCaptureTexture(capture);
		if (renderer->BeginDraw(false)) {
			wm->DrawLayer(0);
			renderer->EndDraw(false);
		}
		renderer->SetCaptureTexture(nullptr);
		renderer->SetOption("fill_by_clearing", "1");
		renderer->SetOption("skip_hidden", "1");
		TColor32* texels = nullptr;
		uint32_t pitch = 0;
		if (capture->Lock(&texels, &pitch)) {
			pixels.resize(size_t(width) * height);
			// Copied row by row because the pitch, counted in pixels here, may be larger than the
			// width.
			for (uint32_t y = 0; y < height; ++y)
				std::memcpy(&pixels[size_t(y) * width], texels + size_t(y) * pitch,
					size_t(width) * sizeof(TColor32));
			capture->Unlock();
		}
		return pixels;
	};
	std::vector<TColor32> const cleared = picture(true);
	std::vector<TColor32> const drawn = picture(false);
	// Repeats the first way of drawing: a count above 0 here shows that the picture changes
	// between draws even with the same options.
	std::vector<TColor32> const again = picture(true);
	auto differing = [&](std::vector<TColor32> const& other) {
		// -1 stands for pictures of different sizes, as when only one of the two captures
		// succeeded.
		if (other.size() != cleared.size())
			return -1L;
		long count = 0;
		for (size_t i = 0; i < cleared.size(); ++i)
			count += cleared[i].Value() != other[i].Value();
		return count;
	};
	std::printf("check page=%s pixels=%zu differing=%ld again=%ld\n", name.c_str(), cleared.size(),
		differing(drawn), differing(again));
	std::fflush(stdout);
	// The next frame is drawn whole: the screen shows the last one presented.
	wm->InvalidateScreen();
}

void FrameBench::report()
{
	TFrameStats const& stats = TFrameStats::Get();
	double const n = double(frames);
	double const cpu = TFrameStats::CpuMs() - cpuStart;
	double const wall = monotonicMs() - wallStart;
	std::string const name = sceneDriver ? scenes[page] : std::string(1, pages[page]);
	// Drawing time includes presenting, so that part is taken out: 500 ms drawn with 100 ms
	// presenting over 100 frames prints 4.000 and 1.000.
	std::printf("page=%s frames=%d cpu_ms=%.3f update_ms=%.3f draw_ms=%.3f present_ms=%.3f "
	            "drawn=%llu limited=%llu unchanged=%llu wall_s=%.3f\n",
		name.c_str(), frames, cpu / n, stats.mUpdateMs / n,
		(stats.mDrawMs - stats.mPresentMs) / n, stats.mPresentMs / n,
		static_cast<unsigned long long>(stats.mDrawn),
		static_cast<unsigned long long>(stats.mLimited),
		static_cast<unsigned long long>(stats.mUnchanged), wall / 1e3);
	std::fflush(stdout);
}

} // namespace OvGUI
