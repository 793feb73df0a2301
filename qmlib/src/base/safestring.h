#pragma once

#include "base/str.h"

// Whether a text can be taken as single-byte text: true when it is empty or none of its
// bytes is above 191, that is, it holds no lead byte of a multi-byte UTF-8 sequence. Text
// edits outside UTF-8 mode accept a pasted text only when it is safe. (A zero byte before
// the end would count as unsafe; a `str` ends at its first zero byte, so it holds none.)
bool SafeString(str text);
