#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The whole compressed file of an in-memory sound, read by the decoder through the four
// callbacks below (vorbisfile's read, seek, close and tell, with the image as data source).
struct TOggMem {
	std::unique_ptr<uint8_t[]> mData;
	int64_t mSize = 0;
	int64_t mPosition = 0;

	// Copies size * nmemb bytes (cut at the end) and advances; returns the bytes copied.
	static size_t ogg_mem_read(void* ptr, size_t size, size_t nmemb, void* image);
	// Origins SEEK_SET, SEEK_CUR and SEEK_END; 0 when the position is within the image
	// (its end included). A position outside it, or any other origin, returns -1 and changes
	// nothing.
	static int ogg_mem_seek(void* image, int64_t offset, int whence);
	// Frees the image; returns 0.
	static int ogg_mem_close(void* image);
	static long ogg_mem_tell(void* image);
};
