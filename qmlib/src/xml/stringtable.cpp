#include "xml/stringtable.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/file.h"
#include "app/platform.h"
#include "xml/xmlnode.h"
#include "base/debug.h"

namespace {

// Parameter numbers above this are out of range whatever the count; reading stops there so
// a long run of digits cannot overflow.
constexpr uint32_t kMaxParameterNumber = 1000000;

// The first occurrence of what in [from, end), or null.
char const* FindIn(char const* from, char const* end, std::string_view what)
{
	if (!from || from >= end)
		return nullptr;
	std::string_view range(from, size_t(end - from));
	size_t at = range.find(what);
	return at == std::string_view::npos ? nullptr : from + at;
}

// The cell text with the entities and byte references decoded as the XML reader does.
std::string DecodeCell(char const* p, char const* end)
{
	std::string out;
	out.reserve(size_t(end - p));
	while (p < end) {
		char byte = 0;
		if (size_t const used = TXmlNode::DecodeEntity(p, end, &byte)) {
			out += byte;
			p += used;
			continue;
		}
		out += *p++;
	}
	return out;
}

bool AllDigits(str const& text)
{
	if (text.length() == 0)
		return false;
	for (char const* c = text.c_str(); *c; ++c)
		if (*c < '0' || *c > '9')
			return false;
	return true;
}

// The files found damaged so far, by place, size and a hash of their bytes. The framework's
// table and the toolkit's both read "strings.xml" at start-up: a damaged file is reported
// by the first reader only, and the same file with other bytes is reported again.
std::set<std::string>& KnownDamaged()
{
	static std::set<std::string> files;
	return files;
}

std::string DamageKey(str const& name, char const* bytes, size_t size)
{
	TResourceEntry where = TFile::TranslateResource(name, true);
	uint64_t hash = 0xCBF29CE484222325ull; // FNV-1a
	for (size_t i = 0; i < size; ++i)
		hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 0x100000001B3ull;
	std::string key = where.mKind == TResourceEntry::kDiskFile ? where.mPath.c_str() : name.c_str();
	return key + "|" + std::to_string(size) + "|" + std::to_string(hash);
}

uint32_t ParameterNumber(str const& digits)
{
	uint32_t n = 0;
	for (char const* c = digits.c_str(); *c && n <= kMaxParameterNumber; ++c)
		n = n * 10 + uint32_t(*c - '0');
	return n;
}

} // namespace

char const* GetRowString(char const* rowEnd, char const* start, str* cell)
{
	char const* data = FindIn(start, rowEnd, "<Data");
	if (!data)
		return nullptr;
	char const* open = FindIn(data + 5, rowEnd, ">");
	if (!open)
		return nullptr;
	char const* text = open + 1;
	char const* close = FindIn(text, rowEnd, "<");
	char const* textEnd = close ? close : rowEnd;
	if (cell) {
		std::string decoded = DecodeCell(text, textEnd);
		*cell = str(decoded.c_str(), uint32_t(decoded.size()));
	}
	return close ? close + 1 : rowEnd;
}

TStringTable::TStringTable() = default;

TStringTable::~TStringTable()
{
	mTable.clear();
}

bool TStringTable::LoadStringTable(str name)
{
	mTable.clear();
	return MergeStringTable(name);
}

bool TStringTable::MergeStringTable(str name)
{
	TFileHandle file = qm_open(name.c_str(), kFileReadBinary);
	if (!file) {
		// A program may do without a table, so a missing one is left to the program to tell;
		// a folder in its place is never right. (Both readers ask: the line is written once.)
		if (TFile::WhyUnreadable(name) != str("missing"))
			TFile::ReportUnreadable("String table", name);
		return false;
	}
	int64_t size = file->Size();
	if (size < 0 || size > kMaxFileSize) {
		std::string key = DamageKey(name, nullptr, 0) + "|" + std::to_string(size);
		if (KnownDamaged().insert(key).second)
			WriteDbgError("TStringTable: %s is too large to be a string table; not read", name.c_str());
		return false;
	}
	std::vector<char> bytes(static_cast<size_t>(size));
	size_t got = size > 0 ? qm_read(file.get(), bytes.data(), bytes.size()) : 0;
	bytes.resize(got);
	std::string const damageKey = DamageKey(name, bytes.data(), bytes.size());
	if (KnownDamaged().count(damageKey))
		return false;

	if (bytes.size() >= 4 && std::memcmp(bytes.data(), "ZXML", 4) == 0) {
		std::vector<char> inflated;
		// A damaged block is reported by the inflater, naming the file.
		if (!TXmlNode::InflateZxml(bytes.data(), uint32_t(bytes.size()), inflated, name.c_str())) {
			KnownDamaged().insert(damageKey);
			return false;
		}
		bytes.swap(inflated);
	}

	std::vector<std::pair<str, str>> rows;
	char const* begin = bytes.data();
	char const* end = begin + bytes.size();
	char const* row = FindIn(begin, end, "<Row");
	while (row) {
		char const* next = FindIn(row + 4, end, "<Row");
		char const* rowEnd = next ? next : end;
		str label;
		char const* after = GetRowString(rowEnd, row + 4, &label);
		if (after) {
			str text;
			GetRowString(rowEnd, after, &text);
			rows.emplace_back(label, text);
		}
		row = next;
	}
	if (rows.empty()) {
		KnownDamaged().insert(damageKey);
		WriteDbgError("TStringTable: %s is not a string table (%s); not read", name.c_str(),
			bytes.empty() ? "the file is empty" : "no <Row> with a <Data> cell in it");
		return false;
	}
	// The rows are found by their tags alone, so a file cut short or with a garbled tag still
	// gives most of them; that it is damaged, and where, is told once.
	TXmlNode document;
	TXmlDamage damage;
	document.ParseString(bytes.data(), uint32_t(bytes.size()), &damage);
	if (damage.Found())
		WriteDbgErrorOnce("TStringTable: %s is damaged from line %u: %s; the %u rows that could be "
			"read are used", name.c_str(), unsigned(damage.mLine), damage.mWhat.c_str(),
			unsigned(rows.size()));
	for (auto& entry : rows)
		mTable[entry.first] = entry.second;
	return true;
}

void TStringTable::ForgetDamagedFiles()
{
	KnownDamaged().clear();
}

void TStringTable::ReportMissing(str const& label) const
{
	if (!mQuietMissing)
		WriteDbgWarning(" ##### : Missing string for label '%s'", label.c_str());
}

bool TStringTable::Substitute(str const& name, uint32_t count, str const* params,
	std::string& out) const
{
	if (name.length() == 0) {
		out += '%';
		return true;
	}
	if (AllDigits(name)) {
		uint32_t n = ParameterNumber(name);
		if (n == 0 || n > count || !params)
			return false;
		str const& param = params[n - 1];
		uint32_t length = param.length();
		if (length == 0 || param[0] != '%') {
			out.append(param.c_str(), length);
			return true;
		}
		if (length == 2 && param[1] == '%') {
			out += '%';
			return true;
		}
		// "%NAME%": a reference handed in as a parameter. A lone "%" has no name between
		// two percent signs and fails like any other malformed marker.
		if (length > 2 && param[length - 1] == '%') {
			auto it = mTable.find(param.substr(1, int32_t(length - 2)));
			if (it == mTable.end())
				return false;
			out.append(it->second.c_str(), it->second.length());
			return true;
		}
		return false;
	}
	auto it = mTable.find(name);
	if (it == mTable.end())
		return false;
	out.append(it->second.c_str(), it->second.length());
	return true;
}

str TStringTable::GetString(str label, uint32_t count, str const* params)
{
	auto found = mTable.find(label);
	if (found == mTable.end()) {
		ReportMissing(label);
		return str(kMissing);
	}
	str const text = found->second;
	uint32_t const length = text.length();
	std::string out;
	out.reserve(length);
	for (uint32_t i = 0; i < length;) {
		char c = text[i];
		if (c != '%') {
			out += c;
			++i;
			continue;
		}
		uint32_t close = text.find('%', 0, i + 1);
		if (close == str::kNotFound) {
			WriteDbgWarning("Non-matched percent (%%) escape found in string %s, '%s'", label.c_str(),
				text.c_str());
			// The rest is taken as a marker name, and then copied as plain text too.
			if (!Substitute(text.substr(i + 1), count, params, out)) {
				ReportMissing(label);
				return str(kMissing);
			}
			++i;
			continue;
		}
		if (!Substitute(text.substr(i + 1, int32_t(close - i - 1)), count, params, out)) {
			ReportMissing(label);
			return str(kMissing);
		}
		i = close + 1;
	}

	if (TPlatform::IsEnabled("stringtest")) {
		for (char& byte : out)
			if (byte != ' ')
				byte = 'x';
	}
	return str(out.c_str(), uint32_t(out.size()));
}

str TStringTable::GetString(str label, str p1, str p2, str p3, str p4, str p5)
{
	str const params[5] = {p1, p2, p3, p4, p5};
	return GetString(label, 5, params);
}

void TStringTable::GetFlashStrings(std::list<str>& labels)
{
	bool any = false;
	for (auto const& entry : mTable) {
		if (entry.first.find(str("FLASH_")) == 0) {
			labels.push_back(entry.first);
			any = true;
		}
	}
	if (any)
		return;
	for (auto const& entry : mTable) {
		int first = 0;
		int second = 0;
		if (std::sscanf(entry.first.c_str(), "flash%2d_%2d", &first, &second) >= 1)
			labels.push_back(entry.first);
	}
}
