#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "base/str.h"

// Labels to the texts the player sees, with parameters and references substituted.
//
// File format: a spreadsheet saved as XML by a spreadsheet program (plain or "ZXML", see
// xmlnode.h). Only this much of it is read:
//   - every "<Row" starts a row, which runs to the next "<Row" or the end of the file;
//   - inside a row the first "<Data" starts the label cell, the next "<Data" after it the
//     text cell; a cell's text is everything between the first ">" after its "<Data" and
//     the next "<";
//   - "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and byte references "&#N;" (low 8 bits of
//     the decimal N, so "&#10;" is a line feed) in a cell are decoded; other "&" stay.
// Worksheets, styles, cell indexes and every other tag are ignored; rows of all worksheets
// are taken. A row without a "<Data" is skipped; a row with a label and no second cell gives
// the label an empty text. Example:
//
//   <Workbook><Worksheet><Table>
//     <Row><Cell><Data ss:Type="String">SCORE</Data></Cell>
//          <Cell><Data ss:Type="String">Score: %1% of %2%</Data></Cell></Row>
//   </Table></Worksheet></Workbook>
//
// Texts hold markers between two "%": "%%" is a percent sign, "%N%" the parameter N
// (1-based), "%NAME%" the text of the label NAME (inserted as it stands). A parameter that
// is itself "%%" or "%NAME%" is resolved the same way. A marker that cannot be filled makes
// the whole text "#####".
//
// Main thread only.
class TStringTable {
public:
	// The text of a missing label or a failed substitution.
	static constexpr char kMissing[] = "#####";
	// Files larger than this are not read as string tables.
	static constexpr int64_t kMaxFileSize = 64 * 1024 * 1024;

	TStringTable();
	~TStringTable();
	TStringTable(TStringTable const&) = delete;
	TStringTable& operator=(TStringTable const&) = delete;

	// Empties the table, then merges the file.
	bool LoadStringTable(str name);
	// Adds the rows of the file; a label already present takes the file's text. False when
	// the file cannot be opened, or is damaged: too large, a damaged "ZXML" block, or no
	// string table at all (not one row with a label cell); the table is then unchanged. A
	// damaged file is reported in one error line naming it and what is wrong, once however
	// many tables read it.
	bool MergeStringTable(str name);
	// Forgets the damaged files reported so far, so that the next read of one reports it
	// again. The platform calls it as it shuts the file system down: a platform made after it
	// starts afresh.
	static void ForgetDamagedFiles();

	// The text of the label with the markers substituted; count parameters in params (null
	// when count is 0). With the configuration value "stringtest" non-zero, every byte of a
	// found text that is not a blank reads "x".
	str GetString(str label, uint32_t count, str const* params);
	// The same with five parameters, so that "%1%" to "%5%" always name one (an empty one
	// substitutes as nothing).
	str GetString(str label, str p1 = str(), str p2 = str(), str p3 = str(), str p4 = str(),
		str p5 = str());

	// Appends the labels meant for the movie panel: those beginning with "FLASH_", in label
	// order, or when there is none, those of the form "flash<number>_<number>".
	void GetFlashStrings(std::list<str>& labels);

	// True when the table holds the label (also with an empty text).
	bool HasString(str label) const { return mTable.count(label) != 0; }
	size_t GetCount() const { return mTable.size(); }
	void Clear() { mTable.clear(); }

	// When set, missing labels are not reported in the debug log.
	bool mQuietMissing = false;

private:
	// Appends the text of the marker name to out; false when it cannot be filled.
	bool Substitute(str const& name, uint32_t count, str const* params, std::string& out) const;
	void ReportMissing(str const& label) const;

	std::map<str, str> mTable;
};

// Reads one cell of a row: finds "<Data" at or after start and before rowEnd, takes the
// text after its ">" up to the next "<" (or rowEnd) into *cell, decoded. Returns the position
// just after the "<" that ends the text (rowEnd when the row ends first), or null when the
// row holds no further cell.
char const* GetRowString(char const* rowEnd, char const* start, str* cell);
