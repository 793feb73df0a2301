#include "game/story/mission.h"

#include "game/story/scriptthread.h"
#include "toolkit/binaryfile.h"

Mission::Mission(str name, bool autosave, bool hasOverrideLoadPos, str overrideLevel, double x,
	double y)
	: name(name), autosave(autosave), hasOverrideLoadPos(hasOverrideLoadPos),
	  overrideLoadLevel(overrideLevel), overrideLoadX(x), overrideLoadY(y)
{
}

// The manager carries out activations and completions between frames, never from inside a
// mission's resume, so a mission's thread is never deleted while it runs.
Mission::~Mission() = default;

void Mission::setActivate()
{
	thread.reset();
	thread = std::make_unique<ScriptThread>();
	active = true;
	complete = false;
}

void Mission::setComplete()
{
	bool wasComplete = complete;
	thread.reset();
	active = false;
	complete = true;
	// The waiting change trackers of each character run here (in the order added) once
	// characters carry them; the list is kept for them.
	(void)wasComplete;
}

void Mission::update(CharacterElement*, double)
{
	if (!thread)
		return;
	if (!thread->isRunning())
		thread->start(str("execute_") + name, name);
	else
		thread->resume();
}

void Mission::addCompletedCharacterChange(CharacterElement* character)
{
	completionCharacterChanges.push_back(character);
}

void Mission::removeCompletedCharacterChange(CharacterElement* character)
{
	completionCharacterChanges.remove(character);
}

void Mission::writeProgressBinary(OvGUI::BinaryFile& file, int)
{
	file.writeString(name);
	file.writeBoolean(active);
	file.writeBoolean(complete);
}

void Mission::readProgressBinary(OvGUI::BinaryFile& file, int)
{
	active = file.readBoolean();
	complete = file.readBoolean();
}

void Mission::writePersistentBinary(OvGUI::BinaryFile& file, int)
{
	file.writeString(name);
	file.writeInt(diedDuringMission);
}

void Mission::readPersistentBinary(OvGUI::BinaryFile& file, int)
{
	diedDuringMission = file.readInt();
}
