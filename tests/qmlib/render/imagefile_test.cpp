// Damaged pictures through the real texture loading: each is read by its file name from a
// temporary resources folder and gives exactly one log line that names the file and says
// what was wrong, and the program goes on. The damaged files are made here from the sample
// pictures in tests/data/images.
#include "base/debug.h"
#include "files/assetmanager.h"
#include "files/file.h"
#include "render/imagefile.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "qmlib/files/file_testutil.h"
#include "support/logexpect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "support/sourcedir.h"

namespace {

using Bytes = std::string;

Bytes Sample(char const* name)
{
	std::ifstream in(std::string(std::string(QM_SOURCE_DIR) + "/tests/data/images/") + name, std::ios::binary);
	return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutBE16(Bytes& out, uint32_t v)
{
	out += char(v >> 8);
	out += char(v);
}

void PutBE32(Bytes& out, uint32_t v)
{
	PutBE16(out, v >> 16);
	PutBE16(out, v & 0xFFFF);
}

void SetBE16(Bytes& bytes, size_t at, uint32_t v)
{
	bytes[at] = char(v >> 8);
	bytes[at + 1] = char(v);
}

void SetBE32(Bytes& bytes, size_t at, uint32_t v)
{
	SetBE16(bytes, at, v >> 16);
	SetBE16(bytes, at + 2, v & 0xFFFF);
}

// Bytes no reader knows, the same every run.
Bytes Noise(size_t count, uint32_t seed)
{
	Bytes out;
	for (size_t i = 0; i < count; ++i) {
		seed = seed * 1664525u + 1013904223u;
		out += char(seed >> 24);
	}
	return out;
}

uint32_t Crc32(Bytes const& bytes, size_t from, size_t count)
{
	uint32_t crc = 0xFFFFFFFFu;
	for (size_t i = from; i < from + count; ++i) {
		crc ^= uint8_t(bytes[i]);
		for (int k = 0; k < 8; ++k)
			crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
	}
	return ~crc;
}

// A PNG signature and a well-formed header chunk claiming w x h, then nothing.
Bytes PngHeader(uint32_t w, uint32_t h)
{
	Bytes out("\x89PNG\r\n\x1a\n", 8);
	PutBE32(out, 13);
	out += "IHDR";
	PutBE32(out, w);
	PutBE32(out, h);
	out += Bytes("\x08\x06\x00\x00\x00", 5);
	PutBE32(out, Crc32(out, 12, 17));
	return out;
}

// The photo with its frame header claiming w x h.
Bytes JpegClaiming(uint32_t w, uint32_t h)
{
	Bytes jpeg = Sample("photo.jpg");
	size_t const sof = jpeg.find("\xFF\xC0");
	if (sof != Bytes::npos) {
		SetBE16(jpeg, sof + 5, h);
		SetBE16(jpeg, sof + 7, w);
	}
	return jpeg;
}

// A JPEG-2000 main header (start of codestream, image and tile size, coding style,
// quantisation) for a grey image of w x h in tiles of tw x th, without any tile.
Bytes J2kHeader(uint32_t w, uint32_t h, uint32_t tw, uint32_t th)
{
	Bytes out("\xFF\x4F\xFF\x51", 4);
	PutBE16(out, 41); // 38 + 3 per component
	PutBE16(out, 0);
	for (uint32_t v : {w, h, 0u, 0u, tw, th, 0u, 0u})
		PutBE32(out, v);
	PutBE16(out, 1);
	out += Bytes("\x07\x01\x01", 3);
	out += Bytes("\xFF\x52\x00\x0C\x00\x00\x00\x01\x00\x05\x04\x04\x00\x01", 14);
	out += Bytes("\xFF\x5C\x00\x04\x40\x48", 6);
	return out;
}

// The sample JP2 file with the codestream's image size changed to w x h.
Bytes Jp2Claiming(uint32_t w, uint32_t h)
{
	Bytes jp2 = Sample("rgba.jp2");
	size_t const siz = jp2.find("\xFF\x4F\xFF\x51");
	if (siz != Bytes::npos) {
		SetBE32(jp2, siz + 8, w);
		SetBE32(jp2, siz + 12, h);
	}
	return jp2;
}

struct TLine {
	EDbgLevel level;
	std::string text;
};

class DamagedImageTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		filetest::ResetFileLayer();
		std::string pattern = (std::filesystem::temp_directory_path() / "qmimages-XXXXXX").string();
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back(0);
		ASSERT_NE(mkdtemp(buffer.data()), nullptr);
		mFolder = buffer.data();
		TAssetManager::SetInstance(&mAssets);
		TRecordingRenderer::Install(800, 600);
	}
	void TearDown() override
	{
		SetDbgSink(nullptr);
		TRenderer::DeleteInstance();
		TAssetManager::SetInstance(nullptr);
		filetest::ResetFileLayer();
		std::error_code ignored;
		std::filesystem::remove_all(mFolder, ignored);
	}

	void Put(std::string const& name, Bytes const& bytes)
	{
		std::ofstream out(mFolder / name, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), std::streamsize(bytes.size()));
	}

	// Registers the files written so far under "bad/".
	void Scan() { TFile::ScanFolderForResources(mFolder.c_str(), "bad/"); }

	// The log lines written while load runs.
	template <class TLoad>
	std::vector<TLine> Logged(TLoad load)
	{
		std::vector<TLine> lines;
		SetDbgSink([&lines](EDbgLevel level, char const* text) { lines.push_back({level, text}); });
		load();
		SetDbgSink(nullptr);
		return lines;
	}

	std::filesystem::path mFolder;
	TAssetManager mAssets;
};

TEST_F(DamagedImageTest, EachDamagedPictureGivesOneLineNamingItAndWhatWasWrong)
{
	Bytes const png = Sample("rgb.png");
	Bytes const jpeg = Sample("photo.jpg");
	Bytes const jp2 = Sample("rgba.jp2");
	struct Case {
		char const* file;
		Bytes bytes;
		char const* why;
		bool shown; // still decodes: a warning, and the texture is made
		uint64_t sparseTo = 0; // the file then grown to this size with zeros (taking no disk)
	};
	uint64_t const giant = uint64_t(1) << 29;
	Case const cases[] = {
		{"empty.png", Bytes(), "empty", false},
		{"signature.png", png.substr(0, 5), "cut short", false},
		{"header.png", png.substr(0, 20), "cut short", false},
		{"rows.png", png.substr(0, png.size() / 2), "cut short", false},
		{"noise.png", Noise(700, 1), "not a PNG file", false},
		{"huge.png", PngHeader(23872, 56368), "23872 x 56368 pixels", false},
		{"zero.png", PngHeader(0, 16), "damaged", false},
		{"empty.jpg", Bytes(), "empty", false},
		{"header.jpg", jpeg.substr(0, 100), "cut short", false},
		{"rows.jpg", jpeg.substr(0, jpeg.size() * 2 / 3), "cut short", true},
		{"noise.jpg", Noise(700, 2), "Not a JPEG file", false},
		{"huge.jpg", JpegClaiming(23872, 56368), "23872 x 56368 pixels", false},
		{"empty.jp2", Bytes(), "empty", false},
		{"magic.jp2", jp2.substr(0, 6), "cut short", false},
		{"header.jp2", jp2.substr(0, 60), "cut short", false},
		{"tiles.jp2", jp2.substr(0, jp2.size() / 2), "cut short", false},
		{"noise.jp2", Noise(700, 3), "not a JPEG 2000 file", false},
		{"siz.jp2", Bytes("\xFF\x4F\xFF\x51", 4) + Noise(60, 4), "damaged", false},
		{"huge.jp2", Jp2Claiming(23872, 56368), "23872 x 56368 pixels", false},
		{"hugestream.jp2", J2kHeader(23872, 56368, 160, 160), "23872 x 56368 pixels", false},
		{"unknown.tga", png, "not a PNG, JPEG or JPEG 2000 file name", false},
		// Larger than any picture's file: refused by the size before a byte is read.
		{"giant.png", png, "536870912 bytes, more than 268435456", false, giant},
		{"giant.jpg", jpeg, "536870912 bytes, more than 268435456", false, giant},
		{"giant.jp2", jp2, "536870912 bytes, more than 268435456", false, giant},
	};
	for (Case const& c : cases) {
		Put(c.file, c.bytes);
		if (c.sparseTo)
			std::filesystem::resize_file(mFolder / c.file, c.sparseTo);
	}
	Scan();
	for (Case const& c : cases) {
		SCOPED_TRACE(c.file);
		std::string const name = std::string("bad/") + c.file;
		TExpectLogErrors expected(name, c.shown ? 0 : 1);
		std::shared_ptr<TTexture> texture;
		std::vector<TLine> const lines = Logged([&] { texture = TTexture::Get(name.c_str(), 0); });
		EXPECT_EQ(bool(texture), c.shown);
		ASSERT_EQ(lines.size(), 1u);
		EXPECT_EQ(lines[0].level, c.shown ? EDbgLevel::kWarning : EDbgLevel::kError);
		EXPECT_NE(lines[0].text.find(name), std::string::npos) << lines[0].text;
		EXPECT_NE(lines[0].text.find(c.why), std::string::npos) << lines[0].text;
	}
}

TEST_F(DamagedImageTest, ADamagedMaskIsNamedOnce)
{
	Put("mask.png", Noise(300, 5));
	Scan();
	TFile::ScanFolderForResources((std::string(QM_SOURCE_DIR) + "/tests/data/images").c_str(), "img/");
	TExpectLogErrors expected("bad/mask.png", 1);
	std::vector<TLine> const lines = Logged([] {
		EXPECT_FALSE(TTexture::GetMerged("img/photo.jpg", "bad/mask.png", 0));
	});
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_NE(lines[0].text.find("not a PNG file"), std::string::npos) << lines[0].text;
}

TEST_F(DamagedImageTest, JpegTwoThousandHeadersAreRefusedBeforeTheDecoderBuildsTiles)
{
	// Header-only codestreams: the decoder would make its state for every tile the header
	// announces before it looked at a single one. Sides past the cap, and more tiles than a
	// picture of allowed sides needs, are refused from the header.
	struct Case {
		char const* file;
		Bytes bytes;
		char const* why;
	} const cases[] = {
		// 52950 tiles: within what OpenJPEG itself accepts.
		{"sides.jp2", J2kHeader(23872, 56368, 160, 160), "23872 x 56368 pixels, more than 8192"},
		{"tall.jp2", J2kHeader(16, 1u << 30, 16, 16), "16 x 1073741824 pixels"},
		{"manytiles.jp2", J2kHeader(1024, 1024, 5, 5), "42025 tiles, more than"},
		{"components.jp2", [] {
			 Bytes b = J2kHeader(16, 16, 16, 16);
			 SetBE16(b, 4, 38 + 3 * 300);
			 SetBE16(b, 40, 300);
			 return b;
		 }(), "300 components, more than"},
	};
	for (Case const& c : cases)
		Put(c.file, c.bytes);
	Scan();
	for (Case const& c : cases) {
		SCOPED_TRACE(c.file);
		// As slow textures: the largest cap there is.
		std::string const name = std::string("bad/") + c.file;
		TExpectLogErrors expected(name, 1);
		std::vector<TLine> const lines = Logged([&] {
			EXPECT_FALSE(TTexture::Get((name + "?slow").c_str(), 0));
		});
		ASSERT_EQ(lines.size(), 1u);
		EXPECT_NE(lines[0].text.find(c.why), std::string::npos) << lines[0].text;
	}
}

} // namespace
