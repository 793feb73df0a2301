#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tktest {

// A string table in the spreadsheet form the framework reads: one row per label and text.
inline std::string Spreadsheet(std::vector<std::pair<std::string, std::string>> const& rows)
{
	std::string out = "<Workbook><Worksheet><Table>\n";
	for (auto const& [label, text] : rows)
		out += "<Row><Cell><Data ss:Type=\"String\">" + label +
			"</Data></Cell><Cell><Data ss:Type=\"String\">" + text + "</Data></Cell></Row>\n";
	return out + "</Table></Worksheet></Workbook>\n";
}

} // namespace tktest
