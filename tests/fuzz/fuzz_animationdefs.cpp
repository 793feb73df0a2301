// Reads arbitrary bytes as the animation definitions file (from a memory file), with a small
// image-map file that holds the cells the demo animations name, then walks every definition
// and frame the way playing them does (frame times, cells, image maps).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "files/file.h"
#include "base/debug.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/imagemaps.h"

namespace {

char const kMapsXml[] = R"(<imagemaps>
  <imagemap name="pics" width="256" height="64">
    <cell name="anim_gem_0" x1="0" y1="0" x2="32" y2="32"/>
    <cell name="anim_gem_1" x1="32" y1="0" x2="64" y2="32"/>
    <cell name="anim_gem_2" x1="64" y1="0" x2="96" y2="32"/>
    <cell name="anim_gem_3" x1="96" y1="0" x2="128" y2="32"/>
    <cell name="gui_hand_cursor" x1="128" y1="0" x2="160" y2="32"/>
  </imagemap>
</imagemaps>
)";

OvGUI::ImageMaps* gMaps = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// Damaged input is logged on every run; the log is not what is being tested.
	SetDbgSink([](char const*) {});
	TFile::AddMemoryFile("maps.xml", kMapsXml, uint32_t(std::strlen(kMapsXml)));
	gMaps = OvGUI::ImageMaps::makeDetached().release();
	gMaps->readXML("maps.xml");
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size > 1u << 20)
		return 0;
	TFile::AddMemoryFile("fuzz.bin", data, uint32_t(size));
	{
		std::unique_ptr<OvGUI::AnimationDefs> defs = OvGUI::AnimationDefs::makeDetached();
		defs->readBinary("fuzz.bin", *gMaps);
		for (auto const& [name, def] : defs->getDefs()) {
			def->getTime();
			def->getLooping();
			def->getPriority();
			for (int i = 0; i < def->getNumFrames(); ++i) {
				def->getRealFrameTime(i);
				def->getFrame(i);
				def->getImageMap(i);
			}
			def->sameTimingAs(def.get());
		}
	}
	TFile::AddMemoryFile("fuzz.bin", nullptr, 0);
	return 0;
}
