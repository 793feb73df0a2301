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

namespace {

OPJ_SIZE_T jp2_read(void* buffer, OPJ_SIZE_T count, void* user)
{
	size_t got = qm_read(static_cast<TFile*>(user), buffer, count);
	return got == 0 ? OPJ_SIZE_T(-1) : got;
}

OPJ_OFF_T jp2_skip(OPJ_OFF_T count, void* user)
{
	auto* file = static_cast<TFile*>(user);
	int64_t before = qm_tell(file);
	qm_seek(file, count, kSeekCurrent);
	int64_t after = qm_tell(file);
	if (before < 0 || after < 0)
		return -1;
	return OPJ_OFF_T(after - before);
}

OPJ_BOOL jp2_seek(OPJ_OFF_T offset, void* user)
{
	auto* file = static_cast<TFile*>(user);
	qm_seek(file, offset, kSeekStart);
	return qm_tell(file) == offset ? OPJ_TRUE : OPJ_FALSE;
}

void Quiet(char const*, void*) {}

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
                    int* hasAlpha, int32_t maxSide)
{
	if (!pixels || !width || !height || !side)
		return false;
	*pixels = nullptr;
	TFileHandle file = qm_open(name, kFileReadBinary);
	if (!file)
		return false;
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
	else
		return false;
	int64_t size = file->Size();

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
		return false;
	};
	if (!stream || !codec)
		return fail();
	opj_stream_set_user_data(stream, file.get(), nullptr);
	opj_stream_set_user_data_length(stream, OPJ_UINT64(size < 0 ? 0 : size));
	opj_stream_set_read_function(stream, jp2_read);
	opj_stream_set_skip_function(stream, jp2_skip);
	opj_stream_set_seek_function(stream, jp2_seek);
	opj_set_info_handler(codec, Quiet, nullptr);
	opj_set_warning_handler(codec, Quiet, nullptr);
	opj_set_error_handler(codec, Quiet, nullptr);
	opj_dparameters_t parameters;
	opj_set_default_decoder_parameters(&parameters);
	if (!opj_setup_decoder(codec, &parameters) || !opj_read_header(stream, codec, &image) || !image)
		return fail();
	// The sides are known from the header: refuse what is too large before decoding.
	int32_t cap = maxSide < kAbsoluteMaxSide ? maxSide : kAbsoluteMaxSide;
	if (image->x1 <= image->x0 || image->y1 <= image->y0 ||
	    image->x1 - image->x0 > uint32_t(cap) || image->y1 - image->y0 > uint32_t(cap) ||
	    image->numcomps == 0)
		return fail();
	if (!opj_decode(codec, stream, image) || !opj_end_decompress(codec, stream))
		return fail();
	uint32_t w = image->x1 - image->x0;
	uint32_t h = image->y1 - image->y0;
	uint32_t p = ImagePowerOfTwo(std::max(w, h));
	buffer = AllocateImageBuffer(p, true);
	if (!buffer)
		return fail();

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
