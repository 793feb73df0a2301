// The demo text page's markup laid out with the demo fonts at the game's screen size: every
// face it names is among the demo data, and the page fits its paper.
#include "game/screens/demotextpage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "files/file.h"
#include "text/fontdata.h"
#include "base/rect.h"
#include "text/textgraphic.h"
#include "text/textline.h"
#include "support/sourcedir.h"

namespace {

namespace fs = std::filesystem;

fs::path Assets()
{
	return fs::path(QM_SOURCE_DIR) / "data/assets";
}

class DemoTextPageTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The demo fonts as memory files: the page needs no resources folder.
		for (char const* name : {"fonts/ar.mvec", "fonts/br.mvec", "fonts/default.mvec"}) {
			std::ifstream in(Assets() / name, std::ios::binary);
			mBytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
			ASSERT_FALSE(mBytes.back().empty()) << name;
			TFile::AddMemoryFile(name, mBytes.back().data(), uint32_t(mBytes.back().size()));
		}
		mFonts = std::make_unique<TFontData>();
		TTextGraphic::SetFontData(mFonts.get());
	}

	void TearDown() override
	{
		TTextGraphic::SetFontData(nullptr);
		mFonts.reset();
		TFile::ShutDownFileSystem();
	}

	std::list<std::vector<char>> mBytes;
	std::unique_ptr<TFontData> mFonts;
};

TEST_F(DemoTextPageTest, EveryFaceItNamesIsADemoFont)
{
	std::string const markup = DemoTextPage::getMarkup();
	std::regex const face("face='([^']*)'");
	std::set<std::string> faces;
	for (auto it = std::sregex_iterator(markup.begin(), markup.end(), face);
	     it != std::sregex_iterator(); ++it)
		faces.insert((*it)[1]);
	EXPECT_GE(faces.size(), 2u);
	for (std::string const& name : faces)
		if (name != "__DEFAULT")
			EXPECT_TRUE(fs::exists(Assets() / name)) << name;
}

TEST_F(DemoTextPageTest, PageFitsItsPaperAtTheGamesSize)
{
	// 800 x 600 less the margins on both sides.
	int32_t const width = 800 - 2 * 40;
	int32_t const height = 600 - 2 * 40;
	std::unique_ptr<TTextGraphic> text = TTextGraphic::Create(DemoTextPage::getMarkup(), width,
		height, 0, "fonts/ar.mvec", 20, TColor(0, 0, 0, 1));
	EXPECT_GT(text->GetLineCount(), 12);
	EXPECT_EQ(text->GetMaxScroll(1.0f, 0), 0) << "every line is shown";
	TRect bounds;
	text->GetTextBounds(&bounds, 1.0f);
	EXPECT_GE(bounds.left, 0);
	EXPECT_LE(bounds.right, width);
	EXPECT_LE(bounds.bottom, height);

	// The link is found where it is drawn.
	int32_t y = 0;
	bool found = false;
	for (auto const& line : text->GetLines()) {
		for (TTextRun const& run : line->mRuns)
			if (run.mLinkId == str("map") && run.mEndX - run.mStartX > 8 && !found) {
				TPoint point(int32_t(float(line->mX) + line->mXAdjust) + (run.mStartX + run.mEndX) / 2,
					y + line->mHeight / 2);
				EXPECT_EQ(text->Pick(point, 0), str("map"));
				found = true;
			}
		y += line->mHeight;
	}
	EXPECT_TRUE(found);
}

} // namespace
