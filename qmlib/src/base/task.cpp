#include "base/task.h"

#include <algorithm>
#include <utility>

bool TTask::Ready(ETaskContext)
{
	return true;
}

TTaskList::~TTaskList()
{
	DestroyAll();
}

bool TTaskList::Contains(std::vector<TTask*> const& list, TTask* task)
{
	return std::find(list.begin(), list.end(), task) != list.end();
}

bool TTaskList::Remove(std::vector<TTask*>& list, TTask* task)
{
	auto it = std::find(list.begin(), list.end(), task);
	if (it == list.end())
		return false;
	list.erase(it);
	return true;
}

void TTaskList::AdoptTask(TTask* task)
{
	if (task)
		mTasks.push_back(task);
}

bool TTaskList::OrphanTask(TTask* task)
{
	if (!task || !Contains(mTasks, task))
		return false;
	if (!mRunning) {
		Remove(mTasks, task);
		return true;
	}
	if (!Contains(mOrphaned, task))
		mOrphaned.push_back(task);
	// The caller takes the task back, so a DestroyAll earlier in this pass must not destroy
	// it after the pass.
	Remove(mDoomed, task);
	return true;
}

void TTaskList::DoAll(TTask::ETaskContext context)
{
	mRunning = true;

	// Only the task being worked on can leave mTasks during the pass (orphaning and
	// DestroyAll are deferred), and adoption appends, so an index walk reaches every task,
	// including those adopted on the way.
	size_t i = 0;
	while (i < mTasks.size()) {
		TTask* task = mTasks[i];
		if (Contains(mOrphaned, task) || !task->Ready(context) || task->DoTask()) {
			++i;
			continue;
		}
		// The task has finished: the list destroys it now and nowhere else. It may have
		// orphaned itself or asked for DestroyAll, so drop every record of it first: a stale
		// pointer left in mOrphaned could match a task adopted later at the same address.
		if (i < mTasks.size() && mTasks[i] == task)
			mTasks.erase(mTasks.begin() + std::ptrdiff_t(i));
		else
			Remove(mTasks, task);
		Remove(mDoomed, task);
		while (Remove(mOrphaned, task)) {
		}
		delete task;
	}

	mRunning = false;

	// Swapped out first: destructors and OrphanTask may call back into this list.
	std::vector<TTask*> orphaned;
	orphaned.swap(mOrphaned);
	for (TTask* task : orphaned)
		OrphanTask(task);

	std::vector<TTask*> doomed;
	doomed.swap(mDoomed);
	for (TTask* task : doomed)
		delete task;
}

void TTaskList::DestroyAll()
{
	if (mRunning) {
		for (TTask* task : mTasks) {
			// A task already orphaned belongs to whoever orphaned it.
			if (Contains(mOrphaned, task))
				continue;
			mOrphaned.push_back(task);
			mDoomed.push_back(task);
		}
		return;
	}

	std::vector<TTask*> tasks;
	tasks.swap(mTasks);
	std::vector<TTask*> orphaned;
	orphaned.swap(mOrphaned);
	std::vector<TTask*> doomed;
	doomed.swap(mDoomed);
	for (TTask* task : tasks) {
		if (!Contains(orphaned, task) && !Contains(doomed, task))
			delete task;
	}
	for (TTask* task : doomed)
		delete task;
}
