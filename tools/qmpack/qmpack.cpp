/*
 * Packs a folder into one archive file and reads such an archive's table back. Packing scans and
 * checks the names first, then builds the whole table in memory, and opens the output only once
 * every offset is known. The data follows in the same sorted order, so the table and the bytes
 * agree only while each file keeps its scanned size. Listing walks the table entry by entry,
 * checking bounds before each read.
 */
#include "qmpack.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/byteorder.h"

namespace fs = std::filesystem;

namespace {

// The reader drops names that could leave the assets tree; refuse them here, loudly.
std::string NameProblem(std::string const& name)
{
	if (name.empty())
		return "empty name";
	if (name.size() > 255)
		return "name longer than 255 bytes";
	if (name[0] == '/')
		return "absolute name";
	// Matches the two dots anywhere, so a harmless "a..b" is refused as well.
	if (name.find("..") != std::string::npos)
		return "name holds \"..\"";
	// Unsigned, so bytes from 0x80 up, as in UTF-8 names, don't turn negative and count as control
	// bytes.
	for (unsigned char c : name) {
		if (c < 0x20 || c == 0x7F)
			return "name holds a control byte";
		if (c == ':')
			return "name holds \":\"";
	}
	return {};
}

} // namespace

bool PackFolder(std::string const& folder, std::string const& archive, std::string* error)
{
	std::error_code ec;
	fs::path root = fs::canonical(folder, ec);
	if (ec || !fs::is_directory(root)) {
		*error = folder + ": not a folder";
		return false;
	}
	fs::path target = fs::absolute(archive, ec).lexically_normal();

	struct TSource {
		std::string mName;
		fs::path mPath;
		uintmax_t mSize;
	};
	std::vector<TSource> sources;
	for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
		 it.increment(ec)) {
		if (!it->is_regular_file())
			continue;
		fs::path path = it->path();
		// Kept apart from ec, which the loop would take as a failed scan.
		std::error_code same;
		if (fs::equivalent(path, target, same) || path == fs::path(target.string() + ".tmp"))
			continue;
		std::string name = path.lexically_relative(root).generic_string();
		std::string problem = NameProblem(name);
		if (!problem.empty()) {
			*error = name + ": " + problem;
			return false;
		}
		sources.push_back({name, path, it->file_size()});
	}
	if (ec) {
		*error = folder + ": " + ec.message();
		return false;
	}
	// Directory iteration has no fixed order; sorting makes the table order depend on the names
	// alone.
	std::sort(sources.begin(), sources.end(),
		[](TSource const& a, TSource const& b) { return a.mName < b.mName; });

	std::string head = "QMPK";
	AppendLE32(head, static_cast<uint32_t>(sources.size()));
	// Offsets count from the start of the archive, so the table's full size must be known first. A
	// lone "a.txt" of 10 bytes gives 8 + 1 + 5 + 8 = 22 as its offset, and a 32-byte archive.
	uintmax_t offset = 8;
	for (auto const& s : sources)
		offset += 1 + s.mName.size() + 8;
	for (auto const& s : sources) {
		if (offset + s.mSize > UINT32_MAX) {
			*error = "the archive would pass 4 GiB";
			return false;
		}
		// Fits one byte because NameProblem refused names over 255 bytes.
		head += static_cast<char>(s.mName.size());
		head += s.mName;
		AppendLE32(head, static_cast<uint32_t>(offset));
		AppendLE32(head, static_cast<uint32_t>(s.mSize));
		offset += s.mSize;
	}

	std::string temp = archive + ".tmp";
	{
		std::ofstream out(temp, std::ios::binary | std::ios::trunc);
		out.write(head.data(), static_cast<std::streamsize>(head.size()));
		for (auto const& s : sources) {
			std::ifstream in(s.mPath, std::ios::binary);
			std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
			if (!in.good() && !in.eof()) {
				*error = s.mName + ": cannot be read";
				return false;
			}
			// The table already holds offsets built from the scanned sizes; another length would
			// shift all data after it.
			if (bytes.size() != s.mSize) {
				*error = s.mName + ": changed while packing";
				return false;
			}
			out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		}
		// Pushes out buffered bytes so that the test below sees late write errors, and a failed
		// open too.
		out.flush();
		if (!out) {
			*error = temp + ": cannot be written";
			fs::remove(temp, ec);
			return false;
		}
	}
	fs::rename(temp, archive, ec);
	if (ec) {
		*error = archive + ": " + ec.message();
		fs::remove(temp, ec);
		return false;
	}
	return true;
}

bool ListArchive(std::string const& archive, std::vector<TPackEntry>* entries, std::string* error)
{
	std::ifstream in(archive, std::ios::binary);
	if (!in) {
		*error = archive + ": cannot be opened";
		return false;
	}
	std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	auto const* data = reinterpret_cast<unsigned char const*>(bytes.data());
	size_t size = bytes.size();
	if (size < 8 || bytes.compare(0, 4, "QMPK") != 0) {
		*error = archive + ": not a QMPK archive";
		return false;
	}
	int32_t count = static_cast<int32_t>(LoadLE32(data + 4));
	size_t at = 8;
	for (int32_t i = 0; i < count; ++i) {
		// The first test keeps data[at] inside the buffer; the second covers the name and both
		// integers.
		if (at + 1 > size || at + 1 + data[at] + 8 > size) {
			*error = archive + ": the table ends after " + std::to_string(i) + " entries";
			return false;
		}
		TPackEntry entry;
		size_t length = data[at];
		entry.mName.assign(bytes, at + 1, length);
		at += 1 + length;
		entry.mOffset = LoadLE32(data + at);
		entry.mLength = LoadLE32(data + at + 4);
		at += 8;
		// Widened before adding, as a 32-bit sum could wrap and pass.
		if (static_cast<uintmax_t>(entry.mOffset) + entry.mLength > size) {
			*error = archive + ": " + entry.mName + " reaches past the end";
			return false;
		}
		entries->push_back(entry);
	}
	return true;
}
