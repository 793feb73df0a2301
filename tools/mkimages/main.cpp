// mkimages: draws the sample pictures and writes them as PNG, JPEG and JPEG-2000 files.
//   mkimages tests <folder>   the small pictures of the image-loading tests
//   mkimages demo <folder>    the demo's pictures (gfx/)
// Every picture is a function of its pixel position, so the tests can recompute texels.
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

namespace {

struct Rgba {
	uint8_t r, g, b, a;
};

using Painter = std::function<Rgba(int x, int y)>;

struct Picture {
	int w = 0;
	int h = 0;
	std::vector<Rgba> px;
	Picture(int width, int height, Painter const& paint) : w(width), h(height), px(size_t(w) * h)
	{
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x)
				px[size_t(y) * w + x] = paint(x, y);
	}
	Rgba at(int x, int y) const { return px[size_t(y) * w + x]; }
};

std::string gFolder;

std::string Path(char const* name)
{
	return gFolder + "/" + name;
}

bool Fail(char const* what, std::string const& file)
{
	std::fprintf(stderr, "mkimages: %s %s\n", what, file.c_str());
	return false;
}

// PNG of colour type: PNG_COLOR_TYPE_RGB, RGB_ALPHA, GRAY, GRAY_ALPHA or PALETTE (the
// palette is built from the picture's distinct colours; with trns the alpha values go into
// a transparency chunk).
bool WritePng(char const* name, Picture const& pic, int colorType, bool trns = false, int depth = 8)
{
	std::string file = Path(name);
	FILE* out = std::fopen(file.c_str(), "wb");
	if (!out)
		return Fail("cannot write", file);
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		std::fclose(out);
		return Fail("libpng failed on", file);
	}
	png_init_io(png, out);
	png_set_IHDR(png, info, png_uint_32(pic.w), png_uint_32(pic.h), depth, colorType,
	             PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	std::vector<Rgba> palette;
	std::vector<png_byte> index(size_t(pic.w) * pic.h);
	if (colorType == PNG_COLOR_TYPE_PALETTE) {
		for (size_t i = 0; i < pic.px.size(); ++i) {
			Rgba c = pic.px[i];
			size_t k = 0;
			while (k < palette.size() && std::memcmp(&palette[k], &c, 4) != 0)
				++k;
			if (k == palette.size())
				palette.push_back(c);
			index[i] = png_byte(k);
		}
		std::vector<png_color> colors;
		std::vector<png_byte> alphas;
		for (Rgba c : palette) {
			colors.push_back(png_color{c.r, c.g, c.b});
			alphas.push_back(c.a);
		}
		png_set_PLTE(png, info, colors.data(), int(colors.size()));
		if (trns)
			png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
	}
	png_write_info(png, info);
	int channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
	             : colorType == PNG_COLOR_TYPE_GRAY ? 1 : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
	int bytes = depth / 8;
	std::vector<png_byte> row(size_t(pic.w) * channels * bytes);
	for (int y = 0; y < pic.h; ++y) {
		size_t n = 0;
		for (int x = 0; x < pic.w; ++x) {
			Rgba c = pic.at(x, y);
			auto put = [&](uint8_t v) {
				for (int b = 0; b < bytes; ++b)
					row[n++] = v; // 16-bit samples repeat the byte: v * 257
			};
			switch (colorType) {
			case PNG_COLOR_TYPE_RGB: put(c.r); put(c.g); put(c.b); break;
			case PNG_COLOR_TYPE_RGB_ALPHA: put(c.r); put(c.g); put(c.b); put(c.a); break;
			case PNG_COLOR_TYPE_GRAY: put(c.r); break;
			case PNG_COLOR_TYPE_GRAY_ALPHA: put(c.r); put(c.a); break;
			default: row[n++] = index[size_t(y) * pic.w + x]; break;
			}
		}
		png_write_row(png, row.data());
	}
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	std::fclose(out);
	return true;
}

bool WriteJpeg(char const* name, Picture const& pic, bool grey, int quality = 95)
{
	std::string file = Path(name);
	FILE* out = std::fopen(file.c_str(), "wb");
	if (!out)
		return Fail("cannot write", file);
	jpeg_compress_struct info;
	jpeg_error_mgr error;
	info.err = jpeg_std_error(&error);
	jpeg_create_compress(&info);
	jpeg_stdio_dest(&info, out);
	info.image_width = JDIMENSION(pic.w);
	info.image_height = JDIMENSION(pic.h);
	info.input_components = grey ? 1 : 3;
	info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
	jpeg_set_defaults(&info);
	jpeg_set_quality(&info, quality, TRUE);
	// No chroma subsampling: the colours of small test pictures stay close to the source.
	for (int i = 0; i < info.num_components; ++i)
		info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
	jpeg_start_compress(&info, TRUE);
	std::vector<JSAMPLE> row(size_t(pic.w) * 3);
	while (info.next_scanline < info.image_height) {
		int y = int(info.next_scanline);
		for (int x = 0; x < pic.w; ++x) {
			Rgba c = pic.at(x, y);
			if (grey)
				row[size_t(x)] = c.r;
			else {
				row[size_t(x) * 3] = c.r;
				row[size_t(x) * 3 + 1] = c.g;
				row[size_t(x) * 3 + 2] = c.b;
			}
		}
		JSAMPROW rows[1] = {row.data()};
		jpeg_write_scanlines(&info, rows, 1);
	}
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	std::fclose(out);
	return true;
}

// JPEG-2000, lossless (one layer, reversible transform). channels: 1 grey, 2 grey + alpha,
// 3 RGB, 4 RGBA; precision bits a sample (values are the 8-bit ones shifted up); codestream
// writes a bare J2K codestream instead of the JP2 file format.
bool WriteJp2(char const* name, Picture const& pic, int channels, int precision = 8,
              bool codestream = false)
{
	std::string file = Path(name);
	std::vector<opj_image_cmptparm_t> params(static_cast<size_t>(channels));
	for (auto& p : params) {
		std::memset(&p, 0, sizeof p);
		p.dx = p.dy = 1;
		p.w = OPJ_UINT32(pic.w);
		p.h = OPJ_UINT32(pic.h);
		p.prec = OPJ_UINT32(precision);
		p.sgnd = 0;
	}
	OPJ_COLOR_SPACE space = channels <= 2 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB;
	opj_image_t* image = opj_image_create(OPJ_UINT32(channels), params.data(), space);
	if (!image)
		return Fail("opj_image_create failed for", file);
	image->x0 = image->y0 = 0;
	image->x1 = OPJ_UINT32(pic.w);
	image->y1 = OPJ_UINT32(pic.h);
	for (int y = 0; y < pic.h; ++y)
		for (int x = 0; x < pic.w; ++x) {
			Rgba c = pic.at(x, y);
			uint8_t v[4];
			if (channels <= 2) {
				v[0] = c.r;
				v[1] = c.a;
			} else {
				v[0] = c.r;
				v[1] = c.g;
				v[2] = c.b;
				v[3] = c.a;
			}
			for (int k = 0; k < channels; ++k)
				image->comps[k].data[size_t(y) * pic.w + x] = int32_t(v[k]) << (precision - 8);
		}
	if (channels == 2 || channels == 4)
		image->comps[channels - 1].alpha = 1;
	opj_cparameters_t parameters;
	opj_set_default_encoder_parameters(&parameters);
	parameters.tcp_numlayers = 1;
	parameters.tcp_rates[0] = 0;
	parameters.cp_disto_alloc = 1;
	parameters.irreversible = 0;
	parameters.numresolution = 3;
	parameters.tcp_mct = channels >= 3 ? 1 : 0;
	opj_codec_t* codec = opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
	bool ok = codec && opj_setup_encoder(codec, &parameters, image);
	opj_stream_t* stream = ok ? opj_stream_create_default_file_stream(file.c_str(), OPJ_FALSE) : nullptr;
	ok = ok && stream && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
	     opj_end_compress(codec, stream);
	if (stream)
		opj_stream_destroy(stream);
	if (codec)
		opj_destroy_codec(codec);
	opj_image_destroy(image);
	return ok ? true : Fail("OpenJPEG failed on", file);
}

bool CopyPrefix(char const* from, char const* to, double fraction)
{
	std::string in = Path(from);
	std::string out = Path(to);
	FILE* f = std::fopen(in.c_str(), "rb");
	if (!f)
		return Fail("cannot read", in);
	std::vector<char> bytes;
	char buffer[4096];
	size_t n;
	while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
		bytes.insert(bytes.end(), buffer, buffer + n);
	std::fclose(f);
	FILE* g = std::fopen(out.c_str(), "wb");
	if (!g)
		return Fail("cannot write", out);
	std::fwrite(bytes.data(), 1, size_t(double(bytes.size()) * fraction), g);
	std::fclose(g);
	return true;
}

// ---- the pictures (the tests recompute these functions) ----

Rgba Gradient(int x, int y, int w, int h)
{
	return Rgba{uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), uint8_t((x + y) & 255), 255};
}

bool MakeTests()
{
	bool ok = true;
	// 300 x 200 RGB: side 512, surface 512 x 256 (512 x 512 square), pads 106 and 28.
	Picture rgb(300, 200, [](int x, int y) { return Gradient(x, y, 300, 200); });
	ok &= WritePng("rgb.png", rgb, PNG_COLOR_TYPE_RGB);
	// RGBA with alpha = x * 4.
	Picture rgba(64, 32, [](int x, int y) {
		return Rgba{uint8_t(x * 4), uint8_t(y * 8), 200, uint8_t(x * 4)};
	});
	ok &= WritePng("rgba.png", rgba, PNG_COLOR_TYPE_RGB_ALPHA);
	ok &= WritePng("rgba16.png", rgba, PNG_COLOR_TYPE_RGB_ALPHA, false, 16);
	// Palette: four colours in quadrants, the top-left one fully transparent.
	Picture pal(16, 16, [](int x, int y) {
		int q = (x >= 8) + 2 * (y >= 8);
		static Rgba const colors[4] = {{255, 0, 0, 0}, {0, 255, 0, 255}, {0, 0, 255, 128}, {255, 255, 0, 255}};
		return colors[q];
	});
	ok &= WritePng("palette_trns.png", pal, PNG_COLOR_TYPE_PALETTE, true);
	ok &= WritePng("palette.png", pal, PNG_COLOR_TYPE_PALETTE, false);
	// Grey with alpha.
	Picture ga(20, 10, [](int x, int y) { return Rgba{uint8_t(x * 12), uint8_t(x * 12), uint8_t(x * 12), uint8_t(y * 25)}; });
	ok &= WritePng("greyalpha.png", ga, PNG_COLOR_TYPE_GRAY_ALPHA);
	// JPEG with its mask; a greyscale JPEG; a cut and an empty JPEG.
	Picture photo(64, 48, [](int x, int y) { return Rgba{uint8_t(x * 4), uint8_t(y * 5), 128, 255}; });
	ok &= WriteJpeg("photo.jpg", photo, false, 100);
	Picture mask(64, 48, [](int x, int) { return Rgba{uint8_t(x * 4), uint8_t(x * 4), uint8_t(x * 4), 255}; });
	ok &= WritePng("photo.mask.png", mask, PNG_COLOR_TYPE_GRAY);
	ok &= WriteJpeg("greyphoto.jpg", photo, true, 100);
	ok &= CopyPrefix("photo.jpg", "truncated.jpg", 0.6);
	ok &= CopyPrefix("photo.jpg", "empty.jpg", 0.0);
	// A 256 x 256 mask: the wrong side for rgb.png (side 512).
	Picture mask256(256, 256, [](int, int) { return Rgba{7, 7, 7, 255}; });
	ok &= WritePng("mask256.png", mask256, PNG_COLOR_TYPE_GRAY);
	// JPEG-2000 from the same pictures: RGBA, grey, 12-bit grey, a bare codestream.
	ok &= WriteJp2("rgba.jp2", rgba, 4);
	Picture grey(24, 12, [](int x, int y) { uint8_t v = uint8_t(x * 10 + y); return Rgba{v, v, v, 255}; });
	ok &= WriteJp2("grey.jp2", grey, 1);
	ok &= WriteJp2("grey12.jp2", grey, 1, 12);
	ok &= WriteJp2("rgb.j2k.jp2", photo, 3, 8, true);
	// Extension search: "both" has a JPEG and a JPEG-2000 file, "only" just a JPEG-2000 file.
	ok &= WriteJpeg("both.jpg", photo, false, 100);
	ok &= WriteJp2("both.jp2", grey, 1);
	ok &= WriteJp2("only.jp2", grey, 1);
	// 1025 x 10: loads only as a slow texture.
	Picture wide(1025, 10, [](int x, int) { return Rgba{uint8_t(x & 255), 0, 0, 255}; });
	ok &= WritePng("wide.png", wide, PNG_COLOR_TYPE_RGB);
	// The colour key: magenta checks on grey.
	Picture keyed(8, 8, [](int x, int y) {
		return ((x + y) & 1) ? Rgba{255, 0, 255, 255} : Rgba{90, 90, 90, 255};
	});
	ok &= WritePng("keyed.png", keyed, PNG_COLOR_TYPE_RGB);
	return ok;
}

bool MakeDemo()
{
	bool ok = true;
	// A round emblem with soft edges (PNG with alpha).
	Picture logo(128, 128, [](int x, int y) {
		double dx = x - 63.5, dy = y - 63.5;
		double d = std::sqrt(dx * dx + dy * dy);
		double edge = 60.0 - d;
		uint8_t a = edge >= 1 ? 255 : edge <= 0 ? 0 : uint8_t(edge * 255);
		bool ring = d > 44 && d < 52;
		return ring ? Rgba{240, 200, 60, a} : Rgba{uint8_t(40 + y), 60, uint8_t(200 - y), a};
	});
	ok &= WritePng("logo.png", logo, PNG_COLOR_TYPE_RGB_ALPHA);
	// A sky backdrop (JPEG) with a mask for automatic merging.
	Picture sky(256, 128, [](int x, int y) {
		return Rgba{uint8_t(90 + y / 2), uint8_t(140 + y / 3), 230, uint8_t(x)};
	});
	ok &= WriteJpeg("sky.jpg", sky, false, 85);
	Picture skyMask(256, 128, [](int x, int y) {
		uint8_t v = ((x / 32 + y / 32) & 1) ? 255 : 96;
		return Rgba{v, v, v, 255};
	});
	ok &= WritePng("sky.mask.png", skyMask, PNG_COLOR_TYPE_GRAY);
	// A gem with alpha as JPEG-2000.
	Picture gem(64, 64, [](int x, int y) {
		int d = std::abs(x - 32) + std::abs(y - 32);
		uint8_t a = d < 28 ? 255 : 0;
		return Rgba{uint8_t(40 + d * 4), 220, uint8_t(120 + x), a};
	});
	ok &= WriteJp2("gem.jp2", gem, 4);
	return ok;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 3 || (std::strcmp(argv[1], "tests") != 0 && std::strcmp(argv[1], "demo") != 0)) {
		std::fprintf(stderr, "usage: mkimages tests|demo <folder>\n");
		return 2;
	}
	gFolder = argv[2];
	bool ok = std::strcmp(argv[1], "tests") == 0 ? MakeTests() : MakeDemo();
	return ok ? 0 : 1;
}
