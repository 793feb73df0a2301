// mvecfont: converts an outline font that FreeType reads (TrueType or CFF) into the
// framework's "MVC4" vector font format (layout documented in qmlib/src/text/mvec.h), and
// optionally into a C++ source file that holds the same bytes as an array.
//
//   mvecfont --font FILE --out OUT.mvec [--cpp OUT.cpp --symbol NAME]
//            --ranges A-B,C,D-E... [--ascent UNITS] [--descent UNITS] [--keep-missing]
//
// Scale: the face is scaled so that the top of 'W' lies --ascent font units above the
// baseline (default 137.234375). With --descent, the parts below the baseline get a scale
// of their own so that the lowest ink of the ASCII glyphs other than '_' lies exactly that
// far below it; without it both halves share the ascent's scale.
//
// Code points the face has no glyph for are left out, unless --keep-missing asks for an
// empty glyph (no ink, no advance) in their place, so that a font's coverage is exact.
//
// After writing, the file is read back with the framework's reader; the ascent and descent
// it reports are printed and, when targets were given, must match them exactly.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include "base/byteorder.h"
#include "text/mvec.h"

namespace {

struct TRange {
	uint32_t first;
	uint32_t last;
};

struct TOptions {
	std::string font;
	std::string out;
	std::string cpp;
	std::string symbol = "kDefaultFont";
	std::vector<TRange> ranges;
	double ascent = 137.234375;
	double descent = -1.0; // < 0: same scale as above the baseline
	bool keepMissing = false;
};

// One outline command in the face's own units (y up).
struct TCommand {
	enum Kind { kMove, kLine, kConic } kind;
	double cx, cy; // control point of a conic
	double x, y;
};

struct TSourceGlyph {
	uint32_t code = 0;
	bool present = false;
	double advance = 0.0;
	std::vector<TCommand> commands;
};

bool ParseRanges(char const* text, std::vector<TRange>& ranges)
{
	std::string all(text);
	size_t pos = 0;
	while (pos <= all.size()) {
		size_t comma = all.find(',', pos);
		if (comma == std::string::npos)
			comma = all.size();
		std::string item = all.substr(pos, comma - pos);
		pos = comma + 1;
		if (item.empty())
			continue;
		char* end = nullptr;
		unsigned long first = std::strtoul(item.c_str(), &end, 0);
		unsigned long last = first;
		if (*end == '-')
			last = std::strtoul(end + 1, &end, 0);
		if (*end != '\0' || last < first || last > 0x10FFFF)
			return false;
		ranges.push_back({uint32_t(first), uint32_t(last)});
	}
	return !ranges.empty();
}

bool ParseOptions(int argc, char** argv, TOptions& options)
{
	for (int i = 1; i < argc; ++i) {
		std::string const arg = argv[i];
		auto value = [&]() -> char const* { return i + 1 < argc ? argv[++i] : nullptr; };
		char const* v = nullptr;
		if (arg == "--keep-missing") {
			options.keepMissing = true;
			continue;
		}
		if (!(v = value())) {
			std::fprintf(stderr, "mvecfont: %s needs a value\n", arg.c_str());
			return false;
		}
		if (arg == "--font")
			options.font = v;
		else if (arg == "--out")
			options.out = v;
		else if (arg == "--cpp")
			options.cpp = v;
		else if (arg == "--symbol")
			options.symbol = v;
		else if (arg == "--ascent")
			options.ascent = std::atof(v);
		else if (arg == "--descent")
			options.descent = std::atof(v);
		else if (arg == "--ranges") {
			if (!ParseRanges(v, options.ranges)) {
				std::fprintf(stderr, "mvecfont: bad ranges \"%s\"\n", v);
				return false;
			}
		} else {
			std::fprintf(stderr, "mvecfont: unknown option %s\n", arg.c_str());
			return false;
		}
	}
	if (options.font.empty() || options.out.empty() || options.ranges.empty()) {
		std::fprintf(stderr, "usage: mvecfont --font FILE --out OUT.mvec --ranges A-B,C,... "
		                     "[--cpp OUT.cpp --symbol NAME] [--ascent U] [--descent U] "
		                     "[--keep-missing]\n");
		return false;
	}
	return true;
}

// --- Reading the face ---

struct TDecomposer {
	std::vector<TCommand>* out;
	double lastX = 0.0;
	double lastY = 0.0;
};

int MoveTo(FT_Vector const* to, void* user)
{
	auto* d = static_cast<TDecomposer*>(user);
	d->out->push_back({TCommand::kMove, 0, 0, double(to->x), double(to->y)});
	d->lastX = double(to->x);
	d->lastY = double(to->y);
	return 0;
}

int LineTo(FT_Vector const* to, void* user)
{
	auto* d = static_cast<TDecomposer*>(user);
	d->out->push_back({TCommand::kLine, 0, 0, double(to->x), double(to->y)});
	d->lastX = double(to->x);
	d->lastY = double(to->y);
	return 0;
}

int ConicTo(FT_Vector const* control, FT_Vector const* to, void* user)
{
	auto* d = static_cast<TDecomposer*>(user);
	d->out->push_back({TCommand::kConic, double(control->x), double(control->y), double(to->x),
	                   double(to->y)});
	d->lastX = double(to->x);
	d->lastY = double(to->y);
	return 0;
}

// A cubic (CFF faces) becomes two quadratics split at its middle: close enough for text.
int CubicTo(FT_Vector const* c1, FT_Vector const* c2, FT_Vector const* to, void* user)
{
	auto* d = static_cast<TDecomposer*>(user);
	double const x0 = d->lastX, y0 = d->lastY;
	double const x3 = double(to->x), y3 = double(to->y);
	double const mx = (x0 + 3 * double(c1->x) + 3 * double(c2->x) + x3) / 8;
	double const my = (y0 + 3 * double(c1->y) + 3 * double(c2->y) + y3) / 8;
	double const q1x = (x0 + 3 * double(c1->x)) / 4, q1y = (y0 + 3 * double(c1->y)) / 4;
	double const q2x = (3 * double(c2->x) + x3) / 4, q2y = (3 * double(c2->y) + y3) / 4;
	d->out->push_back({TCommand::kConic, q1x, q1y, mx, my});
	d->out->push_back({TCommand::kConic, q2x, q2y, x3, y3});
	d->lastX = x3;
	d->lastY = y3;
	return 0;
}

bool LoadGlyph(FT_Face face, uint32_t code, TSourceGlyph& glyph)
{
	glyph.code = code;
	FT_UInt const index = FT_Get_Char_Index(face, code);
	if (index == 0)
		return true;
	if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
		std::fprintf(stderr, "mvecfont: cannot load the glyph of U+%04X\n", code);
		return false;
	}
	if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
		std::fprintf(stderr, "mvecfont: the glyph of U+%04X is not an outline\n", code);
		return false;
	}
	glyph.present = true;
	glyph.advance = double(face->glyph->advance.x);
	FT_Outline_Funcs funcs{};
	funcs.move_to = MoveTo;
	funcs.line_to = LineTo;
	funcs.conic_to = ConicTo;
	funcs.cubic_to = CubicTo;
	TDecomposer decomposer{&glyph.commands};
	return FT_Outline_Decompose(&face->glyph->outline, &funcs, &decomposer) == 0;
}

// --- Writing MVC4 ---

struct TScale {
	double x;     // font units per face unit, horizontally
	double above; // the same for y above the baseline
	double below; // and below it
};

// Set when a value did not fit the format's 16 bits.
bool gOutOfRange = false;

// Fixed-point value with 7 fraction bits.
int32_t Fixed(double units)
{
	double const v = std::round(units * 128.0);
	if (v < -32768.0 || v > 32767.0) {
		gOutOfRange = true;
		return 0;
	}
	return int32_t(v);
}

int32_t FixedX(TScale const& s, double x) { return Fixed(x * s.x); }
// The face's y points up; the format's down.
int32_t FixedY(TScale const& s, double y) { return Fixed(-y * (y >= 0 ? s.above : s.below)); }

struct TInk {
	int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
	bool any = false;

	void Add(double x, double y)
	{
		int32_t const lx = int32_t(std::floor(x)), hx = int32_t(std::ceil(x));
		int32_t const ly = int32_t(std::floor(y)), hy = int32_t(std::ceil(y));
		if (!any) {
			minX = lx, maxX = hx, minY = ly, maxY = hy;
			any = true;
			return;
		}
		minX = std::min(minX, lx), maxX = std::max(maxX, hx);
		minY = std::min(minY, ly), maxY = std::max(maxY, hy);
	}
};

// The extreme of one coordinate of a quadratic (fixed point), where it lies inside the curve.
void AddConicExtremes(TInk& ink, double x0, double y0, double cx, double cy, double x1, double y1)
{
	auto at = [](double a, double b, double c, double t) {
		return (1 - t) * (1 - t) * a + 2 * (1 - t) * t * b + t * t * c;
	};
	for (int axis = 0; axis < 2; ++axis) {
		double const a = axis == 0 ? x0 : y0, b = axis == 0 ? cx : cy, c = axis == 0 ? x1 : y1;
		double const denom = a - 2 * b + c;
		if (denom == 0.0)
			continue;
		double const t = (a - b) / denom;
		if (t <= 0.0 || t >= 1.0)
			continue;
		ink.Add(at(x0, cx, x1, t), at(y0, cy, y1, t));
	}
}

struct TGlyphOut {
	uint32_t code;
	TInk ink;
	int32_t advance;
	std::vector<unsigned char> program;
};

TGlyphOut Convert(TSourceGlyph const& glyph, TScale const& s)
{
	TGlyphOut out{glyph.code, {}, Fixed(glyph.advance * s.x), {}};
	bool first = true;
	int32_t penX = 0, penY = 0;
	for (TCommand const& c : glyph.commands) {
		int32_t const x = FixedX(s, c.x), y = FixedY(s, c.y);
		switch (c.kind) {
		case TCommand::kMove:
			out.program.push_back(4);
			AppendLE16(out.program, uint16_t(x));
			AppendLE16(out.program, uint16_t(y));
			if (first) {
				// Fill with colour 1, the text colour.
				out.program.push_back(2);
				out.program.push_back(1);
				first = false;
			}
			break;
		case TCommand::kLine:
			out.program.push_back(5);
			AppendLE16(out.program, uint16_t(x));
			AppendLE16(out.program, uint16_t(y));
			break;
		case TCommand::kConic: {
			int32_t const cx = FixedX(s, c.cx), cy = FixedY(s, c.cy);
			out.program.push_back(6);
			AppendLE16(out.program, uint16_t(cx));
			AppendLE16(out.program, uint16_t(cy));
			AppendLE16(out.program, uint16_t(x));
			AppendLE16(out.program, uint16_t(y));
			AddConicExtremes(out.ink, penX, penY, cx, cy, x, y);
			break;
		}
		}
		out.ink.Add(x, y);
		penX = x;
		penY = y;
	}
	if (out.program.empty())
		out.ink = TInk{};
	out.program.push_back(8);
	return out;
}

std::vector<unsigned char> Write(std::vector<TGlyphOut> const& glyphs)
{
	std::vector<unsigned char> file = {'M', 'V', 'C', '4'};
	AppendLE16(file, uint16_t(glyphs.size()));
	// Free header bytes: a revision number and a tag of this writer.
	AppendLE16(file, 1);
	for (char c : std::string("QMVF"))
		file.push_back(uint8_t(c));

	uint32_t offset = uint32_t(12 + 18 * glyphs.size());
	// Programs with the same bytes (the empty ones above all) are stored once.
	std::map<std::vector<unsigned char>, uint32_t> stored;
	std::vector<unsigned char> programs;
	for (TGlyphOut const& g : glyphs) {
		auto [it, added] = stored.emplace(g.program, offset + uint32_t(programs.size()));
		if (added)
			programs.insert(programs.end(), g.program.begin(), g.program.end());
		AppendLE32(file, g.code);
		AppendLE16(file, uint16_t(g.ink.minX));
		AppendLE16(file, uint16_t(g.ink.maxX));
		AppendLE16(file, uint16_t(g.ink.minY));
		AppendLE16(file, uint16_t(g.ink.maxY));
		AppendLE16(file, uint16_t(g.advance));
		AppendLE32(file, it->second);
	}
	file.insert(file.end(), programs.begin(), programs.end());
	return file;
}

bool WriteCpp(std::string const& path, std::string const& symbol, std::string const& source,
              std::vector<unsigned char> const& bytes)
{
	std::ofstream out(path, std::ios::binary);
	out << "// Generated by tools/mvecfont from " << source << "; do not edit.\n"
	    << "// To make it again, see tools/mvecfont/README.md.\n\n"
	    << "#include \"text/defaultfont.h\"\n\n"
	    << "alignas(4) unsigned char const " << symbol << "[] = {\n";
	std::string line;
	for (unsigned char b : bytes) {
		std::string const item = std::to_string(unsigned(b)) + ",";
		if (line.size() + item.size() > 99) {
			out << line << "\n";
			line.clear();
		}
		line += item;
	}
	out << line << "\n};\n\nuint32_t const " << symbol << "Size = sizeof " << symbol << ";\n";
	return bool(out);
}

std::string BaseName(std::string const& path)
{
	size_t const slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv)
{
	TOptions options;
	if (!ParseOptions(argc, argv, options))
		return 2;

	FT_Library library = nullptr;
	FT_Face face = nullptr;
	if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, options.font.c_str(), 0, &face) != 0) {
		std::fprintf(stderr, "mvecfont: cannot open %s\n", options.font.c_str());
		return 1;
	}

	std::vector<TSourceGlyph> source;
	for (TRange const& r : options.ranges) {
		for (uint32_t code = r.first; code <= r.last; ++code) {
			TSourceGlyph glyph;
			if (!LoadGlyph(face, code, glyph))
				return 1;
			if (glyph.present || options.keepMissing)
				source.push_back(std::move(glyph));
		}
	}
	std::sort(source.begin(), source.end(),
	          [](TSourceGlyph const& a, TSourceGlyph const& b) { return a.code < b.code; });
	source.erase(std::unique(source.begin(), source.end(),
	                         [](TSourceGlyph const& a, TSourceGlyph const& b) { return a.code == b.code; }),
	             source.end());

	// The scale: from the top of 'W' and, when asked, the lowest ASCII ink.
	TSourceGlyph w;
	if (!LoadGlyph(face, 'W', w) || !w.present) {
		std::fprintf(stderr, "mvecfont: the face has no 'W'\n");
		return 1;
	}
	FT_Load_Glyph(face, FT_Get_Char_Index(face, 'W'), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
	FT_BBox box;
	FT_Outline_Get_BBox(&face->glyph->outline, &box);
	TScale scale;
	scale.x = scale.above = options.ascent / double(box.yMax);
	scale.below = scale.above;
	if (options.descent >= 0.0) {
		FT_Pos lowest = 0;
		for (TSourceGlyph const& g : source) {
			if (!g.present || g.code >= 128 || g.code == '_')
				continue;
			FT_Load_Glyph(face, FT_Get_Char_Index(face, g.code), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
			FT_Outline_Get_BBox(&face->glyph->outline, &box);
			lowest = std::min(lowest, box.yMin);
		}
		if (lowest < 0)
			scale.below = options.descent / double(-lowest);
	}

	std::vector<TGlyphOut> glyphs;
	for (TSourceGlyph const& g : source) {
		gOutOfRange = false;
		TGlyphOut out = Convert(g, scale);
		if (gOutOfRange) {
			// Too large for 16-bit coordinates at this scale: left out, or kept empty.
			std::fprintf(stderr, "mvecfont: U+%04X is too large for the format; %s\n", g.code,
			             options.keepMissing ? "kept empty" : "left out");
			if (!options.keepMissing)
				continue;
			out = Convert(TSourceGlyph{g.code, false, 0.0, {}}, scale);
		}
		glyphs.push_back(std::move(out));
	}
	std::vector<unsigned char> const bytes = Write(glyphs);

	std::ofstream out(options.out, std::ios::binary);
	out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
	if (!out) {
		std::fprintf(stderr, "mvecfont: cannot write %s\n", options.out.c_str());
		return 1;
	}
	if (!options.cpp.empty() && !WriteCpp(options.cpp, options.symbol, BaseName(options.font), bytes)) {
		std::fprintf(stderr, "mvecfont: cannot write %s\n", options.cpp.c_str());
		return 1;
	}

	// Read the result back the way the program will.
	unsigned char* copy = new unsigned char[bytes.size()];
	std::memcpy(copy, bytes.data(), bytes.size());
	TMvecFont const font(copy, uint32_t(bytes.size()));
	std::printf("%s: %d glyphs, %zu bytes, ascent %.6f, descent %.6f\n", options.out.c_str(),
	            font.GetGlyphCount(), bytes.size(), double(font.GetAscent()), double(font.GetDescent()));
	bool ok = font.GetGlyphCount() == int(glyphs.size()) &&
	          double(font.GetAscent()) == options.ascent &&
	          (options.descent < 0.0 || double(font.GetDescent()) == options.descent);
	if (!ok)
		std::fprintf(stderr, "mvecfont: the font read back does not have the asked metrics\n");

	FT_Done_Face(face);
	FT_Done_FreeType(library);
	return ok ? 0 : 1;
}
