/*
 * Plans and carries out a character's movement as a queue of goals. CharacterGoals::update steps
 * the front goal while the owner is idle or sitting. A leaf goal queues one request with
 * StateMessages and checks the result at its next step, after the owner has acted. A composite
 * goal builds its sub-goals at its first step and works through them in order, so a trip to
 * another level becomes a list of doors, with vehicle rides put in where they pay off. A failed
 * goal at the front of the queue is reset and tried again.
 */
#include "game/characters/charactergoals.h"

#include "game/characters/characterelement.h"
#include "game/characters/statemessages.h"
#include "game/characters/statesitting.h"
#include "game/characters/watchmanager.h"
#include "game/economy/vehicleelement.h"
#include "game/economy/vehiclemanager.h"
#include "game/levels/level.h"
#include "game/objects/chairelement.h"
#include "game/objects/doorelement.h"
#include "game/levels/gamesession.h"

#include <deque>
#include <vector>

using OvGUI::Vector2d;

namespace {

double distance(Vector2d a, Vector2d b) { return (a - b).getR(); }

} // namespace

// ---- Goal ----

void Goal::reset()
{
	accomplished = false;
	initialized = false;
	failed = false;
}

// An owner without a level stands nowhere, so two null levels do not count as a match.
bool Goal::ownerStandsIn(Level* level) const
{
	Level* here = owner->getLevel();
	return here != nullptr && here == level;
}

// Needs two calls to finish: the first queues the request, the second compares the owner's
// situation with the goal. If the precondition is not met, the goal fails without sending a
// request.
void Goal::stepLeaf()
{
	if (!initialized) {
		if (preconditionMet()) {
			queueRequest();
			initialized = true;
		} else {
			failed = true;
		}
		// The outcome is judged at the next step, once the request has been carried out.
		return;
	}
	if (outcomeReached())
		accomplished = true;
	else
		failed = true;
}

// ---- GoalWithSubGoals ----

GoalWithSubGoals::~GoalWithSubGoals()
{
	for (Goal* g : subGoals)
		delete g;
}

// The old plan goes as well, so that the next try builds a new one from wherever the owner is by
// then.
void GoalWithSubGoals::reset()
{
	Goal::reset();
	for (Goal* g : subGoals)
		delete g;
	subGoals.clear();
}

void GoalWithSubGoals::onIdleOrSit()
{
	if (!initialized) {
		if (preconditionMet()) {
			generateSubGoals();
			initialized = true;
		} else {
			failed = true;
		}
	}
	if (!initialized)
		return;
	for (;;) {
		// Reached when generateSubGoals added nothing: that is success if it marked the goal
		// accomplished, as for an owner already in the target level, and failure otherwise.
		if (subGoals.empty()) {
			if (!accomplished)
				failed = true;
			return;
		}
		Goal* g = subGoals.front();
		if (!g)
			return;
		g->onIdleOrSit();
		if (g->isAccomplished()) {
			subGoals.pop_front();
			delete g;
			// If sub-goals remain, the loop goes on at once, so the next one queues its request in
			// this same update.
			if (subGoals.empty()) {
				accomplished = true;
				return;
			}
			continue;
		}
		// One failed step fails the whole plan. The remaining steps stay in the list until reset
		// or the destructor frees them.
		if (g->isFailed())
			failed = true;
		return;
	}
}

// Has to be called before the travel goal is added, so that mounting comes first. The vehicle must
// be nearer than half the way: for a target 400 away, one at 150 is used and one at 200 is not.
void GoalWithSubGoals::addVehicleRuleFor(Vector2d target)
{
	VehicleElement* vehicle = VehicleManager::getBestVehicle(owner);
	if (!vehicle)
		return;
	Vector2d here = owner->getPos();
	if (distance(vehicle->getPos(), here) < distance(here, target) / 2)
		addGoalToBack(new GoalDriveVehicle(owner, vehicle));
}

// ---- leaf goals ----

bool GoalGetToPoint::preconditionMet() { return ownerStandsIn(level); }

void GoalGetToPoint::queueRequest() { StateMessages::instance()->walkToPoint(owner, x, y); }

bool GoalGetToPoint::outcomeReached()
{
	return distance(owner->getPos(), Vector2d(x, y)) <= kArrivalDistance;
}

bool GoalGetThroughDoorToLevel::preconditionMet()
{
	return door != nullptr && ownerStandsIn(door->getLevel());
}

void GoalGetThroughDoorToLevel::queueRequest()
{
	StateMessages::instance()->openDoorWalk(owner, door);
}

// The level reached is what counts, not the door that was used.
bool GoalGetThroughDoorToLevel::outcomeReached() { return ownerStandsIn(level); }

bool GoalDriveVehicle::preconditionMet()
{
	return vehicle != nullptr && ownerStandsIn(vehicle->getLevel());
}

void GoalDriveVehicle::queueRequest()
{
	StateMessages::instance()->mountVehicleWalk(owner, vehicle);
}

bool GoalDriveVehicle::outcomeReached() { return owner->getDrivingVehicle() == vehicle; }

bool GoalSitInChair::preconditionMet()
{
	return chair != nullptr && ownerStandsIn(chair->getLevel());
}

void GoalSitInChair::queueRequest() { StateMessages::instance()->sitWalk(owner, chair); }

bool GoalSitInChair::outcomeReached()
{
	StateSitting* sitting = owner->getStateSitting();
	return sitting != nullptr && sitting->getChair() == chair;
}

// ---- composite goals ----

bool GoalGetToLevel::preconditionMet() { return owner->getLevel() != nullptr; }

void GoalGetToLevel::generateSubGoals()
{
	std::list<DoorElement*> path;
	// No route is a failure, whereas an empty path means that the owner is already in the target
	// level.
	if (!generatePathToLevel(path, owner->getLevel(), level)) {
		failed = true;
		return;
	}
	if (path.empty()) {
		accomplished = true;
		return;
	}
	optimizePath(path, start, end);
	for (DoorElement* door : path) {
		Level* next = door->getFunctionalDestinationLevel();
		if (useVehicle)
			addGoalToBack(new GoalGetThroughDoorToLevelUseVehicle(owner, door, next));
		else
			addGoalToBack(new GoalGetThroughDoorToLevel(owner, door, next));
	}
}

// Breadth-first search over doors, so the path found has the fewest doors, whatever the walking
// distance. The marks live on the levels themselves, so they must be clear on entry and two
// searches cannot overlap.
bool GoalGetToLevel::generatePathToLevel(std::list<DoorElement*>& path, Level* from, Level* to)
{
	if (!from || !to)
		return false;
	if (from == to)
		return true;

	// Every level whose marks were set, so that all of them are cleared again (the target's
	// too: a mark left on it would hide it from the next search).
	std::vector<Level*> touched;
	std::deque<Level*> queue;
	from->setSearchVisited(true);
	from->setSearchParentDoor(nullptr);
	touched.push_back(from);
	queue.push_back(from);
	bool found = false;
	while (!queue.empty() && !found) {
		Level* level = queue.front();
		queue.pop_front();
		for (DoorElement* door : level->getDoors()) {
			Level* next = door->getFunctionalDestinationLevel();
			if (!next || next->getSearchVisited())
				continue;
			next->setSearchVisited(true);
			next->setSearchParentDoor(door);
			touched.push_back(next);
			if (next != to) {
				queue.push_back(next);
				continue;
			}
			// Walks back from the target through the parent doors and stops at the start level,
			// whose parent door is null. With d1 leading from A to B and d2 from B to C, d2 is
			// pushed first and d1 in front of it.
			for (Level* at = to; at && at->getSearchParentDoor();) {
				DoorElement* through = at->getSearchParentDoor();
				path.push_front(through);
				at = through->getLevel();
			}
			found = true;
			break;
		}
	}
	for (Level* level : touched) {
		level->setSearchVisited(false);
		level->setSearchParentDoor(nullptr);
	}
	return found;
}

// Keeps the sequence of levels but picks the best of parallel doors by total walking distance,
// stage by stage. Costs and links are stored on the doors, so a door may belong to one stage only;
// a path from generatePathToLevel ensures this because it enters no level twice.
bool GoalGetToLevel::optimizePath(std::list<DoorElement*>& path, Vector2d start, Vector2d end)
{
	if (path.empty())
		return false;

	// Stage i: the doors of the i-th door's level that lead where it leads.
	std::vector<std::vector<DoorElement*>> stages;
	for (DoorElement* door : path) {
		std::vector<DoorElement*> stage;
		if (Level* in = door->getLevel())
			DoorElement::getDoorsToLevel(in, door->getFunctionalDestinationLevel(), stage);
		else
			stage.push_back(door);
		stages.push_back(std::move(stage));
	}

	size_t const last = stages.size() - 1;
	for (size_t i = 0; i < stages.size(); ++i) {
		for (DoorElement* d : stages[i]) {
			if (i == 0) {
				d->setPathCost(distance(start, d->getPos()));
				d->setPathPrevDoor(nullptr);
			} else {
				double best = kUnreachedCost;
				DoorElement* from = nullptr;
				// A near door can lose to a farther one with a better exit. Door p costs 100 and
				// comes out 370 from d, giving 470; another costs 150 and comes out 10 away,
				// giving 160, and wins.
				for (DoorElement* p : stages[i - 1]) {
					double cost =
						p->getPathCost() + distance(p->getFunctionalDestinationPos(), d->getPos());
					if (cost < best) {
						best = cost;
						from = p;
					}
				}
				d->setPathCost(best);
				d->setPathPrevDoor(from);
			}
			// The walk from the last exit to the end point counts too, so it can decide between
			// the final doors.
			if (i == last)
				d->setPathCost(d->getPathCost() + distance(d->getFunctionalDestinationPos(), end));
		}
	}

	DoorElement* chosen = nullptr;
	double least = kUnreachedCost;
	for (DoorElement* d : stages[last]) {
		if (d->getPathCost() < least) {
			least = d->getPathCost();
			chosen = d;
		}
	}
	path.clear();
	// Follows the links from the last door to the first. This must happen before the loop below
	// clears them.
	for (DoorElement* d = chosen; d; d = d->getPathPrevDoor())
		path.push_front(d);

	for (auto& stage : stages) {
		for (DoorElement* d : stage) {
			d->setPathCost(0);
			d->setPathPrevDoor(nullptr);
		}
	}
	return true;
}

bool GoalGetToPointInLevel::preconditionMet() { return owner->getLevel() != nullptr; }

void GoalGetToPointInLevel::generateSubGoals()
{
	// Planned at the first step and not when the goal is queued, so the route starts from the
	// owner's position at that time.
	if (owner->getLevel() != level)
		addGoalToBack(new GoalGetToLevel(owner, level, owner->getPos(), Vector2d(x, y), useVehicle));
	if (useVehicle)
		addGoalToBack(new GoalGetToPointUseVehicle(owner, x, y, level));
	else
		addGoalToBack(new GoalGetToPoint(owner, x, y, level));
}

bool GoalGetToPointUseVehicle::preconditionMet() { return ownerStandsIn(level); }

void GoalGetToPointUseVehicle::generateSubGoals()
{
	addVehicleRuleFor(Vector2d(x, y));
	addGoalToBack(new GoalGetToPoint(owner, x, y, level));
}

bool GoalGetThroughDoorToLevelUseVehicle::preconditionMet()
{
	return owner->getLevel() != nullptr;
}

void GoalGetThroughDoorToLevelUseVehicle::generateSubGoals()
{
	// Without a door no vehicle is looked for, and the sub-goal added below fails on its own
	// precondition.
	if (door)
		addVehicleRuleFor(door->getAccessPointOut(owner));
	addGoalToBack(new GoalGetThroughDoorToLevel(owner, door, level));
}

bool GoalSitInChairInLevel::preconditionMet() { return owner->getLevel() != nullptr; }

void GoalSitInChairInLevel::generateSubGoals()
{
	// A missing chair gives a null target level. The search for a route then returns false, so
	// this goal fails before the sitting step is tried.
	Level* chairLevel = chair ? chair->getLevel() : nullptr;
	if (owner->getLevel() != chairLevel) {
		Vector2d seat = chair ? chair->getPos() : Vector2d(0, 0);
		addGoalToBack(new GoalGetToLevel(owner, chairLevel, owner->getPos(), seat, useVehicle));
	}
	if (useVehicle)
		addGoalToBack(new GoalSitInChairUseVehicle(owner, chair));
	else
		addGoalToBack(new GoalSitInChair(owner, chair));
}

bool GoalSitInChairUseVehicle::preconditionMet()
{
	return chair != nullptr && ownerStandsIn(chair->getLevel());
}

void GoalSitInChairUseVehicle::generateSubGoals()
{
	// The precondition has already ruled out a null chair.
	addVehicleRuleFor(chair->getAccessPoint());
	addGoalToBack(new GoalSitInChair(owner, chair));
}

// ---- CharacterGoals ----

CharacterGoals::~CharacterGoals()
{
	for (Goal* g : goals)
		delete g;
}

// The queue takes ownership: the goal is deleted once accomplished, on clearGoals or in the
// destructor.
void CharacterGoals::addGoal(Goal* goal) { goals.push_back(goal); }

void CharacterGoals::addGetToLevel(Level* level, Vector2d start, Vector2d end, bool useVehicle,
	int watchID)
{
	addGoal(new GoalGetToLevel(owner, level, start, end, useVehicle, watchID));
}

void CharacterGoals::addGetThroughDoorToLevel(DoorElement* door, Level* level, bool useVehicle)
{
	if (useVehicle)
		addGoal(new GoalGetThroughDoorToLevelUseVehicle(owner, door, level));
	else
		addGoal(new GoalGetThroughDoorToLevel(owner, door, level));
}

// Plans no route between levels: until the owner stands in the given level, the goal fails and is
// retried. addGetToPointInLevel covers the way there.
void CharacterGoals::addGetToPoint(int x, int y, Level* level, bool useVehicle)
{
	if (useVehicle)
		addGoal(new GoalGetToPointUseVehicle(owner, x, y, level));
	else
		addGoal(new GoalGetToPoint(owner, x, y, level));
}

void CharacterGoals::addGetToPointInLevel(int x, int y, Level* level, bool useVehicle, int watchID)
{
	addGoal(new GoalGetToPointInLevel(owner, x, y, level, useVehicle, watchID));
}

void CharacterGoals::addDriveVehicle(VehicleElement* vehicle, int watchID)
{
	addGoal(new GoalDriveVehicle(owner, vehicle, watchID));
}

void CharacterGoals::addSitInChair(ChairElement* chair, bool useVehicle, int watchID)
{
	addGoal(new GoalSitInChairInLevel(owner, chair, useVehicle, watchID));
}

void CharacterGoals::removeWatch(int watchID)
{
	// -1 stands for a goal that has no watch.
	if (watchID == -1)
		return;
	GameSession* game = owner->getGameWindow();
	if (game && game->getWatchManager())
		game->getWatchManager()->removeWatched(owner, watchID);
}

void CharacterGoals::clearGoals()
{
	for (Goal* g : goals) {
		// The watch ID is read from the goal, so this has to come before the delete.
		removeWatch(g->getFinishWatchID());
		delete g;
	}
	goals.clear();
}

void CharacterGoals::update()
{
	CharacterState* state = owner->getActiveState();
	// While the owner walks or does something else, a queued request may still be under way;
	// stepping a leaf goal then would judge it too early.
	if (!state || (owner->getStateIdle() == nullptr && owner->getStateSitting() == nullptr))
		return;
	while (!goals.empty()) {
		Goal* g = goals.front();
		if (!g)
			return;
		g->onIdleOrSit();
		if (g->isAccomplished()) {
			removeWatch(g->getFinishWatchID());
			goals.pop_front();
			delete g;
			continue;
		}
		// The failed goal stays in front and starts over at the next update, so the goals behind
		// it wait until it succeeds or the queue is cleared.
		if (g->isFailed())
			g->reset();
		return;
	}
}
