// JPEG-2000 decoding through OpenJPEG, reading through the framework's file layer.
//
// Accepted files: the JP2 file format (signature box 00 00 00 0C 6A 50 20 20 0D 0A 87 0A)
// and bare codestreams (FF 4F FF 51). Component roles: in colour images the first three
// components are red, green and blue; in grey images (fewer than three components or a grey
// colour space) the first is grey; the component the file marks as opacity is alpha.
#include "files/file.h"
#include "render/imagefile.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The file OpenJPEG reads, and what it noticed on the way.
struct TJp2Read {
	TFile* mFile = nullptr;
	// OpenJPEG's first error message.
	std::string mError;
};

OPJ_SIZE_T jp2_read(void* buffer, OPJ_SIZE_T count, void* user)
{
	size_t got = qm_read(static_cast<TJp2Read*>(user)->mFile, buffer, count);
	return got == 0 ? OPJ_SIZE_T(-1) : got;
}

OPJ_OFF_T jp2_skip(OPJ_OFF_T count, void* user)
{
	auto* file = static_cast<TJp2Read*>(user)->mFile;
	int64_t before = qm_tell(file);
	qm_seek(file, count, kSeekCurrent);
	int64_t after = qm_tell(file);
	if (before < 0 || after < 0)
		return -1;
	return OPJ_OFF_T(after - before);
}

OPJ_BOOL jp2_seek(OPJ_OFF_T offset, void* user)
{
	auto* file = static_cast<TJp2Read*>(user)->mFile;
	qm_seek(file, offset, kSeekStart);
	return qm_tell(file) == offset ? OPJ_TRUE : OPJ_FALSE;
}

void Quiet(char const*, void*) {}

void KeepError(char const* message, void* user)
{
	auto* read = static_cast<TJp2Read*>(user);
	if (!read->mError.empty() || !message)
		return;
	read->mError = message;
	while (!read->mError.empty() && (read->mError.back() == '\n' || read->mError.back() == ' '))
		read->mError.pop_back();
}

uint32_t BE16(unsigned char const* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t BE32(unsigned char const* p) { return BE16(p) << 16 | BE16(p + 2); }

// Reads count bytes at offset; false when the file has fewer.
bool ReadAt(TFile* file, int64_t offset, unsigned char* to, size_t count)
{
	qm_seek(file, offset, kSeekStart);
	return qm_tell(file) == offset && qm_read(file, to, count) == count;
}

// Where the codestream starts and ends: the whole file for a bare one, else the contents of
// the first "jp2c" box among the JP2 file's top-level boxes (each: length, type, an 8-byte
// length when the first is 1; length 0 runs to the end of the file). -1 with the reason
// when there is none.
int64_t FindCodestream(TFile* file, bool boxes, int64_t size, int64_t* end, std::string* why)
{
	*end = size;
	if (!boxes)
		return 0;
	int64_t at = 0;
	while (at < size) {
		unsigned char head[16];
		if (!ReadAt(file, at, head, 8)) {
			*why = "cut short";
			return -1;
		}
		uint64_t length = BE32(head);
		int64_t headSize = 8;
		if (length == 1) {
			if (!ReadAt(file, at + 8, head + 8, 8)) {
				*why = "cut short";
				return -1;
			}
			length = uint64_t(BE32(head + 8)) << 32 | BE32(head + 12);
			headSize = 16;
		}
		if (length != 0 && length < uint64_t(headSize)) {
			*why = "damaged: a box is shorter than its own header";
			return -1;
		}
		if (length > uint64_t(size - at)) {
			*why = "cut short";
			return -1;
		}
		if (std::memcmp(head + 4, "jp2c", 4) == 0) {
			if (length != 0)
				*end = at + int64_t(length);
			return at + headSize;
		}
		if (length == 0)
			break;
		at += int64_t(length);
	}
	*why = "damaged: no codestream";
	return -1;
}

// The codestream's image and tile sizes (start of codestream, then the SIZ segment),
// checked before OpenJPEG reads the header and makes its state for every tile. False with
// the reason when the image must not be decoded. complete tells whether the codestream ends
// with its end marker, as one that was not cut short does.
bool CheckMainHeader(TFile* file, bool boxes, int64_t size, int32_t cap, bool* complete,
                     std::string* why)
{
	int64_t end = size;
	int64_t const start = FindCodestream(file, boxes, size, &end, why);
	if (start < 0)
		return false;
	unsigned char eoc[2] = {};
	*complete = end - start >= 4 && ReadAt(file, end - 2, eoc, 2) && BE16(eoc) == 0xFFD9;
	// SOC, SIZ marker, Lsiz, Rsiz, Xsiz, Ysiz, XOsiz, YOsiz, XTsiz, YTsiz, XTOsiz, YTOsiz,
	// Csiz.
	unsigned char siz[42];
	if (!ReadAt(file, start, siz, sizeof siz)) {
		*why = "cut short";
		return false;
	}
	if (BE16(siz) != 0xFF4F || BE16(siz + 2) != 0xFF51) {
		*why = "damaged: the codestream does not start with its image header";
		return false;
	}
	uint64_t const x1 = BE32(siz + 8), y1 = BE32(siz + 12);
	uint64_t const x0 = BE32(siz + 16), y0 = BE32(siz + 20);
	uint64_t const tw = BE32(siz + 24), th = BE32(siz + 28);
	uint64_t const tx0 = BE32(siz + 32), ty0 = BE32(siz + 36);
	uint32_t const components = BE16(siz + 40);
	if (x1 <= x0 || y1 <= y0) {
		*why = "damaged: the image has no pixels";
		return false;
	}
	if (x1 - x0 > uint64_t(cap) || y1 - y0 > uint64_t(cap)) {
		*why = std::to_string(x1 - x0) + " x " + std::to_string(y1 - y0) + " pixels, more than " +
		       std::to_string(cap) + " a side";
		return false;
	}
	if (components == 0 || components > kMaxJp2Components) {
		*why = std::to_string(components) + " components, more than " +
		       std::to_string(kMaxJp2Components);
		return false;
	}
	if (tw == 0 || th == 0 || tx0 > x0 || ty0 > y0) {
		*why = "damaged: the tiles do not cover the image";
		return false;
	}
	// Each factor is below 2^32, so the product cannot wrap.
	uint64_t const tiles = ((x1 - tx0 + tw - 1) / tw) * ((y1 - ty0 + th - 1) / th);
	if (tiles > kMaxJp2TileComponents || tiles * components > kMaxJp2TileComponents) {
		*why = std::to_string(tiles) + " tiles" +
		       (components > 1 ? " of " + std::to_string(components) + " components" : std::string()) +
		       ", more than " + std::to_string(kMaxJp2TileComponents) + " tile components";
		return false;
	}
	qm_seek(file, 0, kSeekStart);
	return true;
}

// A sample scaled to 8 bits: signed samples are offset to unsigned first; deeper samples
// are shifted right, shallower ones left.
uint8_t ToByte(int32_t sample, opj_image_comp_t const& comp)
{
	uint32_t prec = comp.prec == 0 ? 8 : std::min<uint32_t>(comp.prec, 31);
	int64_t v = sample;
	if (comp.sgnd)
		v += int64_t(1) << (prec - 1);
	v = std::clamp<int64_t>(v, 0, (int64_t(1) << prec) - 1);
	if (prec > 8)
		v >>= (prec - 8);
	else
		v <<= (8 - prec);
	return uint8_t(std::min<int64_t>(v, 255));
}

// Writes byte index `byte` of every texel of the p x p buffer from the component, repeating
// the last column to the right and the last row below the image.
void FillByte(unsigned char* buffer, uint32_t p, uint32_t w, uint32_t h, int byte,
              opj_image_comp_t const& comp)
{
	for (uint32_t y = 0; y < p; ++y) {
		uint32_t sy = std::min(y, h - 1);
		uint32_t cy = std::min<uint32_t>(sy / std::max<uint32_t>(comp.dy, 1), comp.h - 1);
		for (uint32_t x = 0; x < p; ++x) {
			uint32_t sx = std::min(x, w - 1);
			uint32_t cx = std::min<uint32_t>(sx / std::max<uint32_t>(comp.dx, 1), comp.w - 1);
			buffer[(size_t(y) * p + x) * 4u + size_t(byte)] =
			    ToByte(comp.data[size_t(cy) * comp.w + cx], comp);
		}
	}
}

void SetByte(unsigned char* buffer, uint32_t p, int byte, uint8_t value)
{
	for (size_t i = 0; i < size_t(p) * p; ++i)
		buffer[i * 4u + size_t(byte)] = value;
}

bool Usable(opj_image_comp_t const& comp)
{
	return comp.data && comp.w > 0 && comp.h > 0;
}

} // namespace

bool EzJp2LoadImage(char const* name, unsigned char** pixels, int* width, int* height, int* side,
                    int* hasAlpha, int32_t maxSide, std::string* problem)
{
	std::string why;
	auto tell = [&](std::string const& what) {
		if (problem)
			*problem = what;
		return false;
	};
	tell(std::string());
	if (!pixels || !width || !height || !side)
		return false;
	*pixels = nullptr;
	TFileHandle file = qm_open(name, kFileReadBinary);
	if (!file)
		return tell("the file could not be opened");
	if (std::string const tooLarge = ImageFileTooLarge(file->Size()); !tooLarge.empty())
		return tell(tooLarge);
	unsigned char magic[12] = {};
	size_t got = qm_read(file.get(), magic, sizeof magic);
	qm_seek(file.get(), 0, kSeekStart);
	static unsigned char const kJp2[12] = {0, 0, 0, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
	static unsigned char const kJ2k[4] = {0xFF, 0x4F, 0xFF, 0x51};
	OPJ_CODEC_FORMAT format;
	if (got == 12 && std::memcmp(magic, kJp2, 12) == 0)
		format = OPJ_CODEC_JP2;
	else if (got >= 4 && std::memcmp(magic, kJ2k, 4) == 0)
		format = OPJ_CODEC_J2K;
	else if (got == 0)
		return tell("the file is empty");
	else if (std::memcmp(magic, kJp2, got < 12 ? got : 12) == 0 ||
	         std::memcmp(magic, kJ2k, got < 4 ? got : 4) == 0)
		return tell("cut short");
	else
		return tell("not a JPEG 2000 file");
	int64_t size = file->Size();
	int32_t cap = maxSide < kAbsoluteMaxSide ? maxSide : kAbsoluteMaxSide;
	bool complete = false;
	if (!CheckMainHeader(file.get(), format == OPJ_CODEC_JP2, size < 0 ? 0 : size, cap, &complete,
	                     &why))
		return tell(why);
	TJp2Read read;
	read.mFile = file.get();

	opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
	opj_codec_t* codec = opj_create_decompress(format);
	opj_image_t* image = nullptr;
	unsigned char* buffer = nullptr;
	auto fail = [&]() {
		if (image)
			opj_image_destroy(image);
		if (codec)
			opj_destroy_codec(codec);
		if (stream)
			opj_stream_destroy(stream);
		std::free(buffer);
		if (!why.empty())
			return tell(why);
		if (!complete)
			return tell(read.mError.empty() ? std::string("cut short") : "cut short: " + read.mError);
		return tell(read.mError.empty() ? std::string("damaged") : "damaged: " + read.mError);
	};
	if (!stream || !codec) {
		why = "out of memory";
		return fail();
	}
	opj_stream_set_user_data(stream, &read, nullptr);
	opj_stream_set_user_data_length(stream, OPJ_UINT64(size < 0 ? 0 : size));
	opj_stream_set_read_function(stream, jp2_read);
	opj_stream_set_skip_function(stream, jp2_skip);
	opj_stream_set_seek_function(stream, jp2_seek);
	opj_set_info_handler(codec, Quiet, nullptr);
	opj_set_warning_handler(codec, Quiet, nullptr);
	opj_set_error_handler(codec, KeepError, &read);
	opj_dparameters_t parameters;
	opj_set_default_decoder_parameters(&parameters);
	if (!opj_setup_decoder(codec, &parameters) || !opj_read_header(stream, codec, &image) || !image)
		return fail();
	// Checked above from the bytes; what OpenJPEG read must agree before anything is decoded.
	if (image->x1 <= image->x0 || image->y1 <= image->y0 ||
	    image->x1 - image->x0 > uint32_t(cap) || image->y1 - image->y0 > uint32_t(cap) ||
	    image->numcomps == 0) {
		why = "damaged: the image header does not hold together";
		return fail();
	}
	if (!opj_decode(codec, stream, image) || !opj_end_decompress(codec, stream))
		return fail();
	uint32_t w = image->x1 - image->x0;
	uint32_t h = image->y1 - image->y0;
	uint32_t p = ImagePowerOfTwo(std::max(w, h));
	buffer = AllocateImageBuffer(p, true);
	if (!buffer) {
		why = "out of memory";
		return fail();
	}

	opj_image_comp_t const* alpha = nullptr;
	uint32_t colorCount = 0; // components before the opacity one
	for (uint32_t i = 0; i < image->numcomps; ++i) {
		if (image->comps[i].alpha && !alpha)
			alpha = &image->comps[i];
		else if (!image->comps[i].alpha)
			++colorCount;
	}
	auto nth = [&](uint32_t n) -> opj_image_comp_t const* {
		for (uint32_t i = 0; i < image->numcomps; ++i)
			if (!image->comps[i].alpha && n-- == 0)
				return Usable(image->comps[i]) ? &image->comps[i] : nullptr;
		return nullptr;
	};
	bool grey = image->color_space == OPJ_CLRSPC_GRAY || colorCount < 3;
	if (grey) {
		if (opj_image_comp_t const* g = nth(0)) {
			for (int byte = 0; byte < 3; ++byte)
				FillByte(buffer, p, w, h, byte, *g);
			SetByte(buffer, p, 3, 255);
		}
	} else {
		// Blue, green, red from the third, second and first colour components.
		for (int byte = 0; byte < 3; ++byte) {
			if (opj_image_comp_t const* c = nth(uint32_t(2 - byte)))
				FillByte(buffer, p, w, h, byte, *c);
		}
		SetByte(buffer, p, 3, 255);
	}
	bool withAlpha = alpha && Usable(*alpha);
	if (withAlpha)
		FillByte(buffer, p, w, h, 3, *alpha);
	opj_image_destroy(image);
	opj_destroy_codec(codec);
	opj_stream_destroy(stream);
	*pixels = buffer;
	*width = int(w);
	*height = int(h);
	*side = int(p);
	if (hasAlpha)
		*hasAlpha = withAlpha ? 1 : 0;
	return true;
}

void EzJp2FreeImage(unsigned char* pixels)
{
	std::free(pixels);
}
