#include "toolkit/core/ovevent.h"

#include "app/platform.h"
#include "base/event.h"
#include "toolkit/core/input.h"

#include <array>
#include <cstdint>

namespace OvGUI {

namespace {

// Framework types 0 to 22 have a place in the type tables.
constexpr int kTypeTableSize = 23;
constexpr int kNoFrameworkType = -1;

// Framework type of each toolkit type; kNoFrameworkType where a toolkit type has no source.
constexpr std::array<int, kTypeTableSize> kToolkitToFramework = [] {
	std::array<int, kTypeTableSize> table{};
	table.fill(kNoFrameworkType);
	table[OvEvent::kUnused] = TEvent::kUnused;
	table[OvEvent::kMouseMoved] = TEvent::kMouseMove;
	table[OvEvent::kMouseReleased] = TEvent::kMouseUp;
	table[OvEvent::kMousePressed] = TEvent::kMouseDown;
	table[OvEvent::kCharTyped] = TEvent::kChar;
	table[OvEvent::kKeyPressed] = TEvent::kKeyDown;
	table[OvEvent::kKeyReleased] = TEvent::kKeyUp;
	return table;
}();

} // namespace

int OvEvent::toolkitType(int frameworkType, int data)
{
	// Typed text arrives as one of the two character kinds, by the platform's text mode.
	if (frameworkType == TEvent::kUnicodeChar)
		return kCharTyped;
	if (frameworkType == TEvent::kMouseExtended) {
		switch (data) {
		case TPlatform::kVerticalWheelPositive: return kWheelUp;
		case TPlatform::kVerticalWheelNegative: return kWheelDown;
		case TPlatform::kHorizontalWheelPositive: return kWheelLeft;
		case TPlatform::kHorizontalWheelNegative: return kWheelRight;
		default: return kNone;
		}
	}
	// The inverse of the toolkit-to-framework table.
	static int const* inverse = [] {
		static int table[kTypeTableSize];
		for (int& t : table)
			t = kNone;
		for (int t = 0; t < kTypeTableSize; ++t) {
			int f = kToolkitToFramework[size_t(t)];
			if (f >= 0 && f < kTypeTableSize && table[f] == kNone)
				table[f] = t;
		}
		return table;
	}();
	if (frameworkType < 0 || frameworkType >= kTypeTableSize)
		return kNone;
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
