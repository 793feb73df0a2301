#pragma once

// Shared fixture of the label, progress bar and console tests: a running manager on the fake
// clock, the test font (fonts/t.mvec, every character advancing 4 pixels at a height of 20),
// a resident image map "displaytest" with the progress bar cells, and a reading of one draw
// pass into text, sprite and plain-shape draws.

#include "toolkit/core/manager_testutil.h"

#include "files/file.h"
#include "render/texture.h"
#include "qmlib/text/text_testutil.h"
#include "support/recordedtext.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/shapes.h"
#include "toolkit/files/stringtable.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace displaytest {

// Cells of the test atlas: widths all different so that a mix-up shows.
inline constexpr char kCellsXml[] = R"(<imagemaps>
<imagemap name="displaytest" width="256" height="256">
  <cell name="pb_bar_left" x1="0" y1="0" x2="6" y2="10"/>
  <cell name="pb_bar_middle" x1="10" y1="0" x2="20" y2="10"/>
  <cell name="pb_bar_right" x1="20" y1="0" x2="28" y2="10"/>
  <cell name="pb_back_left" x1="0" y1="20" x2="12" y2="34"/>
  <cell name="pb_back_middle" x1="20" y1="20" x2="50" y2="34"/>
  <cell name="pb_back_right" x1="60" y1="20" x2="74" y2="34"/>
</imagemap>
</imagemaps>
)";

// One recorded draw: what kind, its bounding box, its first colour and, for sprites, the
// atlas rectangle it shows.
struct Drawn {
	enum Kind { kShape, kSprite, kText };
	Kind kind;
	float left, top, right, bottom;
	TColor32 colour;
	int srcLeft, srcRight;
	// The highest alpha of any vertex: text edges are drawn with partial coverage, so only
	// the fully covered spans carry the alpha the text was drawn with.
	int maxAlpha;
};

class DisplayWidgetTest : public tktest::ToolkitTest {
protected:
	void SetUp() override
	{
		ToolkitTest::SetUp();
		MakeManager();
		TFile::AddMemoryFile("displaytest/cells.xml", kCellsXml, uint32_t(strlen(kCellsXml)));
		OvGUI::ImageMaps* maps = OvGUI::ImageMaps::instance();
		ASSERT_TRUE(maps->readXML("displaytest/cells.xml"));
		maps->get("displaytest")->setPictureTexture(TTexture::Create(256, 256, true));
		atlas = maps->get("displaytest")->getTexture(0).get();
		font.setHeightPix(20);
		font.loadVellumkitFont("fonts/t.mvec");
	}

	void TearDown() override
	{
		for (OvGUI::Window* w : added)
			M()->getRoot()->removeWindow(w);
		ToolkitTest::TearDown();
		OvGUI::ImageMaps::deleteInstance();
		OvGUI::Fonts::deleteInstance();
		OvGUI::Shapes::deleteInstance();
		OvGUI::StringTable::deleteInstance();
		TFile::AddMemoryFile("displaytest/cells.xml", nullptr, 0);
	}

	// Adds a window the test owns to the root (removed again before the manager goes).
	void Add(OvGUI::Window* w)
	{
		M()->addWindow(w);
		added.push_back(w);
	}

	// The draws one call makes inside a fresh 2D pass.
	std::vector<Drawn> DrawOnly(std::function<void()> const& draw)
	{
		TRenderer* renderer = TRenderer::GetInstance();
		renderer->BeginDraw(false);
		renderer->Begin2d();
		mRecorder->Clear();
		draw();
		std::vector<Drawn> out;
		for (auto const& r : mRecorder->GetRecords(TRecordingRenderer::kDrawVertices)) {
			// Text is read back as the spans of the vector glyphs.
			bool const text = recordedtext::IsTextDraw(r);
			std::vector<TTransformedLitVert> const vertices =
				text ? recordedtext::TextSpanVertices(r) : r.mVertices;
			if (vertices.empty())
				continue;
			Drawn d{};
			if (text)
				d.kind = Drawn::kText;
			else
				d.kind = r.mTexture == atlas ? Drawn::kSprite : Drawn::kShape;
			d.left = d.top = 1e9f;
			d.right = d.bottom = -1e9f;
			float u1 = 1e9f, u2 = -1e9f;
			for (TTransformedLitVert const& v : vertices) {
				d.left = std::min(d.left, v.mPos.x);
				d.top = std::min(d.top, v.mPos.y);
				d.right = std::max(d.right, v.mPos.x);
				d.bottom = std::max(d.bottom, v.mPos.y);
				u1 = std::min(u1, v.mUV.x);
				u2 = std::max(u2, v.mUV.x);
			}
			d.srcLeft = int(u1 * 256.0f + 0.5f);
			d.srcRight = int(u2 * 256.0f + 0.5f);
			d.colour = vertices[0].mDiffuse;
			for (TTransformedLitVert const& v : vertices)
				d.maxAlpha = std::max(d.maxAlpha, int(v.mDiffuse.Alpha()));
			out.push_back(d);
		}
		renderer->End2d();
		renderer->EndDraw(true);
		return out;
	}

	// The colour a text draw was made with: its RGB at the highest alpha.
	static TColor32 Full(Drawn const& d)
	{
		return TColor32(d.colour.Red(), d.colour.Green(), d.colour.Blue(), uint8_t(d.maxAlpha));
	}

	static std::vector<Drawn> Only(std::vector<Drawn> const& all, Drawn::Kind kind)
	{
		std::vector<Drawn> out;
		for (Drawn const& d : all)
			if (d.kind == kind)
				out.push_back(d);
		return out;
	}

	texttest::TTextFonts fonts;
	OvGUI::Font font;
	TTexture const* atlas = nullptr;
	std::vector<OvGUI::Window*> added;
};

} // namespace displaytest
