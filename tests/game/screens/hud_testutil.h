#pragma once

// The HUD pieces' drawing fixture: the recording renderer in an open 2D bracket, a small image
// map of the HUD's cells (given in memory, so that a cell size that enters the geometry is
// the test's own), the demo fonts and the toolkit timer on the fake clock.

#include "qmlib/files/file_testutil.h"
#include "game/singletons_testutil.h"
#include "support/sourcedir.h"
#include "toolkit/pictures/sprites_testutil.h"

#include "base/timesource.h"
#include "game/characters/experiencesystem.h"
#include "game/objects/soundeffectsystem.h"
#include "game/levels/options.h"
#include "render/texture.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hudtest {

// The tag frame's corners differ in size so that a mix-up shows: top-left 8 x 8, bottom-right
// 10 x 9, the edges 8 x 8. The stat row is 200 x 14, a segment 4 x 6.
inline char const kHudMapsXml[] = R"(<imagemaps>
  <imagemap name="hud" width="256" height="256">
    <cell name="tile_mouse_over_tag_b_topleft" x1="0" y1="0" x2="8" y2="8"/>
    <cell name="tile_mouse_over_tag_b_top" x1="8" y1="0" x2="16" y2="8"/>
    <cell name="tile_mouse_over_tag_b_topright" x1="16" y1="0" x2="24" y2="8"/>
    <cell name="tile_mouse_over_tag_b_right" x1="24" y1="0" x2="32" y2="8"/>
    <cell name="tile_mouse_over_tag_b_bottomright" x1="32" y1="0" x2="42" y2="9"/>
    <cell name="tile_mouse_over_tag_b_bottom" x1="48" y1="0" x2="56" y2="8"/>
    <cell name="tile_mouse_over_tag_b_bottomleft" x1="56" y1="0" x2="64" y2="8"/>
    <cell name="tile_mouse_over_tag_b_left" x1="64" y1="0" x2="72" y2="8"/>
    <cell name="stat_loading_bar" x1="0" y1="16" x2="200" y2="30"/>
    <cell name="stat_bar" x1="0" y1="32" x2="4" y2="38"/>
    <cell name="xp_back_left" x1="0" y1="48" x2="10" y2="66"/>
    <cell name="xp_back_middle" x1="10" y1="48" x2="26" y2="66"/>
    <cell name="xp_back_right" x1="26" y1="48" x2="36" y2="66"/>
    <cell name="xp_bar_left" x1="40" y1="48" x2="45" y2="60"/>
    <cell name="xp_bar_middle" x1="45" y1="48" x2="61" y2="60"/>
    <cell name="xp_bar_right" x1="61" y1="48" x2="66" y2="60"/>
    <cell name="target" x1="80" y1="48" x2="92" y2="60"/>
    <cell name="gui_ranged_overlay" x1="0" y1="80" x2="40" y2="100"/>
    <cell name="gui_weapon_bar" x1="0" y1="112" x2="64" y2="128"/>
    <cell name="gui_player_health_back_left" x1="0" y1="136" x2="8" y2="154"/>
    <cell name="gui_player_health_back_middle" x1="8" y1="136" x2="24" y2="154"/>
    <cell name="gui_player_health_back_right" x1="24" y1="136" x2="32" y2="154"/>
    <cell name="gui_player_health_bar_left" x1="40" y1="136" x2="46" y2="148"/>
    <cell name="gui_player_health_bar_middle" x1="46" y1="136" x2="62" y2="148"/>
    <cell name="gui_player_health_bar_right" x1="62" y1="136" x2="68" y2="148"/>
  </imagemap>
</imagemaps>
)";

// The HUD maps with each (from, to) edit made once, for a test of missing or empty cells.
inline std::string EditedHudMaps(
	std::initializer_list<std::pair<std::string_view, std::string_view>> edits)
{
	std::string xml = kHudMapsXml;
	for (auto const& [from, to] : edits) {
		size_t const at = xml.find(from);
		if (at == std::string::npos) {
			ADD_FAILURE() << "the HUD maps hold no " << from;
			continue;
		}
		xml.replace(at, from.size(), to);
	}
	return xml;
}

class HudDrawTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		filetest::TFileLayerTest::SetUp();
		time.SetMicroseconds(1000000);
		recording = std::make_unique<spritetest::Recording>();
		for (char const* font : {"ar.mvec", "br.mvec"})
			file(std::string("fonts/") + font,
				readSource(std::string("data/assets/fonts/") + font));
		file("graphics/imagemaps.xml", mapsXml());
		map = OvGUI::ImageMaps::instance()->get("hud");
		ASSERT_NE(map, nullptr);
		map->setPictureTexture(TTexture::Create(256, 256, true));
		OvGUI::Timer::instance();
		recording->rec->Clear();
	}
	void TearDown() override
	{
		SoundEffectSystem::deleteInstance();
		ExperienceSystem::deleteInstance();
		OvGUI::Timer::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		OvGUI::Fonts::deleteInstance();
		OvGUI::StringTable::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		Options::deleteInstance();
		gametest::LeaveNothingBehind();
		recording.reset();
		for (auto const& f : files)
			TFile::AddMemoryFile(f.first.c_str(), nullptr, 0);
		filetest::TFileLayerTest::TearDown();
	}

	// The image maps the fixture gives; a test may give its own.
	virtual std::string mapsXml() const { return kHudMapsXml; }

	void file(std::string const& name, std::string const& bytes)
	{
		std::string& held = files[name];
		held = bytes;
		TFile::AddMemoryFile(name.c_str(), held.data(), uint32_t(held.size()));
	}
	static std::string readSource(std::string const& relative)
	{
		std::ifstream in(std::filesystem::path(QM_SOURCE_DIR) / relative, std::ios::binary);
		std::ostringstream bytes;
		bytes << in.rdbuf();
		return bytes.str();
	}

	// One frame of ms milliseconds on the fake clock.
	void tick(int ms)
	{
		time.AdvanceMs(uint64_t(ms));
		OvGUI::Timer::instance()->update();
	}

	// Every draw as a quad: sprites through the quad reader, filled rectangles (two
	// triangles) as their bounding box.
	std::vector<spritetest::Quad> quads() const
	{
		std::vector<spritetest::Quad> out;
		for (auto const& r : recording->draws()) {
			if (r.mVertices.size() == 4) {
				out.push_back(spritetest::ReadQuad(r));
				continue;
			}
			spritetest::Quad q;
			double right = -1e9, bottom = -1e9;
			q.left = q.top = 1e9;
			for (auto const& v : r.mVertices) {
				q.left = std::min(q.left, double(v.mPos.x));
				q.top = std::min(q.top, double(v.mPos.y));
				right = std::max(right, double(v.mPos.x));
				bottom = std::max(bottom, double(v.mPos.y));
			}
			q.width = right - q.left;
			q.height = bottom - q.top;
			if (!r.mVertices.empty()) {
				q.colour = r.mVertices[0].mDiffuse;
				q.alpha = q.colour.Alpha();
			}
			q.blend = r.mBlend;
			out.push_back(q);
		}
		return out;
	}
	void clear() { recording->rec->Clear(); }

	TManualTimeSource time;
	TScopedTimeSource scopedTime{time};
	std::unique_ptr<spritetest::Recording> recording;
	std::map<std::string, std::string> files;
	OvGUI::ImageMap* map = nullptr;
};

// A colour byte from a float channel, as the renderer turns it.
inline bool NearByte(int byte, double channel)
{
	return std::abs(byte - channel * 255.0) <= 1.0;
}

} // namespace hudtest
