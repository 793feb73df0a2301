// A page of marked-up text drawn through OpenGL under Xvfb and Mesa, read back and compared
// with the picture kept in tests/data/golden. Run with QM_UPDATE_GOLDEN=1 to write the
// picture anew (then look at it before keeping it).
#include "qmlib/gl/gl_testutil.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/fontdata.h"
#include "core/minivecdraw.h"
#include "core/minivecrenderersink.h"
#include "core/textgraphic.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;

std::filesystem::path GoldenPath()
{
	return std::filesystem::path(QM_SOURCE_DIR) / "tests/data/golden/textgraphic_page.png";
}

// RGBA rows, top row first.
bool WritePng(std::filesystem::path const& path, std::vector<TColor32> const& pixels)
{
	std::filesystem::create_directories(path.parent_path());
	FILE* out = std::fopen(path.c_str(), "wb");
	if (!out)
		return false;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		std::fclose(out);
		return false;
	}
	png_init_io(png, out);
	png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
	             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	std::vector<png_byte> row(size_t(kWidth) * 3);
	for (int32_t y = 0; y < kHeight; ++y) {
		for (int32_t x = 0; x < kWidth; ++x) {
			TColor32 const c = pixels[size_t(y) * kWidth + size_t(x)];
			row[size_t(x) * 3 + 0] = c.Red();
			row[size_t(x) * 3 + 1] = c.Green();
			row[size_t(x) * 3 + 2] = c.Blue();
		}
		png_write_row(png, row.data());
	}
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	std::fclose(out);
	return true;
}

// An RGB picture of the page's size; false otherwise.
bool ReadPng(std::filesystem::path const& path, std::vector<TColor32>* pixels)
{
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str()))
		return false;
	if (image.width != uint32_t(kWidth) || image.height != uint32_t(kHeight)) {
		png_image_free(&image);
		return false;
	}
	image.format = PNG_FORMAT_RGB;
	std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
		return false;
	pixels->resize(size_t(kWidth) * kHeight);
	for (size_t i = 0; i < pixels->size(); ++i)
		(*pixels)[i] = TColor32(bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 255);
	return true;
}

std::vector<char> ReadFile(std::filesystem::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class TextPageTest : public GLWindowTest {
protected:
	void SetUp() override
	{
		GLWindowTest::SetUp();
		if (IsSkipped())
			return;
		OpenDisplay(kWidth, kHeight);
		mPlatform->ShowCursor(false);
		// The demo fonts, as memory files: the page needs no resources folder.
		std::filesystem::path const fonts = std::filesystem::path(QM_SOURCE_DIR) / "data/assets/fonts";
		mMain = ReadFile(fonts / "br.mvec");
		mFallback = ReadFile(fonts / "default.mvec");
		ASSERT_FALSE(mMain.empty());
		ASSERT_FALSE(mFallback.empty());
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
	TTextGraphic* page = TTextGraphic::Create(
		"<b>Bold</b> <i>italic</i> <u>underlined</u> <font color='#c02020'>red</font><br>"
		"<outline color='#ffc000' size='2'>Outlined</outline> and "
		"<outline color='#40a040'><b>both</b></outline><tab pos='220'>tab 220<center>"
		"a centred line<right>on the right</right></center>"
		"<a id='go' color='#0000ff'>a hovered link</a>, <a id='no'>another</a>, 5\xE2\x80\xB0 "
		"only in the fallback font <font size='26' color='#2060c080'>Big</font>",
		300, 150, 0, "fonts/br.mvec", 18, ink);
	TTextGraphic* narrow = TTextGraphic::Create(
		"extra\xC2\xAD" "ordinarily good, Pneumonoultramicroscopic", 110, 80, 0, "fonts/br.mvec",
		16, ink);
	// Hover the first link.
	bool hovered = false;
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
	narrow->Draw(TVec2(10, 157), 1000, 1.0f, 0, 1.0f);
	mRenderer->End2d();
	mRenderer->EndDraw(false);

	std::vector<TColor32> pixels(size_t(kWidth) * kHeight);
	mHandler->ReadPixels(0, 0, kWidth, kHeight, pixels.data());
	page->Destroy();
	narrow->Destroy();

	std::filesystem::path const actual =
		std::filesystem::path(::testing::TempDir()) / "textgraphic_page.png";
	ASSERT_TRUE(WritePng(actual, pixels));
	if (std::getenv("QM_UPDATE_GOLDEN")) {
		ASSERT_TRUE(WritePng(GoldenPath(), pixels));
		GTEST_SKIP() << "wrote " << GoldenPath();
	}
	std::vector<TColor32> golden;
	ASSERT_TRUE(ReadPng(GoldenPath(), &golden)) << "no picture at " << GoldenPath();
	// Within 2 per channel, but for a handful of edge pixels.
	int32_t off = 0;
	for (size_t i = 0; i < pixels.size(); ++i) {
		if (!NearColor(pixels[i], TColor32(golden[i].Red(), golden[i].Green(), golden[i].Blue(),
		                                   pixels[i].Alpha()), 2))
			++off;
	}
	EXPECT_LE(off, 20) << "see " << actual;
}

} // namespace
