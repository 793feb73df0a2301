// Every glyph of the built-in font, rasterised at 12, 16 and 32 pixels per em, gives the
// spans and pixels recorded in tests/data/text/glyphs.txt (one digest per glyph and size).
// Each digest covers:
// - the screen spans (both vertices, their colours) of the glyph drawn at each quarter phase
//   of the start position, converted and then replayed from the glyph cache;
// - the same with outline bands and italics, and turned by an angle;
// - the glyph blended into a pixel target over a patterned background, once whole and once
//   into a target that cuts it (rows sampled only within the target).
// The sub-sampling rule and the coverage it gives are pinned here, so the scan conversion can
// be reworked without changing a single pixel.
//
// QM_UPDATE_GOLDEN=1 writes the file anew from the current code (the test then skips).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "text/fontdata.h"
#include "text/minivecdraw.h"
#include "text/mvec.h"
#include "support/sourcedir.h"

namespace {

std::filesystem::path const kGolden = std::filesystem::path(QM_SOURCE_DIR) / "tests/data/text/glyphs.txt";

class TDigest {
public:
	void Add(void const* data, size_t n)
	{
		auto const* bytes = static_cast<unsigned char const*>(data);
		for (size_t i = 0; i < n; ++i) {
			mHash ^= bytes[i];
			mHash *= 0x100000001B3ull;
		}
	}
	void AddInt(int64_t v) { Add(&v, sizeof v); }

	std::string Hex() const
	{
		char text[17];
		std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(mHash));
		return text;
	}

private:
	uint64_t mHash = 0xCBF29CE484222325ull;
};

// Every vertex as it is delivered, bit for bit, with a mark at the end of each batch.
class TDigestSink : public TQmMiniVecDraw::TLineSink {
public:
	explicit TDigestSink(TDigest& digest) : mDigest(digest) {}
	void BeginUntextured() override {}
	void DrawLines(TQmMiniVecDraw::TLineVertex const* vertices, int32_t count) override
	{
		for (int32_t i = 0; i < count; ++i) {
			uint32_t const c = vertices[i].color.Value();
			mDigest.Add(&vertices[i].x, sizeof(float));
			mDigest.Add(&vertices[i].y, sizeof(float));
			mDigest.Add(&c, sizeof c);
		}
		mDigest.AddInt(count);
		mVertices += count;
	}
	void InvalidateScreen() override {}

	TDigest& mDigest;
	int64_t mVertices = 0;
};

// A patterned surface, so that blending over what was there shows in the pixels.
class TPatternTarget : public TQmMiniVecDraw::TPixelTarget {
public:
	TPatternTarget(int32_t width, int32_t height, int32_t pitch) : mWidth(width), mHeight(height), mPitch(pitch)
	{
		mPixels.resize(size_t(pitch) * size_t(height) * 4);
		for (size_t i = 0; i < mPixels.size(); ++i)
			mPixels[i] = uint8_t((i * 37) ^ (i >> 5));
	}
	bool Lock(uint8_t** pixels, int32_t* width, int32_t* height, int32_t* pitchPixels) override
	{
		*pixels = mPixels.data();
		*width = mWidth;
		*height = mHeight;
		*pitchPixels = mPitch;
		return true;
	}
	void Unlock() override {}

	std::vector<uint8_t> mPixels;
	int32_t mWidth, mHeight, mPitch;
};

// The built-in font scaled as the converter made it: 'W' stands as tall as the ascent, and
// is 1493 of the face's 2048 units per em.
float ScaleFor(TMvecFont const& font, int pixels)
{
	float const unitsPerEm = font.GetAscent() * 2048.0f / 1493.0f;
	return float(pixels) * 4.0f / unitsPerEm;
}

struct TVariant {
	float outline0, outline1;
	bool italic;
	float degrees;
};

std::string DigestOf(TMvecFont const& font, int index, int pixels)
{
	TDigest d;
	unsigned char const* program = font.GetGlyphData(index);
	float const scale = ScaleFor(font, pixels);
	TVariant const variants[] = {
	    {0.0f, 0.0f, false, 0.0f},
	    {0.04f * float(pixels), 0.02f * float(pixels), true, 0.0f},
	    {0.0f, 0.0f, false, 23.0f},
	};
	for (TVariant const& v : variants) {
		TDigestSink sink(d);
		TQmMiniVecDraw r;
		r.Calibrate();
		r.SetLineSink(&sink);
		r.SetColor(1, TColor(0.9f, 0.6f, 0.3f, 1.0f), 1.0f);
		r.SetColor(254, TColor(0.2f, 0.4f, 1.0f, 1.0f), 0.75f);
		r.SetColor(255, TColor(0.0f, 0.0f, 0.0f, 1.0f), 1.0f);
		r.mScaleX = r.mScaleY = scale;
		r.mOutlineWidth[0] = v.outline0;
		r.mOutlineWidth[1] = v.outline1;
		r.mItalic = v.italic;
		double const radians = double(v.degrees) * 3.14159265358979323846 / 180.0;
		r.mCos = float(std::cos(radians));
		r.mSin = float(std::sin(radians));
		// Each quarter phase of the start position, the second pass from the cache.
		for (int pass = 0; pass < 2; ++pass) {
			for (int phase = 0; phase < 4; ++phase) {
				r.Start(200.0f + 0.25f * float(phase), 100.0f + 0.25f * float(3 - phase), nullptr);
				r.Draw(program, phase, 2 * phase, font.GetDataEnd());
				r.Stop();
			}
		}
		d.AddInt(r.GetConversionCount());
		d.AddInt(sink.mVertices);
	}

	// Into pixel targets: one that holds the glyph, one that cuts it above and below.
	struct TTargetCase {
		int32_t width, height, pitch;
		float x, y;
	};
	TTargetCase const targets[] = {{100, 100, 104, 30.5f, 70.25f}, {100, pixels / 2, 100, 30.75f, float(pixels) / 4.0f}};
	for (TTargetCase const& t : targets) {
		auto target = std::make_shared<TPatternTarget>(t.width, t.height, t.pitch);
		TQmMiniVecDraw r;
		r.Calibrate();
		r.SetColor(1, TColor(0.9f, 0.6f, 0.3f, 1.0f), 0.8f);
		r.mScaleX = r.mScaleY = scale;
		r.Start(t.x, t.y, target);
		r.Draw(program, 1, 3, font.GetDataEnd());
		r.Stop();
		d.Add(target->mPixels.data(), target->mPixels.size());
	}
	return d.Hex();
}

std::map<std::string, std::string> Golden()
{
	std::map<std::string, std::string> golden;
	std::ifstream in(kGolden);
	std::string label, digest;
	while (in >> label >> digest)
		golden[label] = digest;
	return golden;
}

TEST(MiniVecDrawGolden, BuiltInGlyphsGiveTheRecordedSpansAndPixels)
{
	TFontData fonts;
	TMvecFont* font = fonts.GetMvec(TFontData::kDefaultName);
	ASSERT_GT(font->GetGlyphCount(), 90);
	std::vector<std::pair<std::string, std::string>> results;
	for (int pixels : {12, 16, 32}) {
		for (int i = 0; i < font->GetGlyphCount(); ++i) {
			char label[32];
			std::snprintf(label, sizeof label, "%d/%d", pixels, i);
			results.emplace_back(label, DigestOf(*font, i, pixels));
		}
	}
	if (std::getenv("QM_UPDATE_GOLDEN")) {
		std::filesystem::create_directories(kGolden.parent_path());
		std::ofstream out(kGolden, std::ios::binary);
		for (auto const& [label, digest] : results)
			out << label << ' ' << digest << '\n';
		GTEST_SKIP() << "wrote " << kGolden;
	}
	auto golden = Golden();
	ASSERT_EQ(golden.size(), results.size()) << kGolden;
	for (auto const& [label, digest] : results)
		EXPECT_EQ(digest, golden[label]) << label;
}

} // namespace
