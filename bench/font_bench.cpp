// The glyph rasteriser against FreeType's own anti-aliasing renderer: the printable ASCII
// glyphs (94) of DejaVu Sans at 12, 16 and 32 pixels per em.
//
// Ours draws the built-in default font, which the font converter made from the same face, so
// both rasterise the same outlines. Spans go nowhere (no line sink): the measure is the scan
// conversion to spans, against FreeType's scan conversion to a coverage bitmap.
//
//   BM_MiniVecConvert   every glyph scan-converted (a new rasteriser per pass of 94 glyphs,
//                       so nothing comes from the glyph cache)
//   BM_MiniVecReplay    every glyph replayed from the glyph cache
//   BM_FreeTypeRender   FT_Outline_Get_Bitmap of outlines loaded beforehand (unhinted)
//   BM_FreeTypeLoadRender  FT_Load_Glyph with FT_LOAD_RENDER (unhinted), the usual call

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstring>
#include <memory>
#include <vector>

#include "text/fontdata.h"
#include "text/minivecdraw.h"
#include "text/mvec.h"

namespace {

constexpr char const kFace[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct TOurFont {
	TFontData fonts;
	TMvecFont* font = nullptr;
	std::vector<unsigned char const*> programs;
	// Font units per em: the converter scaled the face so that 'W' is 137.234375 units tall.
	float unitsPerEm = 0.0f;
};

TOurFont& Ours()
{
	static TOurFont* ours = [] {
		auto* o_ = new TOurFont();
		TOurFont& o = *o_;
		o.font = o.fonts.GetMvec("__DEFAULT");
		for (unsigned long c = 0x21; c <= 0x7E; ++c)
			o.programs.push_back(o.font->GetGlyphData(o.font->GetGlyphIndex(c)));
		FT_Library library;
		FT_Face face;
		FT_Init_FreeType(&library);
		FT_New_Face(library, kFace, 0, &face);
		FT_Load_Char(face, 'W', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
		FT_BBox box;
		FT_Outline_Get_CBox(&face->glyph->outline, &box);
		o.unitsPerEm = float(face->units_per_EM) * o.font->GetAscent() / float(box.yMax);
		FT_Done_Face(face);
		FT_Done_FreeType(library);
		return o_;
	}();
	return *ours;
}

void SetScale(TQmMiniVecDraw& r, int pixels)
{
	r.mScaleX = r.mScaleY = float(pixels) * 4.0f / Ours().unitsPerEm;
}

void DrawAll(TQmMiniVecDraw& r)
{
	TOurFont& o = Ours();
	r.Start(0.0f, 0.0f, nullptr);
	for (unsigned char const* program : o.programs)
		r.Draw(program, 0, 0, o.font->GetDataEnd());
	r.Stop();
}

void BM_MiniVecConvert(benchmark::State& state)
{
	int const pixels = int(state.range(0));
	for (auto _ : state) {
		auto r = std::make_unique<TQmMiniVecDraw>();
		r->Calibrate();
		SetScale(*r, pixels);
		DrawAll(*r);
		benchmark::DoNotOptimize(r->GetConversionCount());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Ours().programs.size()));
}

void BM_MiniVecReplay(benchmark::State& state)
{
	TQmMiniVecDraw r;
	r.Calibrate();
	SetScale(r, int(state.range(0)));
	DrawAll(r);
	for (auto _ : state)
		DrawAll(r);
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Ours().programs.size()));
}

// The cost of a new rasteriser, part of every BM_MiniVecConvert pass.
void BM_MiniVecConstruct(benchmark::State& state)
{
	for (auto _ : state) {
		auto r = std::make_unique<TQmMiniVecDraw>();
		benchmark::DoNotOptimize(r.get());
	}
}

struct TFreeType {
	FT_Library library = nullptr;
	FT_Face face = nullptr;
	std::vector<FT_UInt> indices;

	TFreeType()
	{
		FT_Init_FreeType(&library);
		FT_New_Face(library, kFace, 0, &face);
		for (unsigned long c = 0x21; c <= 0x7E; ++c)
			indices.push_back(FT_Get_Char_Index(face, c));
	}
	~TFreeType()
	{
		FT_Done_Face(face);
		FT_Done_FreeType(library);
	}
};

void BM_FreeTypeRender(benchmark::State& state)
{
	TFreeType ft;
	FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(state.range(0)));
	// Outlines and their bitmaps made beforehand; only the rendering is timed.
	std::vector<FT_Outline> outlines(ft.indices.size());
	std::vector<FT_Bitmap> bitmaps(ft.indices.size());
	std::vector<std::vector<unsigned char>> buffers(ft.indices.size());
	for (size_t i = 0; i < ft.indices.size(); ++i) {
		FT_Load_Glyph(ft.face, ft.indices[i], FT_LOAD_NO_HINTING);
		FT_Outline const& source = ft.face->glyph->outline;
		FT_Outline_New(ft.library, FT_UInt(source.n_points), source.n_contours, &outlines[i]);
		FT_Outline_Copy(&source, &outlines[i]);
		FT_BBox box;
		FT_Outline_Get_CBox(&outlines[i], &box);
		box.xMin &= ~63;
		box.yMin &= ~63;
		FT_Outline_Translate(&outlines[i], -box.xMin, -box.yMin);
		int const width = int((box.xMax - box.xMin + 63) >> 6) + 1;
		int const height = int((box.yMax - box.yMin + 63) >> 6) + 1;
		buffers[i].assign(size_t(width * height), 0);
		FT_Bitmap& b = bitmaps[i];
		std::memset(&b, 0, sizeof b);
		b.width = unsigned(width);
		b.rows = unsigned(height);
		b.pitch = width;
		b.pixel_mode = FT_PIXEL_MODE_GRAY;
		b.num_grays = 256;
		b.buffer = buffers[i].data();
	}
	for (auto _ : state) {
		for (size_t i = 0; i < outlines.size(); ++i) {
			std::memset(buffers[i].data(), 0, buffers[i].size());
			FT_Outline_Get_Bitmap(ft.library, &outlines[i], &bitmaps[i]);
		}
		benchmark::DoNotOptimize(buffers.front().data());
	}
	for (FT_Outline& o : outlines)
		FT_Outline_Done(ft.library, &o);
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ft.indices.size()));
}

void BM_FreeTypeLoadRender(benchmark::State& state)
{
	TFreeType ft;
	FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(state.range(0)));
	for (auto _ : state) {
		for (FT_UInt index : ft.indices)
			FT_Load_Glyph(ft.face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING);
		benchmark::DoNotOptimize(ft.face->glyph->bitmap.buffer);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ft.indices.size()));
}

} // namespace

BENCHMARK(BM_MiniVecConvert)->Arg(12)->Arg(16)->Arg(32);
BENCHMARK(BM_MiniVecReplay)->Arg(12)->Arg(16)->Arg(32);
BENCHMARK(BM_MiniVecConstruct);
BENCHMARK(BM_FreeTypeRender)->Arg(12)->Arg(16)->Arg(32);
BENCHMARK(BM_FreeTypeLoadRender)->Arg(12)->Arg(16)->Arg(32);

BENCHMARK_MAIN();
