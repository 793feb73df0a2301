// Taking many children out of a window: one removeWindow per child walks the children list
// each time, removeWindows walks it once. Ending a session that holds n script widgets takes
// them out of the game window; n is bounded (ScriptableWidgets::kMaxWidgets), and the end goes
// through removeWindows.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "toolkit/core/window.h"

namespace {

// A parent with n children, and the children in the order they were added.
struct Family {
	explicit Family(int n)
	{
		for (int i = 0; i < n; ++i) {
			children.push_back(std::make_unique<OvGUI::Window>());
			parent.addWindow(children.back().get());
			raw.push_back(children.back().get());
		}
	}
	OvGUI::Window parent;
	std::vector<std::unique_ptr<OvGUI::Window>> children;
	std::vector<OvGUI::Window*> raw;
};

void OneByOne(benchmark::State& state)
{
	for (auto _ : state) {
		state.PauseTiming();
		Family family(int(state.range(0)));
		state.ResumeTiming();
		// Oldest first, as a table of slots holds them: each is near the list's far end.
		for (OvGUI::Window* w : family.raw)
			family.parent.removeWindow(w);
	}
	state.SetComplexityN(state.range(0));
}

void InOnePass(benchmark::State& state)
{
	for (auto _ : state) {
		state.PauseTiming();
		Family family(int(state.range(0)));
		state.ResumeTiming();
		family.parent.removeWindows(family.raw);
	}
	state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(OneByOne)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Complexity();
BENCHMARK(InOnePass)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Complexity();

BENCHMARK_MAIN();
