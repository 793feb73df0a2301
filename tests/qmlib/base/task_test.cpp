#include "base/task.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class TProbeTask;

// Everything a case can see: the list, a log of the tasks run, and how often each task was
// destroyed. Tasks are named by one letter; the log separates passes with '|'.
struct TTaskWorld {
	int32_t pass = 0;
	std::string log;
	std::map<char, int32_t> destroyed;
	std::map<char, TProbeTask*> tasks;
	// Tasks handed back by OrphanTask; the world deletes them at the end.
	std::vector<TTask*> taken;
	// Last, so that its destructor still finds the records above.
	TTaskList list;

	TProbeTask* Add(char name, std::function<bool(TTaskWorld&)> step = {}, bool ready = true);
	TProbeTask* Make(char name, std::function<bool(TTaskWorld&)> step = {});
	// Orphans the named task and keeps it for deletion at the end.
	void Take(char name);
};

class TProbeTask : public TTask {
public:
	TProbeTask(TTaskWorld& world, char name, std::function<bool(TTaskWorld&)> step, bool ready)
		: mWorld(world), mName(name), mStep(std::move(step)), mReady(ready)
	{
	}
	~TProbeTask() override { ++mWorld.destroyed[mName]; }

	bool Ready(ETaskContext context) override { return mReady && context == kUpdateContext; }
	bool DoTask() override
	{
		mWorld.log += mName;
		return mStep ? mStep(mWorld) : true;
	}

private:
	TTaskWorld& mWorld;
	char mName;
	std::function<bool(TTaskWorld&)> mStep;
	bool mReady;
};

TProbeTask* TTaskWorld::Make(char name, std::function<bool(TTaskWorld&)> step)
{
	auto* task = new TProbeTask(*this, name, std::move(step), true);
	tasks[name] = task;
	destroyed[name] = 0;
	return task;
}

TProbeTask* TTaskWorld::Add(char name, std::function<bool(TTaskWorld&)> step, bool ready)
{
	auto* task = new TProbeTask(*this, name, std::move(step), ready);
	tasks[name] = task;
	destroyed[name] = 0;
	list.AdoptTask(task);
	return task;
}

void TTaskWorld::Take(char name)
{
	TTask* task = tasks.at(name);
	EXPECT_TRUE(list.OrphanTask(task));
	taken.push_back(task);
}

// Steps that act only in the first pass, so that the second pass shows what is left.
std::function<bool(TTaskWorld&)> FirstPass(std::function<bool(TTaskWorld&)> step)
{
	return [step](TTaskWorld& w) { return w.pass == 1 ? step(w) : true; };
}

struct TListCase {
	const char* name;
	std::function<void(TTaskWorld&)> setup;
	// Tasks run in the first and the second pass, "first|second".
	const char* log;
	// Tasks destroyed once the first pass is over, in name order.
	const char* destroyedAfterFirstPass;
	size_t countAfter;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(TListCase const& c, std::ostream* os)
{
	*os << c.name;
}

std::string DestroyedNames(TTaskWorld const& w)
{
	std::string names;
	for (auto const& [name, count] : w.destroyed) {
		if (count > 0)
			names += name;
	}
	return names;
}

class TaskListCase : public ::testing::TestWithParam<TListCase> {};

TEST_P(TaskListCase, RunsEachTaskAsRecordedAndDestroysEachExactlyOnce)
{
	TListCase const& c = GetParam();
	{
		TTaskWorld w;
		c.setup(w);
		w.pass = 1;
		w.list.DoAll(TTask::kUpdateContext);
		EXPECT_FALSE(w.list.IsRunning());
		EXPECT_EQ(DestroyedNames(w), c.destroyedAfterFirstPass);
		w.log += '|';
		w.pass = 2;
		w.list.DoAll(TTask::kUpdateContext);
		EXPECT_EQ(w.log, c.log);
		EXPECT_EQ(w.list.GetTaskCount(), c.countAfter);

		for (TTask* task : w.taken)
			delete task;
		w.list.DestroyAll();
		EXPECT_EQ(w.list.GetTaskCount(), 0u);
		for (auto const& [name, count] : w.destroyed)
			EXPECT_EQ(count, 1) << "task " << name;
		// The list's destructor must find nothing left to destroy.
		auto destroyed = w.destroyed;
		w.list.DestroyAll();
		EXPECT_EQ(w.destroyed, destroyed);
	}
}

INSTANTIATE_TEST_SUITE_P(Passes, TaskListCase,
	::testing::Values(
		TListCase{"PlainPass",
			[](TTaskWorld& w) {
				w.Add('A');
				w.Add('B');
			},
			"AB|AB", "", 2},
		TListCase{"NotReadyTaskIsSkipped",
			[](TTaskWorld& w) {
				w.Add('A');
				w.Add('B', {}, false);
			},
			"A|A", "", 2},
		TListCase{"FinishedTaskIsDestroyedAtOnce",
			[](TTaskWorld& w) {
				w.Add('A');
				w.Add('B', [](TTaskWorld&) { return false; });
				w.Add('C');
			},
			"ABC|AC", "B", 2},
		TListCase{"TaskOrphansItself",
			[](TTaskWorld& w) {
				w.Add('A', FirstPass([](TTaskWorld& w) {
					w.Take('A');
					return true;
				}));
				w.Add('B');
			},
			"AB|B", "", 1},
		TListCase{"OrphanedTaskIsSkippedForTheRestOfThePass",
			[](TTaskWorld& w) {
				w.Add('A', FirstPass([](TTaskWorld& w) {
					w.Take('C');
					return true;
				}));
				w.Add('B');
				w.Add('C');
			},
			"AB|AB", "", 2},
		TListCase{"TaskAdoptedDuringPassIsReached",
			[](TTaskWorld& w) {
				w.Add('A', FirstPass([](TTaskWorld& w) {
					w.list.AdoptTask(w.Make('X'));
					return true;
				}));
				w.Add('B');
			},
			"ABX|ABX", "", 3},
		TListCase{"TaskAdoptedByTheLastTaskIsReached",
			[](TTaskWorld& w) {
				w.Add('A');
				w.Add('B', FirstPass([](TTaskWorld& w) {
					w.list.AdoptTask(w.Make('X'));
					return true;
				}));
			},
			"ABX|ABX", "", 3},
		TListCase{"DestroyAllDuringPass",
			[](TTaskWorld& w) {
				w.Add('A', [](TTaskWorld& w) {
					w.list.DestroyAll();
					return true;
				});
				w.Add('B');
				w.Add('C');
			},
			"A|", "ABC", 0},
		TListCase{"DestroyAllTwiceDuringPass",
			[](TTaskWorld& w) {
				w.Add('A', [](TTaskWorld& w) {
					w.list.DestroyAll();
					w.list.DestroyAll();
					return true;
				});
				w.Add('B');
			},
			"A|", "AB", 0},
		TListCase{"DestroyAllByATaskThatFinishes",
			[](TTaskWorld& w) {
				w.Add('A');
				w.Add('B', [](TTaskWorld& w) {
					w.list.DestroyAll();
					return false;
				});
				w.Add('C');
			},
			"AB|", "ABC", 0},
		TListCase{"DestroyAllSparesATaskOrphanedEarlierInThePass",
			[](TTaskWorld& w) {
				w.Add('A', [](TTaskWorld& w) {
					w.Take('C');
					w.list.DestroyAll();
					return true;
				});
				w.Add('B');
				w.Add('C');
			},
			"A|", "AB", 0},
		TListCase{"OrphanAfterDestroyAllHandsTheTaskBack",
			[](TTaskWorld& w) {
				w.Add('A', [](TTaskWorld& w) {
					w.list.DestroyAll();
					w.Take('B');
					return true;
				});
				w.Add('B');
				w.Add('C');
			},
			"A|", "AC", 0},
		TListCase{"OrphanedTaskDeletedByItsTakerDuringPass",
			[](TTaskWorld& w) {
				w.Add('A', FirstPass([](TTaskWorld& w) {
					TTask* b = w.tasks.at('B');
					EXPECT_TRUE(w.list.OrphanTask(b));
					delete b;
					return true;
				}));
				w.Add('B');
			},
			"A|A", "B", 1},
		// A task that orphans itself and then finishes is destroyed by the list; a task
		// adopted later in the pass (very likely at the freed address) must stay.
		TListCase{"TaskDestroyedWhileOrphaned",
			[](TTaskWorld& w) {
				w.Add('A', [](TTaskWorld& w) {
					EXPECT_TRUE(w.list.OrphanTask(w.tasks.at('A')));
					return false;
				});
				w.Add('B', FirstPass([](TTaskWorld& w) {
					w.list.AdoptTask(w.Make('X'));
					return true;
				}));
			},
			"ABX|BX", "A", 2}),
	[](::testing::TestParamInfo<TListCase> const& info) { return std::string(info.param.name); });

TEST(TaskList, OrphanOutsideAPassRemovesAtOnceWithoutDestroying)
{
	TTaskWorld w;
	TTask* a = w.Add('A');
	w.Add('B');
	TProbeTask stranger(w, 'Z', {}, true);

	EXPECT_FALSE(w.list.OrphanTask(&stranger));
	EXPECT_FALSE(w.list.OrphanTask(nullptr));
	EXPECT_TRUE(w.list.OrphanTask(a));
	EXPECT_EQ(w.list.GetTaskCount(), 1u);
	EXPECT_FALSE(w.list.OrphanTask(a));
	EXPECT_EQ(w.destroyed['A'], 0);

	w.list.DoAll(TTask::kUpdateContext);
	EXPECT_EQ(w.log, "B");
	delete a;
	EXPECT_EQ(w.destroyed['A'], 1);
}

TEST(TaskList, DestructorDestroysTheTasks)
{
	TTaskWorld w;
	auto list = std::make_unique<TTaskList>();
	list->AdoptTask(w.Make('A'));
	list->AdoptTask(w.Make('B'));
	list->DoAll(TTask::kUpdateContext);
	EXPECT_EQ(w.log, "AB");
	list.reset();
	EXPECT_EQ(w.destroyed['A'], 1);
	EXPECT_EQ(w.destroyed['B'], 1);
}

TEST(TaskList, DrawContextRunsOnlyTasksReadyForIt)
{
	TTaskWorld w;
	w.Add('A');
	w.list.DoAll(TTask::kDrawContext);
	EXPECT_EQ(w.log, "");

	class TAlways : public TTask {
	public:
		explicit TAlways(int32_t& runs) : mRuns(runs) {}
		bool DoTask() override { return ++mRuns < 2; }

	private:
		int32_t& mRuns;
	};
	int32_t runs = 0;
	w.list.AdoptTask(new TAlways(runs));
	// The base Ready accepts every context; the second run finishes the task.
	w.list.DoAll(TTask::kDrawContext);
	w.list.DoAll(TTask::kUpdateContext);
	w.list.DoAll(TTask::kDrawContext);
	EXPECT_EQ(runs, 2);
	EXPECT_EQ(w.list.GetTaskCount(), 1u);
}

} // namespace
