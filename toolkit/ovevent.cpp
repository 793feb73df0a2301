#include "toolkit/ovevent.h"

#include "base/event.h"
#include "toolkit/input.h"

#include <cstdint>

namespace OvGUI {

namespace {

// Framework type of each toolkit type 0..22; -1 where a toolkit type has no source.
constexpr int kToolkitToFramework[23] = {
	2, 8, 7, 5, 13, 11, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

} // namespace

int OvEvent::toolkitType(int frameworkType, int data)
{
	// Typed text arrives as one of the two character kinds, by the platform's text mode.
	if (frameworkType == TEvent::kUnicodeChar)
		return 4;
	if (frameworkType == TEvent::kMouseExtended) {
		switch (data) {
		case 6: return 8;
		case 7: return 9;
		case 4: return 10;
		case 5: return 11;
		default: return -1;
		}
	}
	// The inverse of the toolkit-to-framework table.
	static int const* inverse = [] {
		static int table[23];
		for (int& t : table)
			t = -1;
		for (int t = 0; t < 23; ++t) {
			int f = kToolkitToFramework[t];
			if (f >= 0 && f < 23 && table[f] == -1)
				table[f] = t;
		}
		return table;
	}();
	if (frameworkType < 0 || frameworkType >= 23)
		return -1;
	return inverse[frameworkType];
}

OvEvent::OvEvent(TEvent const& e)
	: type(toolkitType(e.mType, e.mData)), x(e.mX), y(e.mY),
	  character(static_cast<char>(e.mData & 0xff)),
	  shift((e.mModifiers & TEvent::kShiftModifier) != 0),
	  control((e.mModifiers & TEvent::kControlModifier) != 0),
	  option((e.mModifiers & TEvent::kOptionModifier) != 0)
{
	if (e.mType == TEvent::kUnicodeChar) {
		codePoint = e.mData >= 0 && e.mData <= 0x10FFFF ? uint32_t(e.mData) : 0xFFFD;
		character = codePoint < 256 ? static_cast<char>(codePoint) : '?';
	} else if (e.mType == TEvent::kChar) {
		codePoint = static_cast<unsigned char>(e.mData & 0xff);
	}
	// A control character is looked up as its letter ("a" with control arrives as 1).
	Input* input = Input::instance();
	if (!control)
		key = input->keyFromSDK(e.mData);
	else if (e.mData <= INT32_MAX - 64)
		key = input->keyFromSDK(e.mData + 64);
}

} // namespace OvGUI
