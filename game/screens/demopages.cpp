// The developer demo pages of DemoScreen, registered in one place: addDemoPages below. A new
// page is one line there (its number key is its place in the list).
#include "game/screens/demoscreen.h"

#include "game/screens/democharacterpage.h"
#include "game/screens/demodialogspage.h"
#include "game/screens/demogallerypage.h"
#include "game/screens/demolevelpage.h"
#include "game/screens/demopicturespage.h"
#include "game/screens/demotextpage.h"
#include "game/screens/demotilespage.h"

#include "render/texture.h"

#include <memory>

namespace {

// The demo pictures (a PNG with alpha, a JPEG with its mask, a JPEG-2000 picture), loaded on
// first draw when the OpenGL context exists.
class PicturePanel : public OvGUI::Window {
public:
	void draw() override
	{
		if (!isVisible() || !wasVisibleLastUpdate())
			return;
		if (!loaded) {
			loaded = true;
			logo = TTexture::Get("gfx/logo", 0);
			sky = TTexture::Get("gfx/sky", 0);
			gem = TTexture::Get("gfx/gem", 0);
		}
		float const x = float(getLeft());
		float const y = float(getTop());
		if (sky)
			sky->DrawSprite(x + 60, y + 60, 1.0f, 1.5f, 0.0f, 0);
		if (logo)
			logo->DrawSprite(x + 160, y + 60, 1.0f, 1.0f, 0.0f, 0);
		if (gem)
			gem->DrawSprite(x + 250, y + 60, 1.0f, 1.5f, 0.0f, 0);
		OvGUI::Window::draw();
	}

private:
	bool loaded = false;
	std::shared_ptr<TTexture> logo;
	std::shared_ptr<TTexture> sky;
	std::shared_ptr<TTexture> gem;
};

// A transparent window of the screen's size that holds one page's children.
class PagePanel : public OvGUI::Window {
public:
	PagePanel()
	{
		setUseVirtCoordPos(true, true);
		setUseVirtCoordDim(true, true);
		setVirtSize(1, 1);
	}
};

} // namespace

void DemoScreen::addDemoPages()
{
	// Page 1: coloured panels aligned to the corners and the centre, and the demo pictures.
	auto panelsPage = std::make_unique<PagePanel>();
	OvGUI::Window* const first = panelsPage.get();
	addPage(first);
	ownedPages.push_back(std::move(panelsPage));
	struct PanelSpec {
		double r, g, b;
		int x, y, w, h;
		int alignH, alignV;
	};
	PanelSpec const specs[] = {
		{0.59, 0.46, 0.20, 40, 40, 300, 200, kAlignLeft, kAlignTop},
		{0.25, 0.19, 0.05, 40, 40, 200, 300, kAlignRight, kAlignBottom},
		{0.20, 0.40, 0.60, 0, 0, 160, 120, kAlignCentre, kAlignMiddle},
	};
	for (PanelSpec const& s : specs) {
		auto panel = std::make_unique<ColourPanel>(s.r, s.g, s.b);
		panel->setPixSize(s.w, s.h);
		panel->setPixAlPos(s.x, s.y);
		panel->setAlign(s.alignH, s.alignV);
		first->addWindow(panel.get());
		ownedPages.push_back(std::move(panel));
	}
	auto pictures = std::make_unique<PicturePanel>();
	pictures->setPixSize(300, 120);
	pictures->setPixAlPos(40, 40);
	pictures->setAlign(kAlignLeft, kAlignBottom);
	first->addWindow(pictures.get());
	ownedPages.push_back(std::move(pictures));

	// Pages 2 on: marked-up text, the image maps and animations, the widget gallery, the
	// framework's dialogs, the level tiles, the demo level and a character turning.
	std::unique_ptr<OvGUI::Window> more[] = {
		std::make_unique<DemoTextPage>(),
		std::make_unique<DemoPicturesPage>(),
		std::make_unique<DemoGalleryPage>(),
		std::make_unique<DemoDialogsPage>(),
		std::make_unique<DemoTilesPage>(),
		std::make_unique<DemoLevelPage>(),
		std::make_unique<DemoCharacterPage>(),
	};
	for (auto& page : more) {
		addPage(page.get());
		ownedPages.push_back(std::move(page));
	}
}
