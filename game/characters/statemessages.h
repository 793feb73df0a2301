#pragma once

#include <cstddef>
#include <list>
#include <memory>

class CharacterElement;
class ChairElement;
class ClickObjectElement;
class DoorElement;
class PickUpElement;
class VehicleElement;

// One request to change a character's state, queued on StateMessages and carried out by
// process(), which replaces the character's active state. Every kind but revive does
// nothing for a character that is dead by then.
class StateMessage {
public:
	StateMessage() = default;
	StateMessage(StateMessage const&) = delete;
	StateMessage& operator=(StateMessage const&) = delete;
	virtual ~StateMessage() = default;

	// Whether the request names the character (as its subject or as a target).
	virtual bool containsCharacter(CharacterElement* c) = 0;
	virtual bool containsPickUpElement(PickUpElement*) { return false; }
	virtual void process() = 0;
};

class StateMessageIdle : public StateMessage {
public:
	explicit StateMessageIdle(CharacterElement* c) : character(c) {}
	bool containsCharacter(CharacterElement* c) override { return c == character; }
	void process() override;

	CharacterElement* character;
};

class StateMessageDead : public StateMessage {
public:
	explicit StateMessageDead(CharacterElement* c) : character(c) {}
	bool containsCharacter(CharacterElement* c) override { return c == character; }
	void process() override;

	CharacterElement* character;
};

// Makes a dead character idle again; its hit points are left as they are.
class StateMessageRevive : public StateMessage {
public:
	explicit StateMessageRevive(CharacterElement* c) : character(c) {}
	bool containsCharacter(CharacterElement* c) override { return c == character; }
	void process() override;

	CharacterElement* character;
};

// The attacker takes slot `slot` around the fighting opponent and fights it. When the
// opponent has stopped fighting, the attacker ends idle at the slot's position.
class StateMessageFight : public StateMessage {
public:
	StateMessageFight(CharacterElement* attacker, CharacterElement* opponent, int slot)
		: attacker(attacker), opponent(opponent), slot(slot)
	{
	}
	bool containsCharacter(CharacterElement* c) override { return c == attacker || c == opponent; }
	void process() override;

	CharacterElement* attacker;
	CharacterElement* opponent;
	int slot;
};

// Two characters start a fight with each other: first stands at slot secondSlot of second,
// first holds second in firstSlot and second holds first in secondSlot.
class StateMessageFightEachOther : public StateMessage {
public:
	StateMessageFightEachOther(CharacterElement* first, CharacterElement* second, int firstSlot,
		int secondSlot)
		: first(first), second(second), firstSlot(firstSlot), secondSlot(secondSlot)
	{
	}
	bool containsCharacter(CharacterElement* c) override { return c == first || c == second; }
	void process() override;

	CharacterElement* first;
	CharacterElement* second;
	int firstSlot;
	int secondSlot;
};

// Sits the character in the chair (the sitting state).
class StateMessageSitting : public StateMessage {
public:
	StateMessageSitting(CharacterElement* c, ChairElement* chair) : character(c), chair(chair) {}
	bool containsCharacter(CharacterElement* c) override { return c == character; }
	void process() override;

	CharacterElement* character;
	ChairElement* chair;
};

// An attack on a target that does not defend itself (the undefended-attack state).
class StateMessageUndefendedAttack : public StateMessage {
public:
	StateMessageUndefendedAttack(CharacterElement* attacker, CharacterElement* target)
		: attacker(attacker), target(target)
	{
	}
	bool containsCharacter(CharacterElement* c) override { return c == attacker || c == target; }
	void process() override;

	CharacterElement* attacker;
	CharacterElement* target;
};

// Walk kinds of StateMessageWalk.
enum WalkKind {
	kWalkToPoint = 0,
	kFightWalk = 1,
	kTalkWalk = 2,
	kPickUpWalk = 3,
	kOpenDoorWalk = 4,
	kClickObjectWalk = 5,
	kMountVehicleWalk = 6,
	kSitWalk = 7,
	kContainWalk = 8,
};

// A walk of one of the kinds above, with the one argument of its kind.
class StateMessageWalk : public StateMessage {
public:
	explicit StateMessageWalk(CharacterElement* c) : character(c) {}
	bool containsCharacter(CharacterElement* c) override
	{
		return c == character || c == targetCharacter;
	}
	bool containsPickUpElement(PickUpElement* p) override { return p == pickUp; }
	// Replaces the state by a walking state set up for the kind.
	void process() override;

	void setWalkToPoint(double px, double py);
	void setFightWalk(CharacterElement* target);
	void setTalkWalk(CharacterElement* other);
	void setPickUpWalk(PickUpElement* p);
	void setOpenDoorWalk(DoorElement* d);
	void setClickObjectWalk(ClickObjectElement* o);
	void setMountVehicleWalk(VehicleElement* v);
	void setSitWalk(ChairElement* c);
	void setContainWalk();

	CharacterElement* character;
	int kind = 0;
	double x = 0;
	double y = 0;
	CharacterElement* targetCharacter = nullptr;
	PickUpElement* pickUp = nullptr;
	DoorElement* door = nullptr;
	ClickObjectElement* clickObject = nullptr;
	VehicleElement* vehicle = nullptr;
	ChairElement* chair = nullptr;
};

class StateMessageWalkThroughDoor : public StateMessage {
public:
	StateMessageWalkThroughDoor(CharacterElement* c, bool goingIn)
		: character(c), goingIn(goingIn)
	{
	}
	bool containsCharacter(CharacterElement* c) override { return c == character; }
	void process() override;

	CharacterElement* character;
	bool goingIn;
};

// The global queue of state requests: appended at the back, carried out from the front by
// the first character updated in a frame (processMessages). A session ends by deleting it,
// with whatever it still holds, so every session starts with an empty queue.
//
// It keeps at most kMaxRequests: a frame's characters ask for a few each, but a script in a
// loop (placing, sitting, walking characters) could ask for millions within one frame, and
// a frozen game updates no character to carry them out. Past it a request is dropped, told
// in one line once a session.
class StateMessages {
public:
	static constexpr size_t kMaxRequests = 10000;

	static StateMessages* instance();
	static void deleteInstance();
	// The queue when it exists; never creates it.
	static StateMessages* getInstanceIfAny() { return sInstance.get(); }

	StateMessages(StateMessages const&) = delete;
	StateMessages& operator=(StateMessages const&) = delete;
	~StateMessages();

	// Each appends one request; none checks anything.
	void idle(CharacterElement* c);
	void revive(CharacterElement* c);
	void die(CharacterElement* c);
	void fight(CharacterElement* attacker, CharacterElement* opponent, int slot);
	void fightEachOther(CharacterElement* first, int firstSlot, CharacterElement* second,
		int secondSlot);
	void undefendedAttack(CharacterElement* attacker, CharacterElement* target);
	void sit(CharacterElement* c, ChairElement* chair);
	void walkThroughDoor(CharacterElement* c, bool goingIn);
	void walkToPoint(CharacterElement* c, double x, double y);
	// Nothing for a character sent to fight itself.
	void fightWalk(CharacterElement* c, CharacterElement* target);
	void talkWalk(CharacterElement* c, CharacterElement* other);
	void pickUpWalk(CharacterElement* c, PickUpElement* pickUp);
	void openDoorWalk(CharacterElement* c, DoorElement* door);
	void clickObjectWalk(CharacterElement* c, ClickObjectElement* object);
	void mountVehicleWalk(CharacterElement* c, VehicleElement* vehicle);
	void sitWalk(CharacterElement* c, ChairElement* chair);
	void containWalk(CharacterElement* c);

	// Carries out and deletes the requests from the front until the queue is empty,
	// including those queued meanwhile (by a new state's start-up).
	void processMessages();
	// Deletes every request that names the character or the pick-up.
	void removeAllReferencesForCharacter(CharacterElement* c);
	void removeAllReferencesForPickUp(PickUpElement* p);

	// The requests waiting, front first.
	std::list<std::unique_ptr<StateMessage>> const& getMessages() const { return messages; }

private:
	StateMessages() = default;
	// Takes the request; drops it when the queue is full.
	void add(StateMessage* m);
	// A walk of the character, set up by setup before it is queued.
	template <class Setup>
	void addWalk(CharacterElement* c, Setup setup);

	static std::unique_ptr<StateMessages> sInstance;
	std::list<std::unique_ptr<StateMessage>> messages;
	bool refusalTold = false;
};
