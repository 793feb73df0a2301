// Chunked pictures: the description file, the chunk files as image maps of their own, and
// the order and places of the drawn chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "files/file.h"
#include "pngwrite.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "qmlib/files/file_testutil.h"
#include "toolkit/core/recording_testutil.h"
#include "toolkit/pictures/chunkedimage.h"
#include "support/logexpect.h"
#include "support/sourcedir.h"

using namespace OvGUI;
using Rec = TRecordingRenderer;

namespace {

class ChunkedImageTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		filetest::TFileLayerTest::SetUp();
		rec = tktest::OpenRecording();
	}
	void TearDown() override
	{
		tktest::CloseRecording();
		filetest::TFileLayerTest::TearDown();
	}

	void putPicture(std::string const& name)
	{
		std::filesystem::create_directories(mRoot / "assets/pics");
		std::filesystem::copy_file(std::string(QM_SOURCE_DIR) + "/tests/data/images/rgba.png",
		                           mRoot / "assets/pics" / name);
	}

	// Top-left corner of each draw, "x,y", in order.
	std::vector<std::string> corners() const
	{
		std::vector<std::string> out;
		for (Rec::TRecord const& r : rec->GetRecords(Rec::kDrawVertices)) {
			float x = 1e9f, y = 1e9f;
			for (TTransformedLitVert const& v : r.mVertices) {
				x = std::min(x, v.mPos.x);
				y = std::min(y, v.mPos.y);
			}
			out.push_back(std::to_string(int(x)) + "," + std::to_string(int(y)));
		}
		return out;
	}

	Rec* rec = nullptr;
};

TEST_F(ChunkedImageTest, DrawsEveryChunkInFileAndChunkOrder)
{
	putPicture("title_0.png");
	putPicture("title_1.png");
	Put("assets/pics/title.xml", R"(<chunkedimage width="128" height="64">
	  <file name="title_0">
	    <chunk srcX1="0" srcY1="0" srcX2="32" srcY2="32" dstX="0" dstY="0"/>
	    <chunk srcX1="32" srcY1="0" srcX2="64" srcY2="32" dstX="32" dstY="0"/>
	    <chunk srcX1="0" srcY1="0" srcX2="8" srcY2="8" dstX="5"/>
	    <note/>
	  </file>
	  <file><chunk srcX1="0" srcY1="0" srcX2="8" srcY2="8" dstX="0" dstY="0"/></file>
	  <file name="missing">
	    <chunk srcX1="0" srcY1="0" srcX2="8" srcY2="8" dstX="0" dstY="0"/>
	  </file>
	  <file name="title_1">
	    <chunk srcX1="0" srcY1="0" srcX2="64" srcY2="32" dstX="64" dstY="0"/>
	    <chunk srcX1="0" srcY1="0" srcX2="32" srcY2="32" dstX="50" dstY="32"/>
	  </file>
	</chunkedimage>)");
	TFile::ScanForResources();

	// The faults of the description are one line: the first in full, the other counted.
	TExpectLogErrors faults("pics/title.xml: a chunk of title_0 lacks one of srcX1, srcY1, srcX2, "
		"srcY2, dstX, dstY; skipped (and 1 more faults in the file)", 1);
	TExpectLogErrors noPicture("ImageMap: no picture for pics/missing", 1);
	ChunkedImage picture("pics/", "title");
	EXPECT_TRUE(picture.isImageLoaded());
	EXPECT_EQ(picture.getWidth(), 128);
	EXPECT_EQ(picture.getHeight(), 64);
	ASSERT_EQ(picture.getImageMaps().size(), 3u);
	EXPECT_EQ(picture.getImageMaps()[0]->getNumCells(), 2);
	EXPECT_TRUE(picture.getImageMaps()[0]->isResident());
	EXPECT_FALSE(picture.getImageMaps()[1]->isResident());

	picture.blitAlphaRect(10, 20);
	EXPECT_EQ(corners(), (std::vector<std::string>{"10,20", "42,20", "74,20", "60,52"}));
	std::vector<Rec::TRecord> r = rec->GetRecords(Rec::kDrawVertices);
	EXPECT_EQ(r[1].mTexture, picture.getImageMaps()[0]->getTexture(0).get());
	EXPECT_EQ(r[2].mTexture, picture.getImageMaps()[2]->getTexture(0).get());
	EXPECT_EQ(r[0].mVertices[0].mDiffuse.Alpha(), 255);

	rec->Clear();
	picture.blitAlphaRectFx(0, 0, 0.5f);
	r = rec->GetRecords(Rec::kDrawVertices);
	ASSERT_EQ(r.size(), 4u);
	EXPECT_EQ(r[3].mVertices[0].mDiffuse.Alpha(), 127);
	EXPECT_EQ(corners()[2], "64,0");
}

TEST_F(ChunkedImageTest, BigChunkCoversItsScreenRange)
{
	std::filesystem::create_directories(mRoot / "assets/pics");
	std::filesystem::copy_file(std::string(QM_SOURCE_DIR) + "/tests/data/images/mask256.png",
	                           mRoot / "assets/pics/big.png");
	Put("assets/pics/big.xml", R"(<c width="1024" height="512"><file name="big">
	  <chunk srcX1="0" srcY1="0" srcX2="256" srcY2="256" dstX="512" dstY="0"/></file></c>)");
	TFile::ScanForResources();
	ChunkedImage picture("pics/", "big");
	picture.blitAlphaRect(10, 20);
	std::vector<Rec::TRecord> r = rec->GetRecords(Rec::kDrawVertices);
	ASSERT_EQ(r.size(), 1u);
	float right = 0, bottom = 0;
	for (TTransformedLitVert const& v : r[0].mVertices) {
		right = std::max(right, v.mPos.x);
		bottom = std::max(bottom, v.mPos.y);
	}
	EXPECT_EQ(corners()[0], "522,20");
	EXPECT_EQ(right, 778); // pixels 522..777
	EXPECT_EQ(bottom, 276);
}

// Coordinates at the ends of int once overflowed when added to the drawing position.
TEST_F(ChunkedImageTest, ChunksWithCoordinatesOutOfRangeAreSkipped)
{
	putPicture("far_0.png");
	Put("assets/pics/far.xml", R"(<chunkedimage width="64" height="32"><file name="far_0">
	  <chunk srcX1="0" srcY1="0" srcX2="8" srcY2="8" dstX="2147483647" dstY="0"/>
	  <chunk srcX1="0" srcY1="0" srcX2="8" srcY2="8" dstX="0" dstY="-2147483648"/>
	  <chunk srcX1="-70000" srcY1="0" srcX2="8" srcY2="8" dstX="0" dstY="0"/>
	  <chunk srcX1="0" srcY1="0" srcX2="8" srcY2="65537" dstX="0" dstY="0"/>
	  <chunk srcX1="0" srcY1="0" srcX2="8" srcY2="8" dstX="-65536" dstY="65536"/>
	</file></chunkedimage>)");
	TFile::ScanForResources();

	TExpectLogErrors outside("pics/far.xml: a chunk of far_0 has a coordinate outside "
		"-65536..65536; skipped (and 3 more faults in the file)", 1);
	ChunkedImage picture("pics/", "far");
	ASSERT_EQ(picture.getImageMaps().size(), 1u);
	EXPECT_EQ(picture.getImageMaps()[0]->getNumCells(), 1);
	picture.blitAlphaRect(10, 20);
	EXPECT_EQ(corners(), (std::vector<std::string>{"-65526,65556"}));
}

// A chunk is drawn under a clip around the pixels that can show, one wider for filtering,
// within the clip already in force; a chunk of clear pixels only is not drawn at all.
TEST_F(ChunkedImageTest, ChunksAreClippedToWhatCanShow)
{
	// 16 x 8, clear but for a patch at columns 5 to 7 of rows 2 to 4 (half covered: any
	// alpha above 0 shows) and one pixel at (15, 7).
	std::vector<uint8_t> pixels(16 * 8 * 4);
	auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
		uint8_t* p = &pixels[size_t(y * 16 + x) * 4];
		p[0] = r, p[1] = g, p[2] = b, p[3] = a;
	};
	for (int y = 0; y < 8; ++y)
		for (int x = 0; x < 16; ++x)
			set(x, y, 200, 100, 50, 0);
	for (int y = 2; y <= 4; ++y)
		for (int x = 5; x <= 7; ++x)
			set(x, y, 10, 20, 30, x == 5 ? 1 : 255);
	set(15, 7, 1, 2, 3, 255);
	std::filesystem::create_directories(mRoot / "assets/pics");
	ASSERT_TRUE(pngwrite::Write("test", (mRoot / "assets/pics/patch.png").string(), 16, 8, 4,
	                            pixels));
	Put("assets/pics/patch.xml", R"(<chunkedimage width="64" height="64"><file name="patch">
	  <chunk srcX1="0" srcY1="0" srcX2="10" srcY2="8" dstX="0" dstY="0"/>
	  <chunk srcX1="8" srcY1="0" srcX2="15" srcY2="7" dstX="30" dstY="0"/>
	  <chunk srcX1="12" srcY1="4" srcX2="16" srcY2="8" dstX="40" dstY="0"/>
	  <chunk srcX1="0" srcY1="0" srcX2="16" srcY2="8" dstX="-100" dstY="0"/>
	</file></chunkedimage>)");
	TFile::ScanForResources();
	ChunkedImage picture("pics/", "patch");
	ASSERT_TRUE(picture.isImageLoaded());

	struct Case {
		char const* name;
		TURect outer;
		std::vector<std::string> clips; // the clip in force at each draw
		bool skipHidden = true;
	};
	Case const cases[] = {
		// The patch with its margin (4, 1)-(9, 6); nothing of the second chunk shows; the
		// third shows its last pixel and the one before; the fourth lies left of the screen,
		// where it changes nothing, and is drawn under the clip as it stands.
		{"whole screen", TURect(0, 0, 800, 600), {"14,21,19,26", "52,22,54,24", "0,0,800,600"}},
		// Cut by the clip in force, which comes back after each chunk.
		{"narrow clip", TURect(16, 0, 53, 24), {"16,21,19,24", "52,22,53,24", "16,0,53,24"}},
		// Asked to draw everything: every chunk, under the clip as it stands.
		{"everything drawn", TURect(0, 0, 800, 600),
		 {"0,0,800,600", "0,0,800,600", "0,0,800,600", "0,0,800,600"}, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		TRenderer::GetInstance()->SetOption("skip_hidden", c.skipHidden ? "1" : "0");
		TRenderer::GetInstance()->PushClippingRectangle(c.outer);
		rec->Clear();
		for (bool fx : {false, true}) {
			if (fx)
				picture.blitAlphaRectFx(10, 20, 0.5f);
			else
				picture.blitAlphaRect(10, 20);
			std::vector<std::string> clips;
			TURect clip = c.outer;
			for (Rec::TRecord const& r : rec->GetRecords()) {
				if (r.mKind == Rec::kClipRect)
					clip = r.mURect;
				else if (r.mKind == Rec::kDrawVertices)
					clips.push_back(std::to_string(clip.left) + "," + std::to_string(clip.top) +
					                "," + std::to_string(clip.right) + "," +
					                std::to_string(clip.bottom));
			}
			EXPECT_EQ(clips, c.clips);
			EXPECT_EQ(clip, c.outer);
			EXPECT_EQ(TRenderer::GetInstance()->GetClippingRectangle(), c.outer);
			rec->Clear();
		}
		TRenderer::GetInstance()->PopClippingRectangle();
	}
	TRenderer::GetInstance()->SetOption("skip_hidden", "1");
}

TEST_F(ChunkedImageTest, MissingDescriptionIsAnEmptyPicture)
{
	ChunkedImage picture("pics/", "nothing");
	EXPECT_FALSE(picture.isImageLoaded());
	EXPECT_EQ(picture.getWidth(), 0);
	EXPECT_EQ(picture.getHeight(), 0);
	picture.blitAlphaRect(0, 0);
	picture.blitAlphaRectFx(0, 0, 1.0f);
	EXPECT_EQ(rec->Count(Rec::kDrawVertices), 0u);
}

} // namespace

namespace {

TEST_F(ChunkedImageTest, ShippedDemoPictureLoadsWhole)
{
	TFile::ScanFolderForResources((std::string(QM_SOURCE_DIR) + "/data/assets/graphics").c_str(), "graphics/");
	ChunkedImage picture("graphics/", "demotitle");
	ASSERT_TRUE(picture.isImageLoaded());
	EXPECT_EQ(picture.getWidth(), 800);
	EXPECT_EQ(picture.getHeight(), 600);
	for (auto const& map : picture.getImageMaps())
		EXPECT_TRUE(map->isResident()) << map->getFileName().c_str();
	picture.blitAlphaRect(0, 0);
	// The chunks cover the picture exactly.
	float area = 0;
	for (Rec::TRecord const& r : rec->GetRecords(Rec::kDrawVertices)) {
		float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
		for (TTransformedLitVert const& v : r.mVertices) {
			x0 = std::min(x0, v.mPos.x);
			y0 = std::min(y0, v.mPos.y);
			x1 = std::max(x1, v.mPos.x);
			y1 = std::max(y1, v.mPos.y);
		}
		EXPECT_GE(x0, 0);
		EXPECT_LE(x1, 800);
		EXPECT_LE(y1, 600);
		area += (x1 - x0) * (y1 - y0);
	}
	EXPECT_EQ(area, 800.0f * 600.0f);
}

} // namespace
