// TBlowfish against nettle's Blowfish on 1 MiB of data.
#include <benchmark/benchmark.h>
#include <nettle/blowfish.h>

#include <random>
#include <vector>

#include "crypto/blowfish.h"

namespace {

// A multiple of the 8-byte Blowfish block: 1,048,576 / 8 = 131,072 blocks. The block loop reads up
// to in[at + 7] with no tail case, and nettle's blowfish_encrypt takes whole blocks only, so keep
// this divisible by 8.
constexpr int32_t kDataSize = 1 << 20;

std::vector<unsigned char> const& Key()
{
	static std::vector<unsigned char> const key = {0x4B, 0x1F, 0x93, 0x07, 0xE2, 0x5A, 0xC8, 0x31, 0x6D};
	return key;
}

std::vector<char> const& Data()
{
	static std::vector<char> const data = [] {
		std::vector<char> bytes(kDataSize);
		// The fixed seed gives the same bytes on every run; the cast keeps the low 8 bits of each
		// draw.
		std::mt19937 random(1);
		for (auto& b : bytes)
			b = char(random());
		return bytes;
	}();
	return data;
}

// The public call: copy, pad and encipher into a new array.
void BM_TBlowfishEncryptString(benchmark::State& state)
{
	TBlowfish cipher;
	cipher.Init(Key().data(), int32_t(Key().size()));
	for (auto _ : state) {
		int32_t length = 0;
		auto out = cipher.EncryptString(Data().data(), kDataSize, &length);
		benchmark::DoNotOptimize(out.get());
	}
	state.SetBytesProcessed(state.iterations() * kDataSize);
}
BENCHMARK(BM_TBlowfishEncryptString);

// The block function alone, as nettle is measured: no allocation, no padding.
void BM_TBlowfishEncipherBlocks(benchmark::State& state)
{
	TBlowfish cipher;
	cipher.Init(Key().data(), int32_t(Key().size()));
	std::vector<unsigned char> out(kDataSize);
	auto const* in = reinterpret_cast<unsigned char const*>(Data().data());
	for (auto _ : state) {
		for (int32_t at = 0; at < kDataSize; at += 8) {
			// Big-endian load: bytes 01 02 03 04 become 0x01020304. The bytes are widened before
			// shifting, since 0x80 or more shifted left by 24 does not fit a signed int.
			uint32_t left = (uint32_t(in[at]) << 24) | (uint32_t(in[at + 1]) << 16) | (uint32_t(in[at + 2]) << 8) | in[at + 3];
			uint32_t right = (uint32_t(in[at + 4]) << 24) | (uint32_t(in[at + 5]) << 16) | (uint32_t(in[at + 6]) << 8) | in[at + 7];
			cipher.EncipherBlock(left, right);
			for (int32_t i = 0; i < 4; ++i) {
				// Undoes the load, top byte first: i = 0 shifts by 24, i = 3 by 0.
				out[size_t(at + i)] = uint8_t(left >> (24 - 8 * i));
				out[size_t(at + 4 + i)] = uint8_t(right >> (24 - 8 * i));
			}
		}
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * kDataSize);
}
BENCHMARK(BM_TBlowfishEncipherBlocks);

void BM_NettleBlowfishEncrypt(benchmark::State& state)
{
	blowfish_ctx context;
	// The key schedule is made once, outside the timed loop, as in the TBlowfish benchmarks.
	blowfish_set_key(&context, Key().size(), Key().data());
	std::vector<uint8_t> out(kDataSize);
	for (auto _ : state) {
		blowfish_encrypt(&context, kDataSize, out.data(), reinterpret_cast<uint8_t const*>(Data().data()));
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * kDataSize);
}
BENCHMARK(BM_NettleBlowfishEncrypt);

} // namespace

BENCHMARK_MAIN();
