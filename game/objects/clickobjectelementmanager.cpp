#include "game/objects/clickobjectelementmanager.h"

#include "game/levels/level.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/clickobjectelementdef.h"
#include "toolkit/binaryfile.h"

#include <utility>

namespace {

bool remembersState(ClickObjectElement* object)
{
	return object && object->getClickObjectDef() && object->getClickObjectDef()->getRememberState();
}

int levelIdOf(ClickObjectElement* object)
{
	Level* level = object->getLevel();
	return level ? level->getLevelID() : -1;
}

struct SavedState {
	int tileState;
	bool highlightable;
	bool resetting;
	double resetTime;
};

} // namespace

int ClickObjectElementManager::addClickObject(ClickObjectElement* object)
{
	if (!object)
		return -1;
	int id = -1;
	for (size_t i = 0; i < objects.size(); ++i) {
		if (!objects[i]) {
			id = int(i);
			break;
		}
	}
	if (id < 0) {
		id = int(objects.size());
		objects.push_back(nullptr);
	}
	objects[size_t(id)] = object;
	object->setClickObjectID(id);
	if (object->getName().length() != 0)
		names[object->getName()] = object;
	return id;
}

ClickObjectElement* ClickObjectElementManager::getClickObjectFromID(int id) const
{
	if (id < 0 || id >= int(objects.size()))
		return nullptr;
	return objects[size_t(id)];
}

ClickObjectElement* ClickObjectElementManager::getClickObjectFromName(str name) const
{
	auto it = names.find(name);
	return it == names.end() ? nullptr : it->second;
}

void ClickObjectElementManager::writeVarsBinary(OvGUI::BinaryFile& file, int)
{
	int count = 0;
	for (ClickObjectElement* object : objects) {
		if (remembersState(object))
			++count;
	}
	file.writeInt(count);
	for (ClickObjectElement* object : objects) {
		if (!remembersState(object))
			continue;
		file.writeInt(levelIdOf(object));
		file.writeInt(object->getIdWithinLevel());
		file.writeInt(object->getTileState());
		file.writeBoolean(object->getHighlightableValue());
		file.writeBoolean(object->getResetting());
		file.writeDouble(object->getResetAtTime());
	}
}

void ClickObjectElementManager::readVarsBinary(OvGUI::BinaryFile& file, int)
{
	int count = file.readInt();
	if (file.isDamaged() || !file.countFits(count, kVarsRecordBytes))
		return;
	std::map<std::pair<int, int>, SavedState> saved;
	for (int i = 0; i < count; ++i) {
		int levelId = file.readInt();
		int idWithinLevel = file.readInt();
		SavedState state;
		state.tileState = file.readInt();
		state.highlightable = file.readBoolean();
		state.resetting = file.readBoolean();
		state.resetTime = file.readDouble();
		saved[{levelId, idWithinLevel}] = state;
	}
	if (file.isDamaged())
		return;
	for (ClickObjectElement* object : objects) {
		if (!remembersState(object))
			continue;
		auto it = saved.find({levelIdOf(object), object->getIdWithinLevel()});
		if (it == saved.end())
			continue;
		object->setTileState(it->second.tileState);
		object->setHighlightable(it->second.highlightable);
		object->setResetting(it->second.resetting);
		object->setResetAtTime(it->second.resetTime);
	}
}
