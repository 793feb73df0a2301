// Reads arbitrary bytes as a level's pair of files through Level::load, in the game's and in
// the editor's reading, with the demo data's definition tables (tiles, entities, doors,
// chairs, click objects, wave makers) so that every record reader is reached; the level is
// then asked what the game asks of a loaded level and destroyed.
//
// Input: an int32 little-endian n (its top bit selects the editor's reading), the n bytes of
// "fuzz.xml", the rest "fuzz.bin". Both are memory files in the levels folder.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/debug.h"
#include "files/file.h"
#include "game/levels/elementengine.h"
#include "game/levels/entitydefs.h"
#include "game/levels/level.h"
#include "game/levels/tileelementdefs.h"
#include "game/objects/chairtypes.h"
#include "game/objects/clickobjectelementdefs.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortypes.h"
#include "game/objects/wavemakermanager.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/geometry/vector2d.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// Damaged input is logged on every run; the log is not what is being tested.
	SetDbgSink([](char const*) {});
	TFile::ScanFolderForResources(QM_SOURCE_DIR "/data/assets", ".");
	TileElementDefs::instance();
	EntityDefs::instance();
	DoorTypes::instance();
	ChairTypes::instance();
	ClickObjectElementDefs::instance();
	WaveMakerManager::instance();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size < 4 || size > 1u << 20)
		return 0;
	uint32_t const head = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
		uint32_t(data[3]) << 24;
	bool const editorMode = (head & 0x80000000u) != 0;
	size_t const rest = size - 4;
	size_t const xmlSize = std::min<size_t>(head & 0x7fffffffu, rest);
	str const folder = OvGUI::Pathnames::instance()->getLevels();
	str const xmlName = folder + "fuzz.xml";
	str const binName = folder + "fuzz.bin";
	TFile::AddMemoryFile(xmlName, data + 4, uint32_t(xmlSize));
	TFile::AddMemoryFile(binName, data + 4 + xmlSize, uint32_t(rest - xmlSize));
	{
		Level level(nullptr, nullptr);
		level.load(editorMode, "fuzz");
		ElementEngine* engine = level.getElementEngine();
		engine->getNumElements();
		std::vector<Element*> near;
		engine->getElementsAtAllLayers(OvGUI::Vector2d(0, 0), 2000, false, near);
		engine->getTileSoundTypeUnder(OvGUI::Vector2d(20, 20));
		engine->findClosestLoadPosition(OvGUI::Vector2d(0, 0), 5000);
		std::vector<DoorElement*> doors;
		DoorElement::getDoorsToLevel(&level, nullptr, doors);
		level.getUnusedClickObjectIDWithinLevel();
	}
	TFile::AddMemoryFile(xmlName, nullptr, 0);
	TFile::AddMemoryFile(binName, nullptr, 0);
	return 0;
}
