/*
 * Turns the list into XML in one pass: the input is cut into lines, and each entry's label is
 * checked before its text is unescaped and both are escaped for XML. Rows gather in a local
 * string, and *xml is assigned after the last line has passed, so a failed call leaves it as it
 * was. The first bad line ends the run.
 */
#include "mkstrings.h"

#include <set>
#include <vector>

namespace {

// Blank lines are kept, so that index + 1 is the line number in messages. A final line feed adds
// no line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(std::string const& text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		std::string line = text.substr(start, end - start);
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		lines.push_back(line);
		start = end + 1;
	}
	return lines;
}

bool Unescape(std::string const& in, std::string* out)
{
	out->clear();
	for (size_t i = 0; i < in.size(); ++i) {
		if (in[i] != '\\') {
			*out += in[i];
			continue;
		}
		// Steps onto the byte after the backslash, so both are consumed as a pair: two backslashes
		// and an n give a backslash and an n, not a line feed.
		if (++i == in.size())
			return false;
		switch (in[i]) {
		case 'n': *out += '\n'; break;
		case 't': *out += '\t'; break;
		case '\\': *out += '\\'; break;
		default: return false;
		}
	}
	return true;
}

bool IsPlainLabel(std::string const& label)
{
	if (label.empty())
		return false;
	// Unsigned, because UTF-8 bytes from 0x80 up could be negative as plain char and fail the test
	// against the blank.
	for (unsigned char c : label)
		if (c <= ' ' || c == 0x7F || c == '&' || c == '<' || c == '>')
			return false;
	return true;
}

std::string Escape(std::string const& text)
{
	std::string out;
	for (unsigned char c : text) {
		switch (c) {
		case '&': out += "&amp;"; break;
		case '<': out += "&lt;"; break;
		case '>': out += "&gt;"; break;
		default:
			if (c < 0x20 || c == 0x7F)
				out += "&#" + std::to_string(c) + ";";
			else
				out += char(c);
		}
	}
	return out;
}

} // namespace

bool TsvToSpreadsheet(std::string const& tsv, std::string* xml, std::string* error)
{
	std::string rows;
	std::set<std::string> seen;
	std::vector<std::string> lines = SplitLines(tsv);
	for (size_t n = 0; n < lines.size(); ++n) {
		std::string const& line = lines[n];
		std::string where = "line " + std::to_string(n + 1) + ": ";
		if (line.empty() || line[0] == '#')
			continue;
		// The first tab splits the line; later ones stay in the text.
		size_t tab = line.find('\t');
		if (tab == std::string::npos) {
			*error = where + "no tab between label and text";
			return false;
		}
		std::string label = line.substr(0, tab);
		std::string text;
		if (!IsPlainLabel(label)) {
			*error = where + "the label is empty or holds a blank, markup or control byte";
			return false;
		}
		if (!seen.insert(label).second) {
			*error = where + "the label " + label + " appears twice";
			return false;
		}
		if (!Unescape(line.substr(tab + 1), &text)) {
			*error = where + "a backslash is not followed by n, t or another backslash";
			return false;
		}
		rows += "   <Row>\n    <Cell><Data ss:Type=\"String\">" + Escape(label) +
		        "</Data></Cell>\n    <Cell><Data ss:Type=\"String\">" + Escape(text) +
		        "</Data></Cell>\n   </Row>\n";
	}
	*xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
	       "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
	       " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
	       " <Worksheet ss:Name=\"Strings\">\n"
	       "  <Table>\n" +
	       rows +
	       "  </Table>\n"
	       " </Worksheet>\n"
	       "</Workbook>\n";
	return true;
}
