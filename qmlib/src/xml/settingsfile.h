#pragma once

#include "base/str.h"

// Reads a settings file into the configuration. The file is XML (plain or "ZXML") whose
// root element "settings" holds one child element per entry:
//
//   <settings>
//       <utf8mode>1</utf8mode>
//       <site>scores.example.org</site>
//   </settings>
//
// Each child becomes TPlatform::SetConfig(child name, child content), in document order,
// so a repeated name keeps its last value. Attributes are ignored, and so are comments,
// declarations and document types, which are not entries.
//
// Returns true when the file had a "settings" element; a missing file or element changes
// nothing. A file that is there but is not XML (empty, binary, not starting with "<"), is a
// damaged "ZXML" block or has no "settings" element is reported in one error line naming
// the file and what is wrong, and changes nothing either.
bool LoadSettingsFile(str name);
