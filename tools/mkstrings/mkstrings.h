#pragma once

#include <string>

// Turns a list of texts into the spreadsheet XML that the string table reads (the format is
// documented beside its reader, qmlib/src/xml/stringtable.h).
//
// The list is UTF-8 text, one entry per line: the label, one tab, the text. Blank lines and
// lines starting with "#" are skipped; a trailing carriage return is dropped. In the text,
// "\n" stands for a line feed, "\t" for a tab and "\\" for a backslash; any other byte
// after a backslash is an error. Labels are not empty, hold no blank, tab, "&", "<", ">"
// or control byte, and appear once.
//
// The output is one worksheet with one row per entry, in list order. "&", "<" and ">" are
// written as entities, control bytes as byte references ("&#10;"), so the reader gets every
// text back byte for byte.

// False, with a message naming the line in *error, for a malformed list.
bool TsvToSpreadsheet(std::string const& tsv, std::string* xml, std::string* error);
