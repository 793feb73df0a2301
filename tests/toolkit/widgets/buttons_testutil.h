#pragma once

// Shared fixtures of the button, toggle group and slider tests: a running manager on the fake
// clock, mouse helpers that run one frame per step, and a listener that logs its calls.

#include "toolkit/core/manager_testutil.h"

#include "toolkit/widgets/button.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/listener.h"

#include <algorithm>
#include <string>
#include <vector>

namespace buttontest {

// Logs "pressed", "released", "repeat", "dragged x,y", "slider" and "item i" as they come.
class LogListener : public OvGUI::Listener {
public:
	void buttonPressed(OvGUI::Button*) override { log.push_back("pressed"); }
	void buttonReleased(OvGUI::Button*) override { log.push_back("released"); }
	void buttonRepeat(OvGUI::Button*) override { log.push_back("repeat"); }
	void buttonDragged(int x, int y, OvGUI::Button*) override
	{
		log.push_back("dragged " + std::to_string(x) + "," + std::to_string(y));
	}
	void sliderValueChanged(OvGUI::Slider*) override { log.push_back("slider"); }
	void itemSelected(OvGUI::Window*, int item) override
	{
		log.push_back("item " + std::to_string(item));
	}

	std::vector<std::string> log;
};

class WidgetTest : public tktest::ToolkitTest {
protected:
	void SetUp() override
	{
		ToolkitTest::SetUp();
		MakeManager();
	}

	// The widgets made the image maps and the fonts on first use; they go before the
	// renderer does.
	void TearDown() override
	{
		for (OvGUI::Window* w : added)
			M()->getRoot()->removeWindow(w);
		OvGUI::ImageMaps::deleteInstance();
		OvGUI::Fonts::deleteInstance();
		ToolkitTest::TearDown();
	}

	// Adds a window the test owns to the root (removed again before the manager goes).
	void Add(OvGUI::Window* w)
	{
		M()->addWindow(w);
		added.push_back(w);
	}

	// Takes a window out of the root again before the test destroys it.
	void Remove(OvGUI::Window* w)
	{
		M()->getRoot()->removeWindow(w);
		added.erase(std::remove(added.begin(), added.end(), w), added.end());
	}

	void MoveTo(int x, int y, uint32_t ms = 16)
	{
		Event(TEvent::kMouseMove, x, y);
		Frame(ms);
	}
	void Down(int x, int y, uint32_t ms = 16)
	{
		Event(TEvent::kMouseMove, x, y);
		Event(TEvent::kMouseDown, x, y);
		Frame(ms);
	}
	void Up(int x, int y)
	{
		Event(TEvent::kMouseMove, x, y);
		Event(TEvent::kMouseUp, x, y);
		Frame();
	}
	void Click(int x, int y)
	{
		Down(x, y);
		Up(x, y);
	}

	std::vector<OvGUI::Window*> added;
};

} // namespace buttontest

#include "files/file.h"
#include "render/texture.h"
#include "render/texturedata.h"
#include "qmlib/text/text_testutil.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace buttontest {

// One sprite draw: the destination box, the source rectangle in texture pixels and the
// colour of its first corner.
struct Drawn {
	int left, top, right, bottom;
	int srcLeft, srcTop, srcRight, srcBottom;
	TColor32 colour;
};

// One line of text a widget drew.
struct Text {
	std::string text;
	int x, y;
	float r, g, b, a;
};

// The widgets' cells, in one resident 256 x 256 map "buttontest" read from a memory file that
// replaces any same-named cells of the game's own image maps. The source rows tell states
// apart: text button cells up at y 0, down at 40, over at 80.
inline char const* const kCellsXml = R"(<imagemaps>
<imagemap name="buttontest" width="256" height="256">
  <cell name="gui_button_up_left" x1="0" y1="0" x2="12" y2="36"/>
  <cell name="gui_button_up_fill" x1="12" y1="0" x2="32" y2="36"/>
  <cell name="gui_button_up_right" x1="32" y1="0" x2="47" y2="36"/>
  <cell name="gui_button_down_left" x1="0" y1="40" x2="12" y2="76"/>
  <cell name="gui_button_down_fill" x1="12" y1="40" x2="32" y2="76"/>
  <cell name="gui_button_down_right" x1="32" y1="40" x2="47" y2="76"/>
  <cell name="gui_button_over_left" x1="0" y1="80" x2="12" y2="116"/>
  <cell name="gui_button_over_fill" x1="12" y1="80" x2="32" y2="116"/>
  <cell name="gui_button_over_right" x1="32" y1="80" x2="47" y2="116"/>
  <cell name="gui_checkbox_up" x1="0" y1="120" x2="16" y2="136"/>
  <cell name="gui_checkbox_over" x1="16" y1="120" x2="32" y2="136"/>
  <cell name="gui_checkbox_selected" x1="32" y1="120" x2="44" y2="132"/>
  <cell name="gui_slider_button_up" x1="0" y1="140" x2="20" y2="164"/>
  <cell name="gui_slider_button_down" x1="20" y1="140" x2="40" y2="164"/>
  <cell name="gui_slider_button_over" x1="40" y1="140" x2="60" y2="164"/>
  <cell name="gui_slider_left" x1="64" y1="140" x2="70" y2="150"/>
  <cell name="gui_slider_middle" x1="70" y1="140" x2="86" y2="150"/>
  <cell name="gui_slider_right" x1="86" y1="140" x2="94" y2="150"/>
  <cell name="gb_up" x1="100" y1="0" x2="120" y2="20"/>
  <cell name="gb_down" x1="120" y1="0" x2="150" y2="20"/>
  <cell name="gb_over" x1="150" y1="0" x2="190" y2="30"/>
  <cell name="gb_disabled" x1="190" y1="0" x2="210" y2="20"/>
</imagemap>
</imagemaps>
)";

class DrawTest : public WidgetTest {
protected:
	void SetUp() override
	{
		WidgetTest::SetUp();
		TFile::AddMemoryFile("buttontest/cells.xml", kCellsXml, uint32_t(strlen(kCellsXml)));
		OvGUI::ImageMaps* maps = OvGUI::ImageMaps::instance();
		ASSERT_TRUE(maps->readXML("buttontest/cells.xml"));
		maps->get("buttontest")->setPictureTexture(TTexture::Create(256, 256, true));
		// Every character of the test font advances 4 pixels at this height.
		font.setHeightPix(20);
		font.loadVellumkitFont("fonts/t.mvec");
	}

	void TearDown() override
	{
		WidgetTest::TearDown();
		TFile::AddMemoryFile("buttontest/cells.xml", nullptr, 0);
	}

	// The sprites one window's draw makes, in order.
	std::vector<Drawn> DrawOnly(OvGUI::Window& w)
	{
		TRenderer* renderer = TRenderer::GetInstance();
		renderer->BeginDraw(false);
		renderer->Begin2d();
		mRecorder->Clear();
		w.draw();
		std::vector<Drawn> out;
		for (auto const& r : mRecorder->GetRecords(TRecordingRenderer::kDrawVertices)) {
			if (r.mVertices.size() != 4)
				continue;
			TTextureData const* data = r.mTexture ? r.mTexture->GetData() : nullptr;
			float sw = data ? float(data->mSurfaceWidth) : 1.0f;
			float sh = data ? float(data->mSurfaceHeight) : 1.0f;
			float box[8] = {1e9f, 1e9f, -1e9f, -1e9f, 1e9f, 1e9f, -1e9f, -1e9f};
			for (TTransformedLitVert const& v : r.mVertices) {
				box[0] = std::min(box[0], v.mPos.x);
				box[1] = std::min(box[1], v.mPos.y);
				box[2] = std::max(box[2], v.mPos.x);
				box[3] = std::max(box[3], v.mPos.y);
				box[4] = std::min(box[4], v.mUV.x * sw);
				box[5] = std::min(box[5], v.mUV.y * sh);
				box[6] = std::max(box[6], v.mUV.x * sw);
				box[7] = std::max(box[7], v.mUV.y * sh);
			}
			Drawn d{};
			int* fields[8] = {&d.left, &d.top, &d.right, &d.bottom, &d.srcLeft, &d.srcTop,
				&d.srcRight, &d.srcBottom};
			for (int i = 0; i < 8; ++i)
				*fields[i] = int(std::lround(box[i]));
			d.colour = r.mVertices[0].mDiffuse;
			out.push_back(d);
		}
		renderer->End2d();
		renderer->EndDraw(true);
		return out;
	}

	texttest::TTextFonts fonts;
	OvGUI::Font font;
};

// Records the text a drawn widget puts on the screen instead of drawing it.
template <class Base>
class TextSpy : public Base {
public:
	std::vector<Text> texts;

protected:
	void drawText(OvGUI::Font*, str text, int x, int y, float r, float g, float b,
		float a) override
	{
		texts.push_back({text.c_str(), x, y, r, g, b, a});
	}
};

} // namespace buttontest
