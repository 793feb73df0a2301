#pragma once

// Shared fixture of the scrollable, text box, text input, text link and fancy window tests:
// temporary resources whose graphics folder holds a small image-map file with
// the cells these widgets name (sizes chosen all different, so a mix-up shows), a picture
// made in memory for it, a running manager on the fake clock, mouse helpers that run one
// frame per step, and a reader of the sprites recorded in a draw pass.

#include "toolkit/core/manager_testutil.h"

#include "qmlib/platform/tempfolders.h"

#include "app/platform.h"
#include "render/texture.h"
#include "platform/platformdata.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace textwidgettest {

// Cell sizes of the test atlas.
constexpr int kUpArrowW = 16, kUpArrowH = 14;
constexpr int kDownArrowH = 12;
constexpr int kLeftArrowW = 13, kLeftArrowH = 15;
constexpr int kRightArrowW = 11;
constexpr int kAtlasSide = 256;

// A drawn picture: where it went and which part of the atlas it came from.
struct Sprite {
	int x1, y1, x2, y2;     // destination, screen pixels
	int sx1, sy1, sx2, sy2; // source, atlas pixels
	bool flipX, flipY;
};

class TextWidgetTest : public tktest::ToolkitTest {
protected:
	void SetUp() override
	{
		platformtest::TTempFolders::Put(folders.Resources() / "assets/graphics/imagemaps.xml",
			AtlasXml());
		{
			// The image maps read their file through a platform's file layer; the platform
			// goes again before the manager comes, so that no window is opened.
			TPlatform platform(new TPlatformData(0, nullptr, false));
			platform.OrphanTextureRefreshListener(OvGUI::ImageMaps::instance());
		}
		ToolkitTest::SetUp();
		MakeManager();
		OvGUI::ImageMap* map = OvGUI::ImageMaps::instance()->get("testgui");
		ASSERT_NE(map, nullptr);
		map->setPictureTexture(TTexture::Create(kAtlasSide, kAtlasSide, true));
		atlas = map->getTexture(0).get();
	}

	void TearDown() override
	{
		for (OvGUI::Window* w : added)
			M()->getRoot()->removeWindow(w);
		ToolkitTest::TearDown();
		OvGUI::ImageMaps::deleteInstance();
	}

	static std::string AtlasXml()
	{
		struct C {
			char const* name;
			int x, y, w, h;
		};
		C const cells[] = {
			{"gui_up_scroll_up", 0, 0, kUpArrowW, kUpArrowH},
			{"gui_up_scroll_down", 20, 0, kUpArrowW, kUpArrowH},
			{"gui_down_scroll_up", 40, 0, kUpArrowW, kDownArrowH},
			{"gui_down_scroll_down", 60, 0, kUpArrowW, kDownArrowH},
			{"gui_left_scroll_up", 80, 0, kLeftArrowW, kLeftArrowH},
			{"gui_left_scroll_down", 100, 0, kLeftArrowW, kLeftArrowH},
			{"gui_right_scroll_up", 120, 0, kRightArrowW, kLeftArrowH},
			{"gui_right_scroll_down", 140, 0, kRightArrowW, kLeftArrowH},
			{"gui_window_bigtopleft", 0, 20, 40, 50},
			{"gui_window_midtopleft", 40, 20, 30, 32},
			{"gui_window_edge_top", 80, 20, 20, 8},
			{"gui_window_edge_left", 100, 20, 6, 24},
			{"gui_window_top_middle", 110, 20, 50, 30},
			{"gui_window_fill", 0, 80, 64, 64},
			{"gui_line_break_left", 70, 80, 10, 6},
			{"gui_line_break_middle", 90, 80, 8, 6},
			{"gui_bullet", 100, 80, 9, 7},
		};
		std::string xml = "<imagemaps><imagemap name=\"testgui\" width=\"256\" height=\"256\">";
		for (C const& c : cells)
			xml += "<cell name=\"" + std::string(c.name) + "\" x1=\"" + std::to_string(c.x) +
				"\" y1=\"" + std::to_string(c.y) + "\" x2=\"" + std::to_string(c.x + c.w) +
				"\" y2=\"" + std::to_string(c.y + c.h) + "\"/>";
		return xml + "</imagemap></imagemaps>";
	}

	// Adds a window the test owns to the root (removed again before the manager goes).
	void Add(OvGUI::Window* w)
	{
		M()->addWindow(w);
		added.push_back(w);
	}

	void MoveTo(int x, int y, uint32_t ms = 16)
	{
		Event(TEvent::kMouseMove, x, y);
		Frame(ms);
	}
	void Down(int x, int y)
	{
		Event(TEvent::kMouseMove, x, y);
		Event(TEvent::kMouseDown, x, y);
		Frame();
	}
	void Up(int x, int y)
	{
		Event(TEvent::kMouseMove, x, y);
		Event(TEvent::kMouseUp, x, y);
		Frame();
	}
	// A typed character as the platform sends it in its byte-wise text mode.
	void Type(int character) { Event(TEvent::kChar, 0, 0, int32_t(int8_t(character))); }
	void Key(int32_t code) { Event(TEvent::kKeyDown, 0, 0, code); }

	// Runs w's draw in a fresh 2D pass with the recorder cleared first.
	void DrawOnly(OvGUI::Window* w)
	{
		mRecorder->Clear();
		TRenderer* r = TRenderer::GetInstance();
		r->BeginDraw(false);
		r->Begin2d();
		w->draw();
		r->End2d();
		r->EndDraw(false);
	}

	// The atlas pictures drawn, in order.
	std::vector<Sprite> Sprites() const
	{
		std::vector<Sprite> out;
		for (auto const& rec : mRecorder->GetRecords(TRecordingRenderer::kDrawVertices)) {
			if (rec.mTexture != atlas || rec.mVertices.empty())
				continue;
			Sprite s{};
			float x1 = 1e9f, y1 = 1e9f, x2 = -1e9f, y2 = -1e9f;
			float u1 = 1e9f, v1 = 1e9f, u2 = -1e9f, v2 = -1e9f;
			for (auto const& v : rec.mVertices) {
				x1 = std::min(x1, v.mPos.x);
				y1 = std::min(y1, v.mPos.y);
				x2 = std::max(x2, v.mPos.x);
				y2 = std::max(y2, v.mPos.y);
				u1 = std::min(u1, v.mUV.x);
				v1 = std::min(v1, v.mUV.y);
				u2 = std::max(u2, v.mUV.x);
				v2 = std::max(v2, v.mUV.y);
			}
			auto px = [](float f) { return int(f >= 0 ? f + 0.5f : f - 0.5f); };
			s.x1 = px(x1);
			s.y1 = px(y1);
			s.x2 = px(x2);
			s.y2 = px(y2);
			s.sx1 = px(u1 * kAtlasSide);
			s.sy1 = px(v1 * kAtlasSide);
			s.sx2 = px(u2 * kAtlasSide);
			s.sy2 = px(v2 * kAtlasSide);
			// The vertex at the smallest x carries the largest u when the picture is mirrored.
			auto const& first = *std::min_element(rec.mVertices.begin(), rec.mVertices.end(),
				[](auto const& a, auto const& b) { return a.mPos.x + a.mPos.y * 1e-4f < b.mPos.x + b.mPos.y * 1e-4f; });
			s.flipX = first.mUV.x * kAtlasSide > (u1 * kAtlasSide + u2 * kAtlasSide) / 2;
			auto const& top = *std::min_element(rec.mVertices.begin(), rec.mVertices.end(),
				[](auto const& a, auto const& b) { return a.mPos.y + a.mPos.x * 1e-4f < b.mPos.y + b.mPos.x * 1e-4f; });
			s.flipY = top.mUV.y * kAtlasSide > (v1 * kAtlasSide + v2 * kAtlasSide) / 2;
			out.push_back(s);
		}
		return out;
	}

	// Sprites whose source lies inside the atlas rectangle (x, y, w, h).
	std::vector<Sprite> SpritesOf(int x, int y, int w, int h) const
	{
		std::vector<Sprite> out;
		for (Sprite const& s : Sprites())
			if (s.sx1 >= x && s.sy1 >= y && s.sx2 <= x + w && s.sy2 <= y + h)
				out.push_back(s);
		return out;
	}

	platformtest::TTempFolders folders;
	TTexture const* atlas = nullptr;
	std::vector<OvGUI::Window*> added;
};

} // namespace textwidgettest
