#pragma once

#include <cstddef>
#include <vector>

// A unit of cooperative work run on the main thread by a TTaskList.
class TTask {
public:
	// 0: the update context (idle events and modal processing);
	// 1: the draw context (just before a frame is drawn).
	enum ETaskContext {
		kUpdateContext = 0,
		kDrawContext = 1,
	};

	TTask() = default;
	virtual ~TTask() = default;
	TTask(TTask const&) = delete;
	TTask& operator=(TTask const&) = delete;

	// Whether the task wants to run now in the given context.
	virtual bool Ready(ETaskContext context);
	// Runs one step; false when the task has finished and its list must destroy it.
	virtual bool DoTask() = 0;
};

// An ordered list of owned tasks. A pass (DoAll) is safe against the running task adopting
// new tasks, orphaning tasks or destroying the whole list's contents: such changes are
// recorded and applied once the pass is over.
class TTaskList {
public:
	TTaskList() = default;
	~TTaskList();
	TTaskList(TTaskList const&) = delete;
	TTaskList& operator=(TTaskList const&) = delete;

	// Appends the task and takes ownership of it. A task adopted during a pass is reached
	// later in the same pass.
	void AdoptTask(TTask* task);
	// Gives the task back to the caller without destroying it; false when it is not in the
	// list. During a pass the task is skipped for the rest of the pass and removed after it.
	bool OrphanTask(TTask* task);
	// Runs one pass: every ready task that is not orphaned gets one DoTask.
	void DoAll(TTask::ETaskContext context);
	// Destroys every task the list owns. During a pass the tasks are skipped for the rest of
	// the pass and destroyed after it.
	void DestroyAll();

	// Number of tasks in the list, including those waiting to be removed after a pass.
	size_t GetTaskCount() const { return mTasks.size(); }
	bool IsRunning() const { return mRunning; }

private:
	static bool Contains(std::vector<TTask*> const& list, TTask* task);
	static bool Remove(std::vector<TTask*>& list, TTask* task);

	bool mRunning = false;
	// Owned, in running order.
	std::vector<TTask*> mTasks;
	// Tasks orphaned during the running pass; removed from mTasks after it.
	std::vector<TTask*> mOrphaned;
	// Tasks to destroy after the running pass.
	std::vector<TTask*> mDoomed;
};
