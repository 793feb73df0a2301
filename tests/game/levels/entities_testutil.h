#pragma once

// Shared fixture of the entity tests: a file layer in a temporary folder, the recording
// renderer, an image map "props" with the cells "barrel" (20 x 30) and "crate" (40 x 40), an
// animation "spin" over both, an entity definitions file given as text, the toolkit timer on
// the fake clock, a tile definitions file given as text, and a window whose sprite space is the
// 800 x 600 screen.

#include "base/timesource.h"
#include "qmlib/files/file_testutil.h"
#include "toolkit/pictures/sprites_testutil.h"

#include "game/levels/entitydefs.h"
#include "game/levels/tileelementdefs.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/core/timer.h"
#include "toolkit/core/window.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace entitytest {

inline char const kPropMapsXml[] = R"(<imagemaps>
  <imagemap name="props" width="128" height="128">
    <cell name="barrel" x1="0" y1="0" x2="20" y2="30"/>
    <cell name="crate" x1="20" y1="0" x2="60" y2="40"/>
  </imagemap>
</imagemaps>
)";

// "animationdefs.bin" with one looping animation "spin" of 1 s: "barrel", then "crate".
inline std::string SpinAnimationBin()
{
	std::string out;
	auto putInt = [&out](int32_t v) {
		for (int i = 0; i < 4; ++i)
			out += char((uint32_t(v) >> (8 * i)) & 0xFF);
	};
	auto putRaw = [&out](void const* p, size_t n) { out.append(static_cast<char const*>(p), n); };
	auto putDouble = [&putRaw](double v) { putRaw(&v, 8); };
	auto putFloat = [&putRaw](float v) { putRaw(&v, 4); };
	auto putString = [&out, &putInt](std::string const& s) {
		putInt(int32_t(s.size() + 1));
		out += s;
		out += '\0';
	};
	putInt(1);
	putInt(1);
	putString("spin");
	putDouble(1.0);
	putInt(1); // looping
	putInt(0);
	putInt(2);
	for (char const* cell : {"barrel", "crate"}) {
		putString(cell);
		putDouble(1.0);
		putInt(0);
		putInt(0);
		putInt(0);
		putInt(0);
		putFloat(0.0f);
		putFloat(1.0f);
		putInt(0);
		putInt(-1);
	}
	return out;
}

class EntitiesTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		filetest::TFileLayerTest::SetUp();
		recording = std::make_unique<spritetest::Recording>();
		TFile::AddMemoryFile("graphics/imagemaps.xml", kPropMapsXml,
		                     uint32_t(std::strlen(kPropMapsXml)));
		animBin = SpinAnimationBin();
		TFile::AddMemoryFile("animationdefs.bin", animBin.data(), uint32_t(animBin.size()));
		OvGUI::ImageMaps::instance()->get("props")->setPictureTexture(
			TTexture::Create(128, 128, true));
		window = std::make_unique<OvGUI::Window>();
		window->setSpriteLeft(0);
		window->setSpriteTop(0);
		window->setSpriteRight(800);
		window->setSpriteBottom(600);
		time.SetMicroseconds(1000000);
		OvGUI::Timer::instance();
		recording->rec->Clear();
	}
	void TearDown() override
	{
		window.reset();
		EntityDefs::deleteInstance();
		TileElementDefs::deleteInstance();
		OvGUI::Timer::deleteInstance();
		OvGUI::SaveReplay::deleteInstance();
		OvGUI::AnimationDefs::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		TFile::AddMemoryFile("entitydefs.xml", nullptr, 0);
		TFile::AddMemoryFile("tiledefs.xml", nullptr, 0);
		TFile::AddMemoryFile("animationdefs.bin", nullptr, 0);
		recording.reset();
		filetest::TFileLayerTest::TearDown();
	}

	// Loads the definitions table from the given "entitydef" elements.
	EntityDefs* loadDefs(std::string const& entitydefs)
	{
		EntityDefs::deleteInstance();
		defsXml = "<entitydefs>" + entitydefs + "</entitydefs>";
		TFile::AddMemoryFile("entitydefs.xml", defsXml.data(), uint32_t(defsXml.size()));
		return EntityDefs::instance();
	}

	// Loads the tile definitions from the given "tiledef" elements.
	TileElementDefs* loadTileDefs(std::string const& tiledefs)
	{
		TileElementDefs::deleteInstance();
		tileDefsXml = "<tiledefs>" + tiledefs + "</tiledefs>";
		TFile::AddMemoryFile("tiledefs.xml", tileDefsXml.data(), uint32_t(tileDefsXml.size()));
		return TileElementDefs::instance();
	}

	// One frame of the given length on the fake clock (at most the timer's longest frame).
	void frame(uint32_t ms)
	{
		time.AdvanceMs(ms);
		OvGUI::Timer::instance()->update();
	}

	std::vector<spritetest::Quad> quads() const { return recording->quads(); }

	std::unique_ptr<spritetest::Recording> recording;
	std::unique_ptr<OvGUI::Window> window;
	std::string defsXml;
	std::string tileDefsXml;
	std::string animBin;
	TManualTimeSource time;
	TScopedTimeSource scopedTime{time};
};

} // namespace entitytest
