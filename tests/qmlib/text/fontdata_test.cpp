#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "text/defaultfont.h"
#include "files/file.h"
#include "text/fontdata.h"
#include "support/sourcedir.h"
#include "text/mvec.h"
#include "qmlib/text/mvec_testutil.h"
#include "base/debug.h"
#include "support/logexpect.h"

using namespace mvectest;

namespace {

// Memory files stand in for the file layer's font files; the map starts empty each test.
class FontDataTest : public ::testing::Test {
protected:
	void SetUp() override { TFile::ShutDownFileSystem(); }
	void TearDown() override
	{
		TFile::ShutDownFileSystem();
		SetDbgSink(nullptr);
	}

	// Registers a font of one glyph whose advance tells the fonts apart.
	void AddFont(char const* name, float advance)
	{
		mFiles.push_back(BuildFont({{87, 0, Fx(10), Fx(-50), 0, Fx(advance)}}));
		TFile::AddMemoryFile(name, mFiles.back().data(), uint32_t(mFiles.back().size()));
	}

	std::vector<Bytes> mFiles; // kept alive: memory files are not copied
};

struct Stretch {
	uint32_t first, last;
};

// Walks a program as the rasteriser would; false on an opcode other than 2, 4, 5, 6 and 8
// or on running past the file.
bool ProgramIsPlain(unsigned char const* p, unsigned char const* end)
{
	static int const kOperands[9] = {-1, -1, 1, -1, 4, 4, 8, -1, 0};
	while (p < end) {
		unsigned char const op = *p++;
		if (op == 8)
			return true;
		if (op > 8 || kOperands[op] < 0 || end - p < kOperands[op])
			return false;
		p += kOperands[op];
	}
	return false;
}

} // namespace

TEST_F(FontDataTest, BuiltInFontHasItsCoverageAndMetrics)
{
	TFontData fonts;
	TMvecFont* font = fonts.GetMvec("__DEFAULT");
	ASSERT_NE(font, nullptr);
	EXPECT_EQ(font->GetGlyphCount(), 468);
	EXPECT_EQ(font->GetAscent(), 137.234375f);
	EXPECT_EQ(font->GetDescent(), 40.25f);

	Stretch const stretches[] = {{0x20, 0x7E},     {0xA1, 0xFF},     {0x2C6, 0x2C6},   {0x2DC, 0x2DC},
	                             {0x200E, 0x2027}, {0x202A, 0x206F}, {0x20A0, 0x20CF}, {0x2100, 0x2183}};
	int found = 0;
	for (Stretch const& s : stretches) {
		for (uint32_t c = s.first; c <= s.last; ++c) {
			ASSERT_GE(font->GetGlyphIndex(c), 0) << std::hex << c;
			++found;
		}
		EXPECT_EQ(font->GetGlyphIndex(s.last + 1), -1) << std::hex << s.last + 1;
	}
	EXPECT_EQ(found, 468);
	EXPECT_EQ(font->GetGlyphIndex(0x1F), -1);
	EXPECT_EQ(font->GetGlyphIndex(0xA0), -1);
	EXPECT_EQ(font->GetGlyphIndex(0x2028), -1);
}

TEST_F(FontDataTest, BuiltInProgramsAreFilledOutlinesOrEmpty)
{
	unsigned char* copy = NewCopy(Bytes(kDefaultFont, kDefaultFont + kDefaultFontSize));
	TMvecFont font(copy, kDefaultFontSize);
	ASSERT_FALSE(font.IsDamaged());
	EXPECT_EQ(font.GetGlyphData(font.GetGlyphIndex(' '))[0], 8);
	for (int i = 0; i < font.GetGlyphCount(); ++i) {
		unsigned char const* p = font.GetGlyphData(i);
		ASSERT_TRUE(ProgramIsPlain(p, font.GetDataEnd())) << i;
		if (p[0] != 8) {
			// A move, then fill colour 1.
			ASSERT_EQ(p[0], 4) << i;
			ASSERT_EQ(p[5], 2) << i;
			ASSERT_EQ(p[6], 1) << i;
		}
	}
	// Letters have ink and advance.
	int const a = font.GetGlyphIndex('a');
	EXPECT_GT(font.GetGlyphAdvance(a), 0.0f);
	EXPECT_LT(font.GetGlyphMinX(a), font.GetGlyphMaxX(a));
}

TEST_F(FontDataTest, DefaultNameNeverTouchesTheFileSystem)
{
	AddFont("__default", 7);
	TFontData fonts;
	EXPECT_EQ(fonts.GetMvec("__DEFAULT")->GetGlyphCount(), 468);
}

TEST_F(FontDataTest, LoadsAFileOnceAndKeepsIt)
{
	AddFont("fonts/a.mvec", 11);
	TFontData fonts;
	TMvecFont* a = fonts.GetMvec("fonts/a.mvec");
	EXPECT_EQ(a->GetGlyphAdvance(0), 11.0f);
	EXPECT_EQ(fonts.GetMvec("fonts/a.mvec"), a);
	// Another spelling of the same file is another font object.
	TMvecFont* upper = fonts.GetMvec("FONTS/A.MVEC");
	EXPECT_NE(upper, a);
	EXPECT_EQ(upper->GetGlyphAdvance(0), 11.0f);
}

TEST_F(FontDataTest, MissingFileFallsBackToDefaultFileThenBuiltIn)
{
	TFontData fonts;
	// No fallback file: the built-in font, and the name keeps it.
	TMvecFont* first = fonts.GetMvec("fonts/missing.mvec");
	EXPECT_EQ(first->GetGlyphCount(), 468);
	AddFont("fonts/missing.mvec", 5);
	EXPECT_EQ(fonts.GetMvec("fonts/missing.mvec"), first);

	AddFont("fonts/default.mvec", 3);
	EXPECT_EQ(fonts.GetMvec("fonts/other.mvec")->GetGlyphAdvance(0), 3.0f);
	EXPECT_EQ(fonts.GetMvec("")->GetGlyphAdvance(0), 3.0f);
}

TEST_F(FontDataTest, DamagedFileGivesAnEmptyFontAndIsLogged)
{
	Bytes const good = BuildFont({{65, 0, Fx(10), Fx(-50), 0, Fx(12)}, {87, 0, Fx(10), Fx(-50), 0, Fx(12)}});
	Bytes farOffset = good;
	for (int i = 0; i < 4; ++i)
		farOffset[12 + 18 + 14 + i] = 0xFF;
	struct Case {
		char const* name;
		Bytes bytes;
		char const* why;
	} const cases[] = {
		{"fonts/empty.mvec", {}, "the file is empty"},
		{"fonts/magic.mvec", Bytes{'M', 'V', 'C', '3', 0, 0, 0, 0, 0, 0, 0, 0}, "not an MVC4 vector font"},
		{"fonts/header.mvec", Bytes{'M', 'V', 'C', '4', 1, 0}, "cut short"},
		{"fonts/bad.mvec", Bytes{'M', 'V', 'C', '4', 5, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3},
		 "table of 5 glyphs needs 102 bytes, the file has 15"},
		// Every count and free field of the header at its largest.
		{"fonts/counts.mvec", Bytes{'M', 'V', 'C', '4', 0xFF, 0xFF, 0xFF, 0xFF,
		                            0xFF, 0xFF, 0xFF, 0xFF},
		 "table of 65535 glyphs"},
		{"fonts/offset.mvec", farOffset, "glyph 1 starts at byte 4294967295"},
	};
	for (Case const& c : cases) {
		mFiles.push_back(c.bytes);
		mFiles.back().reserve(1); // an empty file still has an address
		TFile::AddMemoryFile(c.name, mFiles.back().data(), uint32_t(mFiles.back().size()));
	}
	TFontData fonts;
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<std::string> lines;
		SetDbgSink([&](char const* line) { lines.push_back(line); });
		TExpectLogErrors damaged(std::string("Font file ") + c.name + " is damaged", 1);
		TMvecFont* bad = fonts.GetMvec(c.name);
		EXPECT_EQ(bad->GetGlyphCount(), 0);
		EXPECT_EQ(bad->GetGlyphIndex('A'), -1);
		// Asked again: the empty font is kept, nothing more is said.
		EXPECT_EQ(fonts.GetMvec(c.name), bad);
		SetDbgSink(nullptr);
		ASSERT_EQ(lines.size(), 1u);
		EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
	}
}

// A byte changed inside an outline leaves the layout whole; an opcode it turns invalid is the
// one sign of it. The font is kept (the glyph is drawn up to that byte) and the file named.
TEST_F(FontDataTest, AnInvalidOpcodeInAnOutlineIsLoggedOnceAndTheFontKept)
{
	Glyph a{65, 0, Fx(10), Fx(-50), 0, Fx(12)};
	a.program = Program().Move(0, 0).Line(5, -5).Op(0xFA).Line(1, 1).End().bytes;
	// The last glyph's program runs to the end of the file without its end opcode: allowed.
	Glyph w{87, 0, Fx(10), Fx(-50), 0, Fx(12)};
	w.program = Program().Move(0, 0).Fill(1).Color(1, 2, 3).bytes;
	mFiles.push_back(BuildFont({a}));
	TFile::AddMemoryFile("fonts/flipped.mvec", mFiles.back().data(), uint32_t(mFiles.back().size()));
	mFiles.push_back(BuildFont({a, w}));
	mFiles.back()[12 + 2 * 18 + 1 + 4 + 1 + 4] = 1; // glyph 0's bad opcode mended (a layer)
	TFile::AddMemoryFile("fonts/plain.mvec", mFiles.back().data(), uint32_t(mFiles.back().size()));

	TExpectLogErrors flipped("Font file fonts/flipped.mvec is damaged (the outline of glyph 0 "
		"holds the invalid opcode 250 at byte 40)", 1);
	TFontData fonts;
	TMvecFont* font = fonts.GetMvec("fonts/flipped.mvec");
	EXPECT_EQ(font->GetGlyphCount(), 1);
	EXPECT_EQ(fonts.GetMvec("fonts/flipped.mvec"), font);
	EXPECT_EQ(fonts.GetMvec("fonts/plain.mvec")->GetGlyphCount(), 2);
	EXPECT_TRUE(fonts.GetMvec("fonts/plain.mvec")->GetFlaw().empty());
}

TEST_F(FontDataTest, OversizedFileIsNotReadAndIsLoggedOnce)
{
	// A sparse file: nothing of it is ever read.
	std::filesystem::path const folder = std::filesystem::temp_directory_path() /
	                                     ("qmfonts-" + std::to_string(::getpid()));
	std::filesystem::create_directories(folder);
	{
		std::ofstream out(folder / "huge.mvec", std::ios::binary);
		out << "MVC4";
	}
	std::filesystem::resize_file(folder / "huge.mvec", uint64_t(TFontData::kMaxFontFileSize) + 1);
	TFile::ScanFolderForResources(folder.c_str(), "big/");
	std::vector<std::string> lines;
	SetDbgSink([&](char const* line) { lines.push_back(line); });
	{
		TExpectLogErrors damaged("Font file big/huge.mvec is damaged", 1);
		TFontData fonts;
		EXPECT_EQ(fonts.GetMvec("big/huge.mvec")->GetGlyphCount(), 0);
	}
	SetDbgSink(nullptr);
	std::error_code ignored;
	std::filesystem::remove_all(folder, ignored);
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_NE(lines[0].find("more than 67108864"), std::string::npos) << lines[0];
}

TEST_F(FontDataTest, DamagedFallbackFileIsReportedOnceHoweverOftenItStandsIn)
{
	mFiles.push_back(Bytes{'M', 'V', 'C', '4', 0xFF, 0xFF, 0, 0, 0, 0, 0, 0});
	TFile::AddMemoryFile(TFontData::kFallbackFile, mFiles.back().data(), uint32_t(mFiles.back().size()));
	std::vector<std::string> lines;
	SetDbgSink([&](char const* line) { lines.push_back(line); });
	TExpectLogErrors damaged("Font file fonts/default.mvec is damaged", 1);
	TFontData fonts;
	TMvecFont* a = fonts.GetMvec("fonts/a.mvec");
	EXPECT_EQ(fonts.GetMvec("fonts/b.mvec"), a);
	EXPECT_EQ(fonts.GetMvec(TFontData::kFallbackFile), a);
	EXPECT_TRUE(a->IsDamaged());
	SetDbgSink(nullptr);
	EXPECT_EQ(lines.size(), 1u);
}

// The demo fonts of the data folder are what the toolkit loads: ar.mvec (regular) and br.mvec
// (bold), plus the fallback file.
TEST_F(FontDataTest, DemoFontFilesAreWholeAndCoverText)
{
	float arAdvance = 0.0f, brAdvance = 0.0f;
	for (char const* name : {"ar.mvec", "br.mvec", "default.mvec"}) {
		SCOPED_TRACE(name);
		std::ifstream in(std::string(QM_SOURCE_DIR) + "/data/assets/fonts/" + name, std::ios::binary);
		Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		ASSERT_FALSE(bytes.empty());
		TMvecFont font(NewCopy(bytes), uint32_t(bytes.size()));
		ASSERT_FALSE(font.IsDamaged());
		for (uint32_t c = 0x20; c <= 0x7E; ++c)
			ASSERT_GE(font.GetGlyphIndex(c), 0) << c;
		for (uint32_t c : {0xE9u, 0x152u, 0x3A9u, 0x416u, 0x20ACu, 0x2026u})
			EXPECT_GE(font.GetGlyphIndex(c), 0) << c;
		EXPECT_EQ(font.GetAscent(), 137.234375f);
		EXPECT_GT(font.GetDescent(), 30.0f);
		float const m = font.GetGlyphAdvance(font.GetGlyphIndex('m'));
		(std::string(name) == "br.mvec" ? brAdvance : arAdvance) = m;
	}
	// The bold face is wider.
	EXPECT_GT(brAdvance, arAdvance);
}

// The toolkit names its fonts "fonts/ar.mvec" and "fonts/br.mvec"; from the resources folder
// they resolve through the assets tree.
TEST_F(FontDataTest, DemoFontsResolveByLogicalName)
{
	// The program runs in its resources folder; the map holds paths relative to it.
	struct InFolder {
		std::filesystem::path previous = std::filesystem::current_path();
		~InFolder() { std::filesystem::current_path(previous); }
	} const inResources;
	std::filesystem::current_path(std::filesystem::path(QM_SOURCE_DIR) / "data");
	TFile::ScanFolderForResources("assets", str());

	TFontData fonts;
	for (char const* name : {"fonts/ar.mvec", "fonts/br.mvec", "fonts/default.mvec"}) {
		TMvecFont* font = fonts.GetMvec(name);
		EXPECT_FALSE(font->IsDamaged()) << name;
		// More than the built-in font's coverage: these are the files, not the fallback.
		EXPECT_GT(font->GetGlyphCount(), 468) << name;
	}
}
