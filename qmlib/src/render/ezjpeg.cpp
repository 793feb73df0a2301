// JPEG decoding through libjpeg-turbo, reading through the framework's file layer.
#include "files/file.h"
#include "render/imagefile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <string>

namespace {

constexpr size_t kInputBufferSize = 4096;
constexpr long kMemoryLimit = 16777216;

// The standard file source over a framework file: a 4096-byte buffer refilled with qm_read.
// Nothing at the very start is an empty file (an error); a later end of file is a warning,
// answered with an end-of-image marker, so a file cut short still decodes.
struct TFileSource {
	jpeg_source_mgr mPublic;
	TFile* mFile = nullptr;
	JOCTET mBuffer[kInputBufferSize];
	bool mStartOfFile = true;
	// The file ended before the decoder was done with it.
	bool mCutShort = false;
};

void init_source_tfile(j_decompress_ptr info)
{
	reinterpret_cast<TFileSource*>(info->src)->mStartOfFile = true;
}

boolean fill_input_buffer_tfile(j_decompress_ptr info)
{
	auto* src = reinterpret_cast<TFileSource*>(info->src);
	size_t got = qm_read(src->mFile, src->mBuffer, kInputBufferSize);
	if (got == 0) {
		if (src->mStartOfFile)
			ERREXIT(info, JERR_INPUT_EMPTY);
		src->mCutShort = true;
		WARNMS(info, JWRN_JPEG_EOF);
		src->mBuffer[0] = JOCTET(0xFF);
		src->mBuffer[1] = JOCTET(JPEG_EOI);
		got = 2;
	}
	src->mPublic.next_input_byte = src->mBuffer;
	src->mPublic.bytes_in_buffer = got;
	src->mStartOfFile = false;
	return TRUE;
}

void skip_input_data_tfile(j_decompress_ptr info, long count)
{
	auto* src = reinterpret_cast<TFileSource*>(info->src);
	if (count <= 0)
		return;
	while (count > long(src->mPublic.bytes_in_buffer)) {
		count -= long(src->mPublic.bytes_in_buffer);
		fill_input_buffer_tfile(info);
	}
	src->mPublic.next_input_byte += size_t(count);
	src->mPublic.bytes_in_buffer -= size_t(count);
}

void term_source_tfile(j_decompress_ptr) {}

void jpeg_stdio_src_tfile(j_decompress_ptr info, TFileSource* source, TFile* file)
{
	source->mFile = file;
	source->mPublic.init_source = init_source_tfile;
	source->mPublic.fill_input_buffer = fill_input_buffer_tfile;
	source->mPublic.skip_input_data = skip_input_data_tfile;
	source->mPublic.resync_to_restart = jpeg_resync_to_restart;
	source->mPublic.term_source = term_source_tfile;
	source->mPublic.bytes_in_buffer = 0;
	source->mPublic.next_input_byte = nullptr;
	info->src = &source->mPublic;
}

struct TJpegError {
	jpeg_error_mgr mPublic;
	jmp_buf mJump;
	// What the decoder says went wrong: the error that ended it, or else its first warning
	// (a file cut short, corrupt data).
	char mMessage[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
	auto* error = reinterpret_cast<TJpegError*>(info->err);
	(*info->err->format_message)(info, error->mMessage);
	longjmp(error->mJump, 1);
}

// Only the first warning reaches this; trace messages never do. Nothing is written: the
// texture loading reports the file once.
void JpegOutputMessage(j_common_ptr info)
{
	auto* error = reinterpret_cast<TJpegError*>(info->err);
	if (!error->mMessage[0])
		(*info->err->format_message)(info, error->mMessage);
}

} // namespace

bool EzJpegLoadImage(char const* name, unsigned char** pixels, int* width, int* height, int* side,
                     int32_t maxSide, std::string* problem)
{
	if (problem)
		problem->clear();
	if (!pixels || !width || !height || !side)
		return false;
	*pixels = nullptr;
	TFileHandle file = qm_open(name, kFileReadBinary);
	if (!file) {
		if (problem)
			*problem = "the file could not be opened";
		return false;
	}
	if (std::string const tooLarge = ImageFileTooLarge(file->Size()); !tooLarge.empty()) {
		if (problem)
			*problem = tooLarge;
		return false;
	}
	// Heap-allocated so that nothing on the stack changes between setjmp and longjmp.
	auto* decoder = new jpeg_decompress_struct();
	auto* error = new TJpegError();
	auto* source = new TFileSource();
	unsigned char* volatile buffer = nullptr;
	decoder->err = jpeg_std_error(&error->mPublic);
	error->mPublic.error_exit = JpegErrorExit;
	error->mPublic.output_message = JpegOutputMessage;
	if (setjmp(error->mJump)) {
		if (problem) {
			if (error->mPublic.msg_code == JERR_INPUT_EMPTY)
				*problem = "the file is empty";
			else if (source->mCutShort)
				*problem = "cut short";
			else if (error->mPublic.msg_code == JERR_IMAGE_TOO_BIG)
				*problem = std::to_string(decoder->image_width) + " x " +
				           std::to_string(decoder->image_height) + " pixels, more than " +
				           std::to_string(maxSide < kAbsoluteMaxSide ? maxSide : kAbsoluteMaxSide) +
				           " a side";
			else
				*problem = error->mMessage;
		}
		jpeg_destroy_decompress(decoder);
		std::free(buffer);
		delete source;
		delete error;
		delete decoder;
		return false;
	}
	jpeg_create_decompress(decoder);
	decoder->mem->max_memory_to_use = kMemoryLimit;
	jpeg_stdio_src_tfile(decoder, source, file.get());
	jpeg_read_header(decoder, TRUE);
	int32_t cap = maxSide < kAbsoluteMaxSide ? maxSide : kAbsoluteMaxSide;
	if (decoder->image_width == 0 || decoder->image_height == 0 ||
	    decoder->image_width > uint32_t(cap) || decoder->image_height > uint32_t(cap))
		ERREXIT(decoder, JERR_IMAGE_TOO_BIG);
	// libjpeg-turbo writes blue, green, red and an alpha of 255 itself; grey files give equal
	// blue, green and red.
	decoder->out_color_space = JCS_EXT_BGRA;
	jpeg_start_decompress(decoder);
	uint32_t w = decoder->output_width;
	uint32_t h = decoder->output_height;
	uint32_t p = ImagePowerOfTwo(w > h ? w : h);
	buffer = AllocateImageBuffer(p, true);
	if (!buffer)
		ERREXIT(decoder, JERR_OUT_OF_MEMORY);
	while (decoder->output_scanline < h) {
		JSAMPROW row = buffer + size_t(decoder->output_scanline) * p * 4u;
		if (jpeg_read_scanlines(decoder, &row, 1) != 1)
			break;
	}
	jpeg_finish_decompress(decoder);
	// A picture with gaps: still shown, but the caller hears why.
	if (problem && error->mPublic.num_warnings > 0)
		*problem = source->mCutShort ? std::string("cut short") : std::string(error->mMessage);
	jpeg_destroy_decompress(decoder);
	delete source;
	delete error;
	delete decoder;
	*pixels = buffer;
	*width = int(w);
	*height = int(h);
	*side = int(p);
	return true;
}

void EzJpegFreeImage(unsigned char* pixels)
{
	std::free(pixels);
}
