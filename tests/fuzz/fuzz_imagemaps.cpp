// Reads arbitrary bytes as an image-map file (from a memory file) into a registry of its own,
// then looks up every map and cell the way drawing does: the cell pairs of the cell names and
// every cell of every map, grids included.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/file.h"
#include "base/debug.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// Damaged input is logged on every run; the log is not what is being tested.
	SetDbgSink([](char const*) {});
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size > 1u << 20)
		return 0;
	TFile::AddMemoryFile("fuzz.xml", data, uint32_t(size));
	{
		std::unique_ptr<OvGUI::ImageMaps> maps = OvGUI::ImageMaps::makeDetached();
		maps->readXML("fuzz.xml");
		for (auto const& [name, map] : maps->getImageMaps()) {
			maps->get(name);
			for (int i = 0; i < map->getNumCells(); ++i)
				map->getCellAt(i);
			map->getCellAt(-1);
			map->getCellAt(map->getNumCells());
			map->holdsRect(0, 0, map->getWidth(), map->getHeight());
		}
		for (auto const& [name, pair] : maps->getCellNames()) {
			maps->getCell(name);
			maps->imageMapCellExists(name);
		}
	}
	TFile::AddMemoryFile("fuzz.xml", nullptr, 0);
	return 0;
}
