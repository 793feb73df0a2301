#pragma once

#include "toolkit/geometry/vector2d.h"

#include <list>

class ChairElement;
class CharacterElement;
class DoorElement;
class Level;
class VehicleElement;

// One errand of a character that scripts give: get to a point, through a door, onto a vehicle,
// into a chair. A goal turns into state requests while its owner is idle or sitting; a failed
// goal is reset and tried again from the start.
class Goal {
public:
	explicit Goal(CharacterElement* owner, int finishWatchID = -1)
		: owner(owner), finishWatchID(finishWatchID)
	{
	}
	Goal(Goal const&) = delete;
	Goal& operator=(Goal const&) = delete;

	// Whether the goal can start now.
	virtual bool preconditionMet() = 0;
	virtual ~Goal() = default;
	// One step, run while the owner is idle or sitting.
	virtual void onIdleOrSit() = 0;
	virtual bool isAccomplished() { return accomplished; }
	virtual bool isFailed() { return failed; }
	virtual bool isInitialized() { return initialized; }
	virtual void reset();
	// The watch removed when the goal is accomplished (or its queue cleared); -1 for none.
	virtual int getFinishWatchID() { return finishWatchID; }

	CharacterElement* getOwner() const { return owner; }

protected:
	// A leaf goal's step: queue the request once the precondition holds, then judge the
	// outcome at the next step.
	void stepLeaf();
	virtual void queueRequest() = 0;
	virtual bool outcomeReached() = 0;
	// The owner stands in a level (not inside a door) and it is the given one.
	bool ownerStandsIn(Level* level) const;

	CharacterElement* owner; // not owned
	bool accomplished = false;
	bool initialized = false;
	bool failed = false;
	int finishWatchID;
};

// A goal made of sub-goals, generated when it starts and worked front first.
class GoalWithSubGoals : public Goal {
public:
	using Goal::Goal;
	bool preconditionMet() override { return true; }
	~GoalWithSubGoals() override;
	void onIdleOrSit() override;
	// Clears the flags and deletes every sub-goal.
	void reset() override;
	virtual void addGoalToFront(Goal* g) { subGoals.push_front(g); }
	virtual void addGoalToBack(Goal* g) { subGoals.push_back(g); }
	virtual void generateSubGoals() = 0;

	std::list<Goal*> const& getSubGoals() const { return subGoals; }

protected:
	void queueRequest() override {}
	bool outcomeReached() override { return false; }
	// Puts a drive-vehicle goal first when the owner's horse is closer than half the way to
	// the target.
	void addVehicleRuleFor(OvGUI::Vector2d target);

	std::list<Goal*> subGoals; // owned
};

// Walks to a point of the owner's level; done when the walk ends at most 30 from it.
class GoalGetToPoint : public Goal {
public:
	GoalGetToPoint(CharacterElement* owner, int x, int y, Level* level)
		: Goal(owner), x(x), y(y), level(level)
	{
	}
	bool preconditionMet() override;
	void onIdleOrSit() override { stepLeaf(); }

	static constexpr double kArrivalDistance = 30.0;

protected:
	void queueRequest() override;
	bool outcomeReached() override;

	int x, y;
	Level* level; // not owned
};

// Opens the door and walks through it; done when the owner stands in the level.
class GoalGetThroughDoorToLevel : public Goal {
public:
	GoalGetThroughDoorToLevel(CharacterElement* owner, DoorElement* door, Level* level)
		: Goal(owner), door(door), level(level)
	{
	}
	bool preconditionMet() override;
	void onIdleOrSit() override { stepLeaf(); }

protected:
	void queueRequest() override;
	bool outcomeReached() override;

	DoorElement* door; // not owned
	Level* level;      // not owned
};

// Walks to the vehicle and mounts it; done when the owner drives it.
class GoalDriveVehicle : public Goal {
public:
	GoalDriveVehicle(CharacterElement* owner, VehicleElement* vehicle, int finishWatchID = -1)
		: Goal(owner, finishWatchID), vehicle(vehicle)
	{
	}
	bool preconditionMet() override;
	void onIdleOrSit() override { stepLeaf(); }

protected:
	void queueRequest() override;
	bool outcomeReached() override;

	VehicleElement* vehicle; // not owned
};

// Walks to the chair and sits; done when the owner sits in that chair.
class GoalSitInChair : public Goal {
public:
	GoalSitInChair(CharacterElement* owner, ChairElement* chair) : Goal(owner), chair(chair) {}
	bool preconditionMet() override;
	void onIdleOrSit() override { stepLeaf(); }

protected:
	void queueRequest() override;
	bool outcomeReached() override;

	ChairElement* chair; // not owned
};

// Goes through the doors of the shortest way to another level.
class GoalGetToLevel : public GoalWithSubGoals {
public:
	GoalGetToLevel(CharacterElement* owner, Level* level, OvGUI::Vector2d start,
		OvGUI::Vector2d end, bool useVehicle, int finishWatchID = -1)
		: GoalWithSubGoals(owner, finishWatchID), level(level), useVehicle(useVehicle),
		  start(start), end(end)
	{
	}
	bool preconditionMet() override;
	void generateSubGoals() override;

	// The doors of a way from one level to another with the fewest doors (breadth-first, in
	// door-list order); false when there is none or a level is null. From a level to itself
	// the way is empty and found.
	static bool generatePathToLevel(std::list<DoorElement*>& path, Level* from, Level* to);
	// Between each pair of levels of the path, the door that makes the walk from start to
	// end shortest. False when the path is empty (it stays so).
	static bool optimizePath(std::list<DoorElement*>& path, OvGUI::Vector2d start,
		OvGUI::Vector2d end);

	// The cost that no door's walk reaches: a door left at it was reached by none.
	static constexpr double kUnreachedCost = 100000000.0;

protected:
	Level* level; // not owned
	bool useVehicle;
	OvGUI::Vector2d start, end;
};

// Gets to the point's level when elsewhere, then to the point.
class GoalGetToPointInLevel : public GoalWithSubGoals {
public:
	GoalGetToPointInLevel(CharacterElement* owner, int x, int y, Level* level, bool useVehicle,
		int finishWatchID = -1)
		: GoalWithSubGoals(owner, finishWatchID), x(x), y(y), level(level), useVehicle(useVehicle)
	{
	}
	bool preconditionMet() override;
	void generateSubGoals() override;

protected:
	int x, y;
	Level* level; // not owned
	bool useVehicle;
};

// Gets to a point of the owner's level, riding the owner's horse when it is worth it.
class GoalGetToPointUseVehicle : public GoalWithSubGoals {
public:
	GoalGetToPointUseVehicle(CharacterElement* owner, int x, int y, Level* level)
		: GoalWithSubGoals(owner), x(x), y(y), level(level)
	{
	}
	bool preconditionMet() override;
	void generateSubGoals() override;

protected:
	int x, y;
	Level* level; // not owned
};

// Goes through a door, riding the owner's horse to it when it is worth it.
class GoalGetThroughDoorToLevelUseVehicle : public GoalWithSubGoals {
public:
	GoalGetThroughDoorToLevelUseVehicle(CharacterElement* owner, DoorElement* door, Level* level)
		: GoalWithSubGoals(owner), door(door), level(level)
	{
	}
	bool preconditionMet() override;
	void generateSubGoals() override;

protected:
	DoorElement* door; // not owned
	Level* level;      // not owned
};

// Gets to the chair's level when elsewhere, then sits in the chair.
class GoalSitInChairInLevel : public GoalWithSubGoals {
public:
	GoalSitInChairInLevel(CharacterElement* owner, ChairElement* chair, bool useVehicle,
		int finishWatchID = -1)
		: GoalWithSubGoals(owner, finishWatchID), chair(chair), useVehicle(useVehicle)
	{
	}
	bool preconditionMet() override;
	void generateSubGoals() override;

protected:
	ChairElement* chair; // not owned
	bool useVehicle;
};

// Sits in a chair of the owner's level, riding the owner's horse to it when it is worth it.
class GoalSitInChairUseVehicle : public GoalWithSubGoals {
public:
	GoalSitInChairUseVehicle(CharacterElement* owner, ChairElement* chair)
		: GoalWithSubGoals(owner), chair(chair)
	{
	}
	bool preconditionMet() override;
	void generateSubGoals() override;

protected:
	ChairElement* chair; // not owned
};

// The queue of goals a character pursues one after another. Each character owns one; its
// update works the front goals while the character is idle or sitting.
class CharacterGoals {
public:
	explicit CharacterGoals(CharacterElement* owner) : owner(owner) {}
	CharacterGoals(CharacterGoals const&) = delete;
	CharacterGoals& operator=(CharacterGoals const&) = delete;
	// Deletes the goals; their watches are left alone.
	virtual ~CharacterGoals();

	// Appends the goal and takes it.
	virtual void addGoal(Goal* goal);
	virtual void addGetToLevel(Level* level, OvGUI::Vector2d start, OvGUI::Vector2d end,
		bool useVehicle, int watchID);
	virtual void addGetThroughDoorToLevel(DoorElement* door, Level* level, bool useVehicle);
	virtual void addGetToPoint(int x, int y, Level* level, bool useVehicle);
	virtual void addGetToPointInLevel(int x, int y, Level* level, bool useVehicle, int watchID);
	virtual void addDriveVehicle(VehicleElement* vehicle, int watchID);
	virtual void addSitInChair(ChairElement* chair, bool useVehicle, int watchID);
	virtual bool hasGoals() const { return !goals.empty(); }
	// Deletes every goal, removing the watches they carry.
	virtual void clearGoals();
	// Works on the front goals; run once a frame by the character's update.
	virtual void update();

	CharacterElement* getOwner() const { return owner; }
	std::list<Goal*> const& getGoals() const { return goals; }

private:
	void removeWatch(int watchID);

	std::list<Goal*> goals;  // owned
	CharacterElement* owner; // not owned; owns this queue
};
