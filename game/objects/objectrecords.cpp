#include "game/objects/objectrecords.h"

#include <memory>
#include <vector>

#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "game/levels/layer.h"
#include "game/levels/level.h"
#include "game/levels/levelrecords.h"
#include "game/levels/sessionview.h"
#include "game/levels/togglevisels.h"
#include "game/objects/ambientsoundelement.h"
#include "game/objects/chairelement.h"
#include "game/objects/chairelementmanager.h"
#include "game/objects/chairtypes.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/clickobjectelementdefs.h"
#include "game/objects/clickobjectelementmanager.h"
#include "game/objects/doorelement.h"
#include "game/objects/doormanager.h"
#include "game/objects/doortypes.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/wavemakerelement.h"
#include "game/objects/wavemakermanager.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/files/xmlelement.h"

namespace ObjectRecords {

namespace {

// The smallest records of the binary sections, so that a count read from the file is checked
// against the bytes left before anything is made (an empty string takes 5 bytes).
constexpr int32_t kStringMin = 5;
// Type index, x, y, emit direction, emit radius.
constexpr int32_t kWaveMakerMin = 4 * 3 + 8 * 2;
// Definition name, x, y, id, name, activate function, param2, group name.
constexpr int32_t kClickObjectMin = kStringMin + 4 * 3 + kStringMin * 4;

// The session's indexes of doors, chairs and click objects, which the readers fill; null
// outside a session.
DoorManager* SessionDoors(GameSession* game)
{
	SessionView* view = game ? SessionView::get() : nullptr;
	return view ? view->getDoorManager(game) : nullptr;
}

ChairElementManager* SessionChairs(GameSession* game)
{
	SessionView* view = game ? SessionView::get() : nullptr;
	return view ? view->getChairElementManager(game) : nullptr;
}

ClickObjectElementManager* SessionClickObjects(GameSession* game)
{
	SessionView* view = game ? SessionView::get() : nullptr;
	return view ? view->getClickObjectElementManager(game) : nullptr;
}

// The elements of the layer of one kind, in the layer's order.
template <class T>
std::vector<T*> ElementsOf(Layer& layer, int elementType)
{
	std::vector<Element*> all;
	layer.getAllElements(all);
	std::vector<T*> out;
	for (Element* e : all)
		if (e->getElementType() == elementType)
			if (auto* element = dynamic_cast<T*>(e))
				out.push_back(element);
	return out;
}

template <class T>
bool WriteXml(Element& element, OvGUI::XmlElement& child)
{
	auto* e = dynamic_cast<T*>(&element);
	if (!e)
		return false;
	e->writeXML(child);
	return true;
}

// ---- a layer's XML record ----

void ReadDoor(OvGUI::XmlElement& child, Layer& layer, Level* level)
{
	str typeName;
	child.queryStringAttribute("doortype", typeName);
	DoorType* type = DoorTypes::instance()->getDoorTypeFromString(typeName);
	if (!type)
		return;
	auto door = std::make_unique<DoorElement>(type, layer.getGame());
	door->readXML(child);
	// Kept: it still leads where it says, but no door, lock or script can name it.
	if (door->getName().length() == 0)
		TDbgFileReport::Note("layer %s: a door of type %s has no name", layer.getName().c_str(),
			typeName.c_str());
	door->setLevel(level);
	if (!layer.addReadElement(door.get()))
		return;
	DoorElement* filed = door.release();
	if (level)
		level->addDoor(filed);
	// Scripts, locks and mission markers find the door by its name.
	if (DoorManager* doors = SessionDoors(layer.getGame()))
		doors->addDoor(filed);
}

void ReadChair(OvGUI::XmlElement& child, Layer& layer, Level* level)
{
	str typeName;
	child.queryStringAttribute("chairtype", typeName);
	ChairType* type = ChairTypes::instance()->getChairTypeFromString(typeName);
	if (!type)
		return;
	auto chair = std::make_unique<ChairElement>(type, layer.getGame());
	chair->readXML(child);
	// Kept, but no script can seat a character on it.
	if (chair->getName().length() == 0)
		TDbgFileReport::Note("layer %s: a chair of type %s has no name", layer.getName().c_str(),
			typeName.c_str());
	chair->setLevel(level);
	if (!layer.addReadElement(chair.get()))
		return;
	ChairElement* filed = chair.release();
	// Scripts seat characters on chairs by name.
	if (ChairElementManager* chairs = SessionChairs(layer.getGame()))
		chairs->addChair(filed);
}

// ---- a layer's binary record ----

// An index that names no type drops the record, read to its end so that the file stays in
// step.
bool ReadWaveMakers(OvGUI::BinaryFile& f, int version, int32_t count, Layer& layer, Level*)
{
	if (!f.countFits(count, kWaveMakerMin))
		return false;
	for (int32_t i = 0; i < count; ++i) {
		int32_t const typeIndex = f.readInt();
		if (f.isDamaged())
			return false;
		WaveMakerType* type = WaveMakerManager::instance()->getWaveMakerType(typeIndex);
		if (!type) {
			WaveMakerElement::skipBinary(f, version);
			if (f.isDamaged())
				return false;
			TDbgFileReport::Note("layer %s: a wave maker of the unknown type %d is skipped",
				layer.getName().c_str(), int(typeIndex));
			continue;
		}
		auto waveMaker = std::make_unique<WaveMakerElement>(type);
		waveMaker->readBinary(f, version);
		if (f.isDamaged())
			return false;
		waveMaker->initRandomTimeAndFade();
		if (layer.addReadElement(waveMaker.get(), f))
			waveMaker.release();
	}
	return true;
}

void WriteWaveMakers(OvGUI::BinaryFile& f, int version, Layer& layer)
{
	std::vector<WaveMakerElement*> const waveMakers =
		ElementsOf<WaveMakerElement>(layer, kElementWaveMaker);
	f.writeInt(static_cast<int32_t>(waveMakers.size()));
	for (WaveMakerElement* waveMaker : waveMakers)
		waveMaker->writeBinary(f, version);
}

// An unknown definition drops the record.
bool ReadClickObjects(OvGUI::BinaryFile& f, int version, int32_t count, Layer& layer,
	Level* level)
{
	if (!f.countFits(count, kClickObjectMin))
		return false;
	ToggleVisElsManager* groups = layer.getVisibilityGroups();
	for (int32_t i = 0; i < count; ++i) {
		str const defName = f.readString();
		if (f.isDamaged())
			return false;
		ClickObjectElementDef* def =
			ClickObjectElementDefs::instance()->getClickObjectDefFromString(defName);
		if (!def) {
			TDbgFileReport::Note("layer %s: click object of unknown kind \"%s\" skipped",
				layer.getName().c_str(), defName.c_str());
			ClickObjectElement::skipBinary(f, version);
			if (f.isDamaged())
				return false;
			continue;
		}
		auto clickObject = std::make_unique<ClickObjectElement>(def, layer.getGame());
		clickObject->readBinary(f, version);
		if (f.isDamaged())
			return false;
		clickObject->setLevel(level);
		if (clickObject->getIdWithinLevel() == -1 && level)
			clickObject->setIdWithinLevel(level->getUnusedClickObjectIDWithinLevel());
		if (!layer.addReadElement(clickObject.get(), f))
			continue;
		ClickObjectElement* filed = clickObject.release();
		// Scripts, tutorials and mission markers know the object by its global id.
		if (ClickObjectElementManager* objects = SessionClickObjects(layer.getGame()))
			objects->addClickObject(filed);
		if (groups && filed->getToggleVis().length() != 0)
			groups->getToggleVisEls(filed->getToggleVis())
				->addToggleVisEl(new ClickObjectToggleVisEl(filed), level);
	}
	return true;
}

void WriteClickObjects(OvGUI::BinaryFile& f, int version, Layer& layer)
{
	std::vector<ClickObjectElement*> const clickObjects =
		ElementsOf<ClickObjectElement>(layer, kElementClickObject);
	f.writeInt(static_cast<int32_t>(clickObjects.size()));
	for (ClickObjectElement* clickObject : clickObjects)
		clickObject->writeBinary(f, version);
}

// ---- the engine's XML record ----

Element* ReadAmbientSound(OvGUI::XmlElement& child)
{
	auto* sound = new AmbientSoundElement();
	sound->readXML(child);
	return sound;
}

// ---- the level model's definition tables and music ----

void DeleteDefinitionTables()
{
	WaveMakerManager::deleteInstance();
	ClickObjectElementDefs::deleteInstance();
	ChairTypes::deleteInstance();
	DoorTypes::deleteInstance();
}

MusicRequests* MusicPlayer()
{
	return PriorityMusicPlayer::instance();
}

} // namespace

void registerWithLevels()
{
	LevelRecords::registerLayerChild("door",
		{kElementDoor, ReadDoor, WriteXml<DoorElement>});
	LevelRecords::registerLayerChild("chair",
		{kElementChair, ReadChair, WriteXml<ChairElement>});
	LevelRecords::registerLayerSection(LevelRecords::kWaveMakers,
		{ReadWaveMakers, WriteWaveMakers});
	LevelRecords::registerLayerSection(LevelRecords::kClickObjects,
		{ReadClickObjects, WriteClickObjects});
	LevelRecords::registerMarkerList(LevelRecords::kAmbientSounds,
		{ReadAmbientSound, WriteXml<AmbientSoundElement>});
	LevelRecords::registerDefinitionTables(DeleteDefinitionTables);
	MusicRequests::setSource(MusicPlayer);
}

} // namespace ObjectRecords
