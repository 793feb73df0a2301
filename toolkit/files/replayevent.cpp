/*
 * Turns one recorded event into its tagged bytes. Pointer moves and timer values are stored
 * relative to the previous ones kept in SaveReplay, so records must be written in recording order.
 */
#include "toolkit/files/replayevent.h"

#include "toolkit/files/binaryfile.h"
#include "toolkit/files/savereplay.h"

namespace OvGUI {

void ReplayEvent::writeBinary(BinaryFile& f) const
{
	SaveReplay* replay = SaveReplay::instance();
	switch (kind) {
	case kFrameworkEvent: {
		if (event.mType == TEvent::kMouseMove) {
			// Subtracting in 64 bits keeps far-apart positions from overflowing. A move from (100,
			// 100) to (103, 98) is stored as 3 and -2, three bytes instead of 21.
			int64_t dx = static_cast<int64_t>(event.mX) - replay->getLastMouseX();
			int64_t dy = static_cast<int64_t>(event.mY) - replay->getLastMouseY();
			replay->setLastMouse(event.mX, event.mY);
			if (dx >= -127 && dx <= 126 && dy >= -127 && dy <= 126) {
				f.writeUnsignedChar(SaveReplay::kTagMouseDelta);
				f.writeChar(static_cast<char>(static_cast<int8_t>(dx)));
				f.writeChar(static_cast<char>(static_cast<int8_t>(dy)));
				return;
			}
		}
		f.writeUnsignedChar(SaveReplay::kTagEvent);
		f.writeInt(event.mData);
		f.writeInt(event.mModifiers);
		f.writeInt(event.mType);
		f.writeInt(event.mX);
		f.writeInt(event.mY);
		return;
	}
	case kFrameMarker:
		f.writeUnsignedChar(SaveReplay::kTagFrame);
		return;
	case kTimerValue: {
		// Unsigned wraparound sends a clock that went back to the full form: 990 after 1000 gives
		// 4294967286.
		uint32_t delta = value - replay->getLastTime();
		if (delta <= 254) {
			f.writeUnsignedChar(SaveReplay::kTagTimerDelta);
			f.writeUnsignedChar(static_cast<unsigned char>(delta));
		} else {
			f.writeUnsignedChar(SaveReplay::kTagTimer);
			f.writeUnsignedLong(value);
		}
		replay->setLastTime(value);
		return;
	}
	case kRandomSeed:
		f.writeUnsignedChar(SaveReplay::kTagSeed);
		f.writeUnsignedLong(value);
		return;
	}
}

} // namespace OvGUI
