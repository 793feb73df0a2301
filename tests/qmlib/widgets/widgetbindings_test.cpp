// The window-script bindings that reach text, image and layered windows, and the window
// types they are created by.
#include "qmlib/widgets/widgetscript_testutil.h"

#include "widgets/image.h"
#include "widgets/layeredwindow.h"
#include "widgets/text.h"
#include "render/texture.h"
#include "widgets/xsellwindow.h"

#include <string>
#include "support/sourcedir.h"

namespace {

// Puts a text window, an image window and a plain one into the dialog, so each binding meets both
// the type it serves and one it has to leave alone.
class WidgetBindingsTest : public WidgetScriptTest {
protected:
	void SetUp() override
	{
		WidgetScriptTest::SetUp();
		// The scripts name images as img/..., so the scan has to come before any of them runs.
		TFile::ScanFolderForResources((std::string(QM_SOURCE_DIR) + "/tests/data/images").c_str(), "img/");
		mText = Adopt(new TText, "caption");
		mText->Create("Hello", 100, 20, 0, "__DEFAULT", 16, TColor(1, 1, 1, 1));
		mImage = Adopt(new TImage, "picture");
		Adopt(new TWindow, "plain");
	}

	TText* mText = nullptr;
	TImage* mImage = nullptr;
};

TEST_F(WidgetBindingsTest, LabelsAreReadAndWrittenOnTextWindowsOnly)
{
	// A failed lookup raises no Lua error: the returned text itself says whether the type or the
	// name was wrong.
	Run("a = GetLabel('caption') b = GetLabel('plain') c = GetLabel('nothing')");
	EXPECT_EQ(G("a"), "Hello");
	EXPECT_EQ(G("b"), "plain_is_not_a_TText_window_or_TButton");
	EXPECT_EQ(G("c"), "nothing_is_not_found");

	Run("SetLabel('caption', 'Changed') SetLabel('plain', 'x') SetLabel('nothing', 'y')");
	EXPECT_EQ(mText->GetText(), str("Changed"));
	EXPECT_EQ(mModal->GetChildWindow("plain", -1)->GetName(), str("plain"));
}

TEST_F(WidgetBindingsTest, BitmapsGoToImageWindowsAndImageLoadedSeesThem)
{
	// One chunk runs in order, so a holds the state before the load and b the state after it.
	// Scale 2 doubles the 64 x 32 picture to 128 x 64.
	Run("a = ImageLoaded('picture') _SetBitmap('picture', 'img/rgba.png', 2) b = ImageLoaded('picture')"
	    " _SetBitmap('plain', 'img/rgba.png', 1) c = ImageLoaded('plain') d = ImageLoaded('nothing')");
	EXPECT_EQ(G("a"), "false");
	EXPECT_EQ(G("b"), "true");
	EXPECT_EQ(G("c"), "false");
	EXPECT_EQ(G("d"), "false");
	EXPECT_EQ(mImage->GetWindowWidth(), 128);
	EXPECT_EQ(mImage->GetWindowHeight(), 64);
	// The library's SetBitmap passes scale 1 when none is given.
	Run("SetBitmap('picture', 'img/rgb.png')");
	EXPECT_EQ(mImage->GetWindowWidth(), 300);
	// A file that cannot be found also ends the loaded state left by the earlier picture.
	Run("_SetBitmap('picture', 'img/absent.png', 1) e = ImageLoaded('picture')");
	EXPECT_EQ(G("e"), "false");
}

TEST_F(WidgetBindingsTest, SelectLayerActsOnALayeredCurrentParentOnly)
{
	auto* layered = Adopt(new TLayeredWindow(2), "layers");
	// DoSelectLayer takes no window name; it acts on whichever window is the current parent, so
	// the layered one is pushed first.
	mScript->PushWindow(layered);
	Run("DoSelectLayer(1)");
	EXPECT_EQ(layered->GetCurrentLayer(), 1);
	Run("DoSelectLayer(kAllLayers)");
	EXPECT_EQ(layered->GetCurrentLayer(), TLayeredWindow::kAllLayers);
	// After the pop the layered window is no longer the current parent, and layer 0 must not reach
	// it.
	Run("PopWindow() DoSelectLayer(0)");
	EXPECT_EQ(layered->GetCurrentLayer(), TLayeredWindow::kAllLayers);
}

TEST_F(WidgetBindingsTest, WindowTypesCreateTheFrameworkWindows)
{
	// Each PopWindow makes the dialog the current parent again; without it the next window would
	// be created inside the previous one.
	Run("GenericCreate({ typename = 'Text', name = 'made', label = 'Made', w = 80, h = 20 })"
	    " PopWindow()"
	    " GenericCreate({ typename = 'Bitmap', name = 'pic', image = 'img/rgba.png' }) PopWindow()"
	    " GenericCreate({ typename = 'XSellWindow', name = 'ignored' }) PopWindow()");
	TWindow* made = mModal->GetChildWindow("made", -1);
	ASSERT_NE(made, nullptr);
	ASSERT_TRUE(made->IsKindOf(TText::ClassId()));
	EXPECT_EQ(static_cast<TText*>(made)->GetText(), str("Made"));
	TWindow* pic = mModal->GetChildWindow("pic", -1);
	ASSERT_NE(pic, nullptr);
	ASSERT_TRUE(pic->IsKindOf(TImage::ClassId()));
	EXPECT_EQ(pic->GetWindowWidth(), 64);
	bool xsell = false;
	// The search goes by class and covers direct children only, so it also shows that the window
	// landed in the dialog itself.
	for (TWindow* child : mModal->GetChildren())
		xsell = xsell || child->IsKindOf(TXSellWindow::ClassId());
	EXPECT_TRUE(xsell);
	lua_getglobal(L, "SetupXSell");
	EXPECT_TRUE(lua_iscfunction(L, -1));
	lua_pop(L, 1);
}

} // namespace
