// A page of marked-up text drawn through OpenGL under Xvfb and Mesa, read back and compared
// with the picture kept in tests/data/golden. Run with QM_UPDATE_GOLDEN=1 to write the
// picture anew (then look at it before keeping it).
#include "qmlib/gl/gl_testutil.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/file.h"
#include "text/fontdata.h"
#include "text/minivecdraw.h"
#include "text/minivecrenderersink.h"
#include "text/textgraphic.h"
#include "support/golden.h"
#include "support/sourcedir.h"

namespace {

// Draws two blocks of marked-up text through the window's renderer and compares the pixels read
// back with a stored picture. The fixture reads two font files into memory, registers them under
// the names the font lookup uses, and installs font data and a rasteriser as state shared by
// TTextGraphic; TearDown withdraws both. The test hovers a link before drawing, so the picture
// covers that state too.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;

std::vector<char> ReadFile(std::filesystem::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class TextPageTest : public GLWindowTest {
protected:
	void SetUp() override
	{
		// With no display the set-up stops here and installs nothing. TearDown still works then,
		// as it just passes null pointers and resets an empty one.
		if (!SetUpDisplay(kWidth, kHeight))
			return;
		mPlatform->ShowCursor(false);
		// The demo fonts, as memory files: the page needs no resources folder.
		std::filesystem::path const fonts = std::filesystem::path(QM_SOURCE_DIR) / "data/assets/fonts";
		mMain = ReadFile(fonts / "br.mvec");
		mFallback = ReadFile(fonts / "default.mvec");
		ASSERT_FALSE(mMain.empty());
		ASSERT_FALSE(mFallback.empty());
		// Registered by pointer and size, with the bytes kept in members so they stay in place for
		// the whole test. Create later asks for this name, not for the path on disk.
		TFile::AddMemoryFile("fonts/br.mvec", mMain.data(), uint32_t(mMain.size()));
		TFile::AddMemoryFile("fonts/default.mvec", mFallback.data(), uint32_t(mFallback.size()));
		mFonts = std::make_unique<TFontData>();
		TTextGraphic::SetFontData(mFonts.get());
		mRasteriser.Calibrate();
		mRasteriser.SetLineSink(&mSink);
		TTextGraphic::SetRasteriser(&mRasteriser);
	}

	void TearDown() override
	{
		// The shared pointers are cleared before mFonts is freed, so TTextGraphic is not left
		// pointing at destroyed font data.
		TTextGraphic::SetRasteriser(nullptr);
		TTextGraphic::SetFontData(nullptr);
		mFonts.reset();
		GLWindowTest::TearDown();
	}

	std::vector<char> mMain;
	std::vector<char> mFallback;
	std::unique_ptr<TFontData> mFonts;
	TMiniVecRendererSink mSink;
	TQmMiniVecDraw mRasteriser;
};

TEST_F(TextPageTest, MarkupPageMatchesItsPicture)
{
	TColor const ink(0.1f, 0.1f, 0.2f, 1.0f);
	std::unique_ptr<TTextGraphic> page = TTextGraphic::Create(
		"<b>Bold</b> <i>italic</i> <u>underlined</u> <font color='#c02020'>red</font><br>"
		"<outline color='#ffc000' size='2'>Outlined</outline> and "
		"<outline color='#40a040'><b>both</b></outline><tab pos='220'>tab 220<center>"
		"a centred line<right>on the right</right></center>"
		"<a id='go' color='#0000ff'>a hovered link</a>, <a id='no'>another</a>, 5\xE2\x80\xB0 "
		"only in the fallback font <font size='26' color='#2060c080'>Big</font>",
		300, 150, 0, "fonts/br.mvec", 18, ink);
	// Two hard cases for wrapping in a box 110 wide: a word with a soft hyphen inside (C2 AD in
	// UTF-8) and a very long word.
	std::unique_ptr<TTextGraphic> narrow = TTextGraphic::Create(
		"extra\xC2\xAD" "ordinarily good, Pneumonoultramicroscopic", 110, 80, 0, "fonts/br.mvec",
		16, ink);
	// Hover the first link.
	bool hovered = false;
	// Where the link lands depends on the layout, so the box is searched in steps of 2. Rollover
	// runs just where Pick answers "go", and both loops stop once it has accepted a point.
	for (int32_t y = 0; y < 150 && !hovered; y += 2) {
		for (int32_t x = 0; x < 300 && !hovered; x += 2) {
			TPoint const p(x, y);
			hovered = page->Pick(p, 0) == str("go") && page->Rollover(&p, 0);
		}
	}
	EXPECT_TRUE(hovered);
	EXPECT_GE(narrow->GetLineCount(), 4);

	ASSERT_TRUE(mRenderer->BeginDraw(false));
	mRenderer->FillRect(TURect(0, 0, kWidth, kHeight), TColor(0.95f, 0.93f, 0.85f, 1.0f));
	ASSERT_TRUE(mRenderer->Begin2d());
	page->Draw(TVec2(10, 4), 1000, 1.0f, 3, 1.0f);
	// The page box ends at 4 + 150 = 154 and this one runs from 157 to 237, so the two do not
	// overlap and both fit in the height of 240.
	narrow->Draw(TVec2(10, 157), 1000, 1.0f, 0, 1.0f);
	mRenderer->End2d();
	mRenderer->EndDraw(false);

	std::vector<TColor32> const pixels = goldentest::ReadFrame(0, 0, kWidth, kHeight);
	page.reset();
	narrow.reset();

	// Within 2 per channel, but for a handful of edge pixels.
	goldentest::ExpectMatchesGolden("textgraphic_page.png", kWidth, kHeight, pixels, 2, 20);
}

} // namespace
