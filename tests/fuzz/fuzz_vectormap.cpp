// Reads arbitrary bytes as a city map of the vector-maps folder, then converts, hovers and
// builds the curves' strips the way the map screen does (through the recording renderer).
#include <cstddef>
#include <cstdint>

#include "files/file.h"
#include "game/screens/vectormap.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "toolkit/core/window.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	static TRecordingRenderer* rec = [] {
		TRecordingRenderer* r = TRecordingRenderer::Install(800, 600);
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		return r;
	}();
	TFile::AddMemoryFile("vectormaps/fuzz.xml", data, uint32_t(size));
	{
		VectorMap map(nullptr);
		map.readXML("vectormaps/fuzz.xml");
		map.posInMap(OvGUI::Vector2d(100, 100));
		map.levelToMapPos(OvGUI::Vector2d(-3, 7));
		map.mapToLevelPos(OvGUI::Vector2d(400, 300));
		OvGUI::Window window;
		window.setPixSize(800, 600);
		map.update(&window);
		map.draw(&window, nullptr);
		rec->Clear();
	}
	TFile::AddMemoryFile("vectormaps/fuzz.xml", nullptr, 0);
	return 0;
}
