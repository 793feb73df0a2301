// mkstrings: makes the string table "strings.xml" from a tab-separated list of texts.
//   mkstrings <list.tsv> <strings.xml>
#include "converter.h"
#include "mkstrings.h"

int main(int argc, char** argv)
{
	return RunFileConverter(argc, argv, "mkstrings", "<list.tsv> <strings.xml>", TsvToSpreadsheet);
}
