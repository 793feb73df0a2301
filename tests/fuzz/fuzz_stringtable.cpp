// Reads arbitrary bytes as a string table (from a memory file): as they stand (text or a
// "ZXML" block) and packed into a well-formed "ZXML" block, so that inflated tables are
// fuzzed too. The rows are also scanned directly with the row reader; every label found is
// asked for with parameters that are themselves markers, which makes the substitution follow
// references, parameter numbers and percent signs wherever the input leads it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include <zlib.h>

#include "files/file.h"
#include "base/debug.h"
#include "xml/stringtable.h"
#include "zxmlpack.h"

namespace {


// The labels and texts of the rows, read with the scanner the table uses.
std::vector<str> ScanRows(char const* begin, char const* end)
{
	std::vector<str> cells;
	char const* row = std::strstr(begin, "<Row");
	while (row && row < end && cells.size() < 512) {
		char const* next = std::strstr(row + 4, "<Row");
		char const* rowEnd = next && next < end ? next : end;
		for (char const* p = row; p && cells.size() < 512;) {
			str cell;
			p = GetRowString(rowEnd, p, &cell);
			if (!p)
				break;
			cells.push_back(cell);
			if (p >= rowEnd)
				break;
		}
		row = next;
	}
	return cells;
}

void Ask(TStringTable& table, std::vector<str> const& cells)
{
	str const params[] = {str("%%"), str("%1%"), str("%2%"), cells.empty() ? str() : cells.front(),
		str("%") + (cells.empty() ? str() : cells.back()) + "%", str("plain")};
	for (str const& label : cells) {
		table.GetString(label, 0, nullptr);
		table.GetString(label, uint32_t(std::size(params)), params);
		table.GetString(label, "a", "%1%", "%3%");
		table.HasString(label);
	}
	std::list<str> flash;
	table.GetFlashStrings(flash);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// Damaged input is logged on every run; the log is not what is being tested.
	SetDbgSink([](char const*) {});
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size > 1u << 20)
		return 0;
	// The scanner reads zero-terminated text.
	std::string text(reinterpret_cast<char const*>(data), size);
	std::vector<str> cells = ScanRows(text.c_str(), text.c_str() + std::strlen(text.c_str()));

	TStringTable table;
	table.mQuietMissing = (size & 1) != 0;
	TFile::AddMemoryFile("fuzz.xml", data, uint32_t(size));
	table.LoadStringTable("fuzz.xml");
	Ask(table, cells);
	TFile::AddMemoryFile("fuzz.xml", nullptr, 0);

	std::string block = PackedAsZxml(data, size);
	if (!block.empty()) {
		TFile::AddMemoryFile("fuzz.zxml", block.data(), uint32_t(block.size()));
		table.MergeStringTable("fuzz.zxml");
		Ask(table, cells);
		TFile::AddMemoryFile("fuzz.zxml", nullptr, 0);
	}
	return 0;
}
