// mkatlas: draws simple pictures from a text description and writes them as the game's
// image maps or chunked pictures.
//
//   mkatlas atlas <description>... <graphics folder>
//       packs every cell of every "atlas" block into that atlas's picture, writes
//       <atlas name>.png for each and "imagemaps.xml" listing them all. Several descriptions
//       are read as one, in the order given (a later one may "use" an earlier one's cells).
//   mkatlas chunked <description> <graphics folder>
//       cuts every "picture" block into square chunks of at most its chunk side, writes
//       <name>_<n>.png (one chunk each) and the description <name>.xml.
//
// The description, one statement a line, blanks between words, "#" starts a comment:
//
//   atlas NAME WIDTH HEIGHT [alwaysneeded] [mip=N]
//       starts an image map; the cells that follow are packed into it.
//   cell NAME WIDTH HEIGHT
//       starts a transparent picture of that size; drawing statements follow.
//   style NAME
//       starts a named group of drawing statements that is not a picture of its own; cells
//       and pictures draw it with "use".
//   picture NAME WIDTH HEIGHT CHUNK
//       (chunked mode) starts a large picture cut into chunks of CHUNK x CHUNK. A NAME of the
//       form FOLDER/NAME is written into that subfolder of the graphics folder (made when
//       missing), its chunks beside its description.
//
// Drawing statements (integer or decimal pixel numbers; colours #rrggbb or #rrggbbaa; each
// shape is blended over what is already there, edges smoothed by 4 x 4 sub-samples):
//   use NAME [DX DY]               draws the statements of an earlier cell or style, its
//                                  shapes moved by (DX, DY)
//   fill C                         the whole picture
//   rect X Y W H C                 a rectangle
//   round X Y W H R C              a rectangle with corners of radius R
//   frame X Y W H R T C            the outline of such a rectangle, T thick, inside it
//   gradient X Y W H R C1 C2 v|h   a rounded rectangle shaded from C1 to C2 downwards (v) or
//                                  rightwards (h)
//   circle CX CY R C               a disc
//   ring CX CY R T C               a circle's outline, T thick, inside radius R
//   line X1 Y1 X2 Y2 T C           a line T thick with round ends
//   arrow X Y W H up|down|left|right C   a triangle filling the box, pointing that way
//   poly C X1 Y1 X2 Y2 X3 Y3 ...   a filled polygon
//   grain C N SEED                 N wavy streaks of colour C across the opaque pixels
//                                  (wood grain), the same for the same seed
//   outline T C                    a border T pixels wide of colour C around the opaque
//                                  pixels, drawn behind them
//   trim                           (cells) stores only the non-transparent part; the cell
//                                  keeps its frame through crop offsets
//   flipx | flipy                  mirrors the picture drawn so far
//
// Cells are packed in shelves, tallest first, each surrounded by one pixel of its own edge
// colours so that filtering at the cell's border never reads a neighbour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pngwrite.h"

namespace {

struct Rgba {
	float r = 0, g = 0, b = 0, a = 0; // straight (not premultiplied), 0..1
};

struct Image {
	int w = 0;
	int h = 0;
	std::vector<Rgba> px;
	Image() = default;
	Image(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height)) {}
	Rgba& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
	Rgba const& at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Source-over blend of c with coverage k.
void Blend(Rgba& d, Rgba c, float k)
{
	float sa = c.a * k;
	if (sa <= 0.0f)
		return;
	float oa = sa + d.a * (1.0f - sa);
	if (oa <= 0.0f) {
		d = Rgba();
		return;
	}
	d.r = (c.r * sa + d.r * d.a * (1.0f - sa)) / oa;
	d.g = (c.g * sa + d.g * d.a * (1.0f - sa)) / oa;
	d.b = (c.b * sa + d.b * d.a * (1.0f - sa)) / oa;
	d.a = oa;
}

struct Statement {
	int line = 0;
	int file = 0; // index in gSources
	std::vector<std::string> words;
};

struct Cell {
	std::string name;
	int w = 0;
	int h = 0;
	std::vector<Statement> body;
	// Results.
	Image image;
	int cropX = 0;
	int cropY = 0;
	bool trimmed = false;
	int x = 0; // place in the atlas (inside the padding)
	int y = 0;
};

struct Atlas {
	std::string name;
	int w = 0;
	int h = 0;
	bool alwaysNeeded = false;
	int mip = 0;
	std::vector<Cell> cells;
};

struct Picture {
	std::string name;
	int w = 0;
	int h = 0;
	int chunk = 256;
	std::vector<Statement> body;
};

// The description files, in the order given.
std::vector<std::string> gSources;

bool Fail(Statement const& s, std::string const& what)
{
	std::string file = size_t(s.file) < gSources.size() ? gSources[size_t(s.file)] : "";
	std::fprintf(stderr, "mkatlas: %s:%d: %s\n", file.c_str(), s.line, what.c_str());
	return false;
}

bool Number(std::string const& s, double& out)
{
	char* end = nullptr;
	out = std::strtod(s.c_str(), &end);
	return !s.empty() && end && *end == 0 && std::isfinite(out);
}

bool Integer(std::string const& s, int& out)
{
	double d = 0;
	if (!Number(s, d) || d != std::floor(d) || std::fabs(d) > 100000)
		return false;
	out = int(d);
	return true;
}

bool Colour(std::string const& s, Rgba& out)
{
	if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
		return false;
	unsigned v[4] = {0, 0, 0, 255};
	for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
		std::string part = s.substr(1 + i * 2, 2);
		char* end = nullptr;
		v[i] = unsigned(std::strtoul(part.c_str(), &end, 16));
		if (!end || *end != 0)
			return false;
	}
	out = Rgba{v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
	return true;
}

// ---- shapes ----

// Blends colour c (or colourAt(x, y)) over every pixel of the box, weighted by the share of
// its 4 x 4 sub-samples for which inside(x, y) holds.
template <class Inside, class ColourAt>
void Cover(Image& img, double x0, double y0, double x1, double y1, Inside inside, ColourAt colourAt)
{
	int ix0 = std::max(0, int(std::floor(x0)));
	int iy0 = std::max(0, int(std::floor(y0)));
	int ix1 = std::min(img.w, int(std::ceil(x1)));
	int iy1 = std::min(img.h, int(std::ceil(y1)));
	for (int y = iy0; y < iy1; ++y)
		for (int x = ix0; x < ix1; ++x) {
			int n = 0;
			for (int sy = 0; sy < 4; ++sy)
				for (int sx = 0; sx < 4; ++sx)
					if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0))
						++n;
			if (n > 0)
				Blend(img.at(x, y), colourAt(x + 0.5, y + 0.5), float(n) / 16.0f);
		}
}

bool InRound(double px, double py, double x, double y, double w, double h, double r)
{
	if (px < x || py < y || px >= x + w || py >= y + h)
		return false;
	r = std::min(r, std::min(w, h) / 2.0);
	double cx = std::clamp(px, x + r, x + w - r);
	double cy = std::clamp(py, y + r, y + h - r);
	double dx = px - cx, dy = py - cy;
	return dx * dx + dy * dy <= r * r;
}

double SegmentDistance(double px, double py, double x1, double y1, double x2, double y2)
{
	double dx = x2 - x1, dy = y2 - y1;
	double len = dx * dx + dy * dy;
	double t = len > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / len, 0.0, 1.0) : 0.0;
	double qx = x1 + t * dx - px, qy = y1 + t * dy - py;
	return std::sqrt(qx * qx + qy * qy);
}

bool InPolygon(double px, double py, std::vector<double> const& p)
{
	bool in = false;
	size_t n = p.size() / 2;
	for (size_t i = 0, j = n - 1; i < n; j = i++) {
		double xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
		if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
			in = !in;
	}
	return in;
}

// ---- statements ----

class Painter {
public:
	explicit Painter(std::map<std::string, std::vector<Statement>> const& known) : known(known) {}

	bool Run(std::vector<Statement> const& body, Image& img, Cell* cell, int depth = 0)
	{
		if (depth > 8)
			return Fail(body.empty() ? Statement() : body[0], "\"use\" nested too deeply");
		for (Statement const& s : body)
			if (!Do(s, img, cell, depth))
				return false;
		return true;
	}

private:
	bool Do(Statement const& s, Image& img, Cell* cell, int depth)
	{
		std::vector<std::string> const& w = s.words;
		std::string const& op = w[0];
		auto args = [&](size_t n) {
			if (w.size() != n + 1) {
				Fail(s, "\"" + op + "\" takes " + std::to_string(n) + " values");
				return false;
			}
			return true;
		};
		auto num = [&](size_t i, double& out) {
			if (!Number(w[i], out))
				return Fail(s, "not a number: " + w[i]);
			return true;
		};
		auto col = [&](size_t i, Rgba& out) {
			if (!Colour(w[i], out))
				return Fail(s, "not a colour: " + w[i]);
			return true;
		};
		auto nums = [&](size_t from, size_t count, double* out) {
			for (size_t i = 0; i < count; ++i)
				if (!num(from + i, out[i]))
					return false;
			return true;
		};
		auto flat = [](Rgba c) { return [c](double, double) { return c; }; };

		if (op == "use") {
			if (w.size() != 2 && w.size() != 4)
				return Fail(s, "use NAME [DX DY]");
			double shift[2] = {0, 0};
			if (w.size() == 4 && !nums(2, 2, shift))
				return false;
			auto it = known.find(w[1]);
			if (it == known.end())
				return Fail(s, "no earlier cell or style " + w[1]);
			dx += shift[0];
			dy += shift[1];
			bool ok = Run(it->second, img, cell, depth + 1);
			dx -= shift[0];
			dy -= shift[1];
			return ok;
		}
		if (op == "fill") {
			Rgba c;
			if (!args(1) || !col(1, c))
				return false;
			for (Rgba& p : img.px)
				Blend(p, c, 1.0f);
			return true;
		}
		if (op == "rect" || op == "round") {
			size_t n = op == "rect" ? 4 : 5;
			double v[5] = {0, 0, 0, 0, 0};
			Rgba c;
			if (!args(n + 1) || !nums(1, n, v) || !col(n + 1, c))
				return false;
			v[0] += dx;
			v[1] += dy;
			Cover(img, v[0], v[1], v[0] + v[2], v[1] + v[3],
			      [&](double x, double y) { return InRound(x, y, v[0], v[1], v[2], v[3], v[4]); },
			      flat(c));
			return true;
		}
		if (op == "frame") {
			double v[6];
			Rgba c;
			if (!args(7) || !nums(1, 6, v) || !col(7, c))
				return false;
			v[0] += dx;
			v[1] += dy;
			double t = v[5];
			Cover(img, v[0], v[1], v[0] + v[2], v[1] + v[3],
			      [&](double x, double y) {
				      return InRound(x, y, v[0], v[1], v[2], v[3], v[4]) &&
				             !InRound(x, y, v[0] + t, v[1] + t, v[2] - 2 * t, v[3] - 2 * t,
				                      std::max(0.0, v[4] - t));
			      },
			      flat(c));
			return true;
		}
		if (op == "gradient") {
			double v[5];
			Rgba c1, c2;
			if (!args(8) || !nums(1, 5, v) || !col(6, c1) || !col(7, c2))
				return false;
			if (w[8] != "v" && w[8] != "h")
				return Fail(s, "gradient direction is v or h");
			v[0] += dx;
			v[1] += dy;
			bool vertical = w[8] == "v";
			Cover(img, v[0], v[1], v[0] + v[2], v[1] + v[3],
			      [&](double x, double y) { return InRound(x, y, v[0], v[1], v[2], v[3], v[4]); },
			      [&](double x, double y) {
				      double span = vertical ? v[3] : v[2];
				      double t = span > 1 ? ((vertical ? y - v[1] : x - v[0]) - 0.5) / (span - 1) : 0;
				      t = std::clamp(t, 0.0, 1.0);
				      float f = float(t);
				      return Rgba{c1.r + (c2.r - c1.r) * f, c1.g + (c2.g - c1.g) * f,
				                  c1.b + (c2.b - c1.b) * f, c1.a + (c2.a - c1.a) * f};
			      });
			return true;
		}
		if (op == "circle" || op == "ring") {
			size_t n = op == "circle" ? 3 : 4;
			double v[4] = {0, 0, 0, 0};
			Rgba c;
			if (!args(n + 1) || !nums(1, n, v) || !col(n + 1, c))
				return false;
			v[0] += dx;
			v[1] += dy;
			double r = v[2], inner = op == "ring" ? std::max(0.0, r - v[3]) : -1.0;
			Cover(img, v[0] - r, v[1] - r, v[0] + r, v[1] + r,
			      [&](double x, double y) {
				      double d = std::hypot(x - v[0], y - v[1]);
				      return d <= r && d > inner;
			      },
			      flat(c));
			return true;
		}
		if (op == "line") {
			double v[5];
			Rgba c;
			if (!args(6) || !nums(1, 5, v) || !col(6, c))
				return false;
			v[0] += dx;
			v[1] += dy;
			v[2] += dx;
			v[3] += dy;
			double half = v[4] / 2;
			Cover(img, std::min(v[0], v[2]) - half, std::min(v[1], v[3]) - half,
			      std::max(v[0], v[2]) + half, std::max(v[1], v[3]) + half,
			      [&](double x, double y) {
				      return SegmentDistance(x, y, v[0], v[1], v[2], v[3]) <= half;
			      },
			      flat(c));
			return true;
		}
		if (op == "arrow") {
			double v[4];
			Rgba c;
			if (!args(6) || !nums(1, 4, v) || !col(6, c))
				return false;
			double x = v[0] + dx, y = v[1] + dy, ww = v[2], hh = v[3];
			std::vector<double> p;
			if (w[5] == "up")
				p = {x + ww / 2, y, x + ww, y + hh, x, y + hh};
			else if (w[5] == "down")
				p = {x, y, x + ww, y, x + ww / 2, y + hh};
			else if (w[5] == "left")
				p = {x, y + hh / 2, x + ww, y, x + ww, y + hh};
			else if (w[5] == "right")
				p = {x, y, x + ww, y + hh / 2, x, y + hh};
			else
				return Fail(s, "arrow direction is up, down, left or right");
			Cover(img, x, y, x + ww, y + hh,
			      [&](double px, double py) { return InPolygon(px, py, p); }, flat(c));
			return true;
		}
		if (op == "poly") {
			Rgba c;
			if (w.size() < 8 || (w.size() - 2) % 2 != 0)
				return Fail(s, "\"poly\" takes a colour and at least three points");
			if (!col(1, c))
				return false;
			std::vector<double> p(w.size() - 2);
			if (!nums(2, p.size(), p.data()))
				return false;
			for (size_t i = 0; i < p.size(); i += 2) {
				p[i] += dx;
				p[i + 1] += dy;
			}
			double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
			for (size_t i = 0; i < p.size(); i += 2) {
				x0 = std::min(x0, p[i]);
				x1 = std::max(x1, p[i]);
				y0 = std::min(y0, p[i + 1]);
				y1 = std::max(y1, p[i + 1]);
			}
			Cover(img, x0, y0, x1, y1, [&](double px, double py) { return InPolygon(px, py, p); },
			      flat(c));
			return true;
		}
		if (op == "grain") {
			Rgba c;
			double v[2];
			if (!args(3) || !col(1, c) || !nums(2, 2, v))
				return false;
			// Streaks: each a wavy band along x at a height, amplitude and phase from the seed.
			uint32_t state = uint32_t(v[1]) * 2654435761u + 1u;
			auto next = [&state]() {
				state = state * 1664525u + 1013904223u;
				return double(state >> 8) / double(1u << 24);
			};
			for (int i = 0; i < int(v[0]); ++i) {
				double y = next() * img.h, amp = 0.5 + next() * 2.0, freq = 0.02 + next() * 0.08;
				double phase = next() * 6.283, thick = 0.6 + next() * 0.9;
				for (int x = 0; x < img.w; ++x) {
					double cy = y + amp * std::sin(x * freq + phase);
					for (int py = int(cy - thick - 1); py <= int(cy + thick + 1); ++py) {
						if (py < 0 || py >= img.h || img.at(x, py).a <= 0.0f)
							continue;
						double d = std::fabs(py + 0.5 - cy);
						float k = float(std::clamp(thick - d + 0.5, 0.0, 1.0));
						float keep = img.at(x, py).a;
						Blend(img.at(x, py), c, k);
						img.at(x, py).a = keep;
					}
				}
			}
			return true;
		}
		if (op == "outline") {
			double t;
			Rgba c;
			if (!args(2) || !num(1, t) || !col(2, c))
				return false;
			int r = int(std::ceil(t));
			Image out = img;
			for (int y = 0; y < img.h; ++y)
				for (int x = 0; x < img.w; ++x) {
					float best = 0.0f;
					for (int dy = -r; dy <= r; ++dy)
						for (int dx = -r; dx <= r; ++dx) {
							int sx = x + dx, sy = y + dy;
							if (sx < 0 || sy < 0 || sx >= img.w || sy >= img.h)
								continue;
							if (std::hypot(dx, dy) > t + 0.25)
								continue;
							best = std::max(best, img.at(sx, sy).a);
						}
					if (best <= 0.0f)
						continue;
					Rgba under = c;
					under.a = c.a * best;
					Rgba top = img.at(x, y);
					Blend(under, top, 1.0f);
					out.at(x, y) = under;
				}
			img = out;
			return true;
		}
		if (op == "trim") {
			if (!args(0))
				return false;
			if (!cell)
				return Fail(s, "\"trim\" is for cells");
			if (depth == 0) // a cell drawn with "use" is not trimmed along
				cell->trimmed = true;
			return true;
		}
		if (op == "flipx" || op == "flipy") {
			if (!args(0))
				return false;
			Image out = img;
			for (int y = 0; y < img.h; ++y)
				for (int x = 0; x < img.w; ++x)
					out.at(x, y) = op == "flipx" ? img.at(img.w - 1 - x, y) : img.at(x, img.h - 1 - y);
			img = out;
			return true;
		}
		return Fail(s, "unknown statement \"" + op + "\"");
	}

	std::map<std::string, std::vector<Statement>> const& known;
	// The shift of the shapes of the group being drawn with "use".
	double dx = 0;
	double dy = 0;
};

// ---- reading the description ----

bool ReadStatements(int fileIndex, std::vector<Statement>& out)
{
	std::ifstream in(gSources[size_t(fileIndex)]);
	if (!in) {
		std::fprintf(stderr, "mkatlas: cannot read %s\n", gSources[size_t(fileIndex)].c_str());
		return false;
	}
	std::string text;
	int line = 0;
	while (std::getline(in, text)) {
		++line;
		std::istringstream words(text);
		Statement s;
		s.line = line;
		s.file = fileIndex;
		std::string word;
		Rgba unused;
		while (words >> word) {
			// A comment starts with "#"; a colour does too, but never begins a statement.
			if (word[0] == '#' && (s.words.empty() || !Colour(word, unused)))
				break;
			s.words.push_back(word);
		}
		if (!s.words.empty())
			out.push_back(std::move(s));
	}
	return true;
}

bool ParseSize(Statement const& s, size_t from, int& w, int& h)
{
	if (!Integer(s.words[from], w) || !Integer(s.words[from + 1], h) || w < 1 || h < 1 ||
	    w > 4096 || h > 4096)
		return Fail(s, "bad size");
	return true;
}

// A "style" line starts a group that collects the statements after it; returns the group's
// body to fill, or null (with a message) for a bad line.
std::vector<Statement>* StartStyle(Statement const& s,
                                   std::map<std::string, std::vector<Statement>>& styles)
{
	if (s.words.size() != 2) {
		Fail(s, "style NAME");
		return nullptr;
	}
	if (styles.count(s.words[1])) {
		Fail(s, "style " + s.words[1] + " is named twice");
		return nullptr;
	}
	return &styles[s.words[1]];
}

bool ReadAtlases(std::vector<Statement> const& all, std::vector<Atlas>& atlases,
                 std::map<std::string, std::vector<Statement>>& styles)
{
	Cell* cell = nullptr;
	std::vector<Statement>* style = nullptr;
	for (Statement const& s : all) {
		std::string const& op = s.words[0];
		if (op == "style") {
			style = StartStyle(s, styles);
			if (!style)
				return false;
			cell = nullptr;
		} else if (op == "atlas") {
			if (s.words.size() < 4)
				return Fail(s, "atlas NAME WIDTH HEIGHT [alwaysneeded] [mip=N]");
			Atlas a;
			a.name = s.words[1];
			if (!ParseSize(s, 2, a.w, a.h))
				return false;
			for (size_t i = 4; i < s.words.size(); ++i) {
				if (s.words[i] == "alwaysneeded")
					a.alwaysNeeded = true;
				else if (s.words[i].rfind("mip=", 0) == 0 && Integer(s.words[i].substr(4), a.mip))
					continue;
				else
					return Fail(s, "unknown atlas option " + s.words[i]);
			}
			atlases.push_back(std::move(a));
			cell = nullptr;
			style = nullptr;
		} else if (op == "cell") {
			if (atlases.empty())
				return Fail(s, "a cell before the first atlas");
			if (s.words.size() != 4)
				return Fail(s, "cell NAME WIDTH HEIGHT");
			Cell c;
			c.name = s.words[1];
			if (!ParseSize(s, 2, c.w, c.h))
				return false;
			for (Atlas const& a : atlases)
				for (Cell const& other : a.cells)
					if (other.name == c.name)
						return Fail(s, "cell " + c.name + " is named twice");
			atlases.back().cells.push_back(std::move(c));
			cell = &atlases.back().cells.back();
			style = nullptr;
		} else if (op == "picture") {
			return Fail(s, "pictures are made with \"mkatlas chunked\"");
		} else if (style) {
			style->push_back(s);
		} else {
			if (!cell)
				return Fail(s, "a drawing statement outside a cell");
			cell->body.push_back(s);
		}
	}
	return true;
}

bool ReadPictures(std::vector<Statement> const& all, std::vector<Picture>& pictures,
                  std::map<std::string, std::vector<Statement>>& styles)
{
	std::vector<Statement>* style = nullptr;
	for (Statement const& s : all) {
		if (s.words[0] == "style") {
			style = StartStyle(s, styles);
			if (!style)
				return false;
		} else if (s.words[0] == "picture") {
			style = nullptr;
			if (s.words.size() != 5)
				return Fail(s, "picture NAME WIDTH HEIGHT CHUNK");
			Picture p;
			p.name = s.words[1];
			if (!ParseSize(s, 2, p.w, p.h) || !Integer(s.words[4], p.chunk) || p.chunk < 16 ||
			    p.chunk > 1024)
				return Fail(s, "bad picture size or chunk side");
			pictures.push_back(std::move(p));
		} else if (s.words[0] == "atlas" || s.words[0] == "cell") {
			return Fail(s, "atlases are made with \"mkatlas atlas\"");
		} else if (style) {
			style->push_back(s);
		} else {
			if (pictures.empty())
				return Fail(s, "a drawing statement outside a picture");
			pictures.back().body.push_back(s);
		}
	}
	return true;
}

// ---- output ----

using pngwrite::Byte;

// Fully transparent pixels are written black, so that equal pictures give equal files.
bool WritePng(std::string const& file, Image const& img)
{
	std::vector<uint8_t> rgba(size_t(img.w) * size_t(img.h) * 4);
	for (int y = 0; y < img.h; ++y) {
		for (int x = 0; x < img.w; ++x) {
			Rgba const& p = img.at(x, y);
			uint8_t* out = &rgba[(size_t(y) * size_t(img.w) + size_t(x)) * 4];
			bool clear = Byte(p.a) == 0;
			out[0] = clear ? 0 : Byte(p.r);
			out[1] = clear ? 0 : Byte(p.g);
			out[2] = clear ? 0 : Byte(p.b);
			out[3] = Byte(p.a);
		}
	}
	return pngwrite::Write("mkatlas", file, img.w, img.h, 4, rgba);
}

bool WriteText(std::string const& file, std::string const& text)
{
	std::ofstream out(file, std::ios::binary | std::ios::trunc);
	out << text;
	if (!out) {
		std::fprintf(stderr, "mkatlas: cannot write %s\n", file.c_str());
		return false;
	}
	return true;
}

// Trims a drawn cell to its non-transparent box (at least one pixel stays).
void Trim(Cell& c)
{
	int x0 = c.image.w, y0 = c.image.h, x1 = -1, y1 = -1;
	for (int y = 0; y < c.image.h; ++y)
		for (int x = 0; x < c.image.w; ++x)
			if (Byte(c.image.at(x, y).a) != 0) {
				x0 = std::min(x0, x);
				y0 = std::min(y0, y);
				x1 = std::max(x1, x);
				y1 = std::max(y1, y);
			}
	if (x1 < 0)
		x0 = y0 = x1 = y1 = 0;
	Image out(x1 - x0 + 1, y1 - y0 + 1);
	for (int y = 0; y < out.h; ++y)
		for (int x = 0; x < out.w; ++x)
			out.at(x, y) = c.image.at(x0 + x, y0 + y);
	c.cropX = x0;
	c.cropY = y0;
	c.image = out;
}

// Shelf packing, tallest first; every cell takes its picture plus a one-pixel border.
bool Pack(Atlas& a)
{
	std::vector<Cell*> order;
	for (Cell& c : a.cells)
		order.push_back(&c);
	std::stable_sort(order.begin(), order.end(), [](Cell const* l, Cell const* r) {
		return l->image.h > r->image.h;
	});
	int x = 0, y = 0, shelf = 0;
	for (Cell* c : order) {
		int w = c->image.w + 2, h = c->image.h + 2;
		if (x + w > a.w) {
			x = 0;
			y += shelf;
			shelf = 0;
		}
		if (x + w > a.w || y + h > a.h) {
			std::fprintf(stderr, "mkatlas: atlas %s (%d x %d) is full at cell %s\n", a.name.c_str(),
			             a.w, a.h, c->name.c_str());
			return false;
		}
		c->x = x + 1;
		c->y = y + 1;
		x += w;
		shelf = std::max(shelf, h);
	}
	return true;
}

std::string Attr(char const* name, int v)
{
	return std::string(" ") + name + "=\"" + std::to_string(v) + "\"";
}

int MakeAtlases(std::string const& folder)
{
	std::vector<Statement> all;
	std::vector<Atlas> atlases;
	std::map<std::string, std::vector<Statement>> known;
	for (size_t i = 0; i < gSources.size(); ++i)
		if (!ReadStatements(int(i), all))
			return 1;
	if (!ReadAtlases(all, atlases, known))
		return 1;
	Painter painter(known);
	// No XML declaration and the comment inside the root: the game's XML reader takes the
	// first node it meets, of any kind, for the root.
	std::string xml = "<imagemaps>\n  <!-- Made by tools/mkatlas from data-src/atlas.txt and the "
	                  "body layers of tools/mkbody: edit those and run the target atlas_images "
	                  "again. -->\n";
	for (Atlas& a : atlases) {
		for (Cell& c : a.cells) {
			c.image = Image(c.w, c.h);
			if (!painter.Run(c.body, c.image, &c))
				return 1;
			if (known.count(c.name)) {
				std::fprintf(stderr, "mkatlas: cell %s has the name of a style\n", c.name.c_str());
				return 1;
			}
			known[c.name] = c.body;
			if (c.trimmed)
				Trim(c);
		}
		if (!Pack(a))
			return 1;
		Image atlas(a.w, a.h);
		for (Cell const& c : a.cells)
			for (int y = -1; y <= c.image.h; ++y)
				for (int x = -1; x <= c.image.w; ++x) {
					int sx = std::clamp(x, 0, c.image.w - 1), sy = std::clamp(y, 0, c.image.h - 1);
					atlas.at(c.x + x, c.y + y) = c.image.at(sx, sy);
				}
		if (!WritePng(folder + "/" + a.name + ".png", atlas))
			return 1;
		xml += "  <imagemap name=\"" + a.name + "\"" + Attr("width", a.w) + Attr("height", a.h);
		if (a.alwaysNeeded)
			xml += " alwaysneeded=\"true\"";
		if (a.mip > 0)
			xml += Attr("automipmaplevels", a.mip);
		xml += ">\n";
		for (Cell const& c : a.cells) {
			xml += "    <cell name=\"" + c.name + "\"" + Attr("x1", c.x) + Attr("y1", c.y) +
			       Attr("x2", c.x + c.image.w) + Attr("y2", c.y + c.image.h);
			if (c.trimmed)
				xml += Attr("cropoffsetx", c.cropX) + Attr("cropoffsety", c.cropY) +
				       Attr("origwidth", c.w) + Attr("origheight", c.h);
			xml += "/>\n";
		}
		xml += "  </imagemap>\n";
	}
	xml += "</imagemaps>\n";
	return WriteText(folder + "/imagemaps.xml", xml) ? 0 : 1;
}

int MakePictures(std::string const& folder)
{
	std::vector<Statement> all;
	std::vector<Picture> pictures;
	std::map<std::string, std::vector<Statement>> known;
	if (!ReadStatements(0, all) || !ReadPictures(all, pictures, known))
		return 1;
	Painter painter(known);
	for (Picture const& p : pictures) {
		Image img(p.w, p.h);
		if (!painter.Run(p.body, img, nullptr))
			return 1;
		// FOLDER/NAME: the description and its chunks go into the subfolder, and the chunks are
		// named relative to it.
		std::string const slashed = p.name;
		size_t const slash = slashed.rfind('/');
		std::string const sub = slash == std::string::npos ? "" : "/" + slashed.substr(0, slash);
		std::string const base = slash == std::string::npos ? slashed : slashed.substr(slash + 1);
		if (base.empty() || sub.find("..") != std::string::npos)
			return 1;
		std::string const where = folder + sub;
		std::error_code made;
		std::filesystem::create_directories(where, made);
		std::string xml = "<chunkedimage" + Attr("width", p.w) + Attr("height", p.h) +
		                  ">\n  <!-- Made by tools/mkatlas chunked from data-src/pictures.txt: "
		                  "edit that file and run mkatlas again. -->\n";
		int n = 0;
		for (int y0 = 0; y0 < p.h; y0 += p.chunk)
			for (int x0 = 0; x0 < p.w; x0 += p.chunk, ++n) {
				Image chunk(std::min(p.chunk, p.w - x0), std::min(p.chunk, p.h - y0));
				for (int y = 0; y < chunk.h; ++y)
					for (int x = 0; x < chunk.w; ++x)
						chunk.at(x, y) = img.at(x0 + x, y0 + y);
				std::string name = base + "_" + std::to_string(n);
				if (!WritePng(where + "/" + name + ".png", chunk))
					return 1;
				xml += "  <file name=\"" + name + "\">\n    <chunk" + Attr("srcX1", 0) +
				       Attr("srcY1", 0) + Attr("srcX2", chunk.w) + Attr("srcY2", chunk.h) +
				       Attr("dstX", x0) + Attr("dstY", y0) + "/>\n  </file>\n";
			}
		xml += "</chunkedimage>\n";
		if (!WriteText(where + "/" + base + ".xml", xml))
			return 1;
	}
	return 0;
}

} // namespace

int main(int argc, char** argv)
{
	bool const atlas = argc >= 4 && std::strcmp(argv[1], "atlas") == 0;
	bool const chunked = argc == 4 && std::strcmp(argv[1], "chunked") == 0;
	if (!atlas && !chunked) {
		std::fprintf(stderr, "usage: mkatlas atlas <description>... <graphics folder>\n"
		                     "       mkatlas chunked <description> <graphics folder>\n");
		return 2;
	}
	gSources.assign(argv + 2, argv + argc - 1);
	return atlas ? MakeAtlases(argv[argc - 1]) : MakePictures(argv[argc - 1]);
}
