#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "base/event.h"
#include "base/str.h"
#include "toolkit/files/replayevent.h"

namespace OvGUI {

// Records a play session in memory (framework events, frame markers, timer readings, the
// random seed) and writes it, when the main loop ends, to the replay file on the desktop.
// Nothing reads these files back.
//
// Replay file, little-endian as BinaryFile writes it; readable and writable by its owner only:
//   int32 version (0), int32 record count, then the records, each a one-byte tag:
//   0  int32 data, int32 modifiers, int32 type, int32 x, int32 y   a framework event
//   1  int8 dx, int8 dy     a pointer move within -127..126 of the previous pointer position
//   2                       a frame marker
//   3  uint32 value         a timer value more than 254 ms after the previous one (or before it)
//   4  uint8 delta          a timer value 0..254 ms after the previous one
//   5  uint32 value         a random seed
// The previous pointer position and timer value start at 0 in every file.
//
// Keys and typed characters are not recorded while a secret (password) field has the
// keyboard, so no password reaches the file: the framework's window manager knows (its own
// password edits by its focus; the toolkit's text inputs tell it).
class SaveReplay {
public:
	static constexpr uint8_t kTagEvent = 0;
	static constexpr uint8_t kTagMouseDelta = 1;
	static constexpr uint8_t kTagFrame = 2;
	static constexpr uint8_t kTagTimer = 3;
	static constexpr uint8_t kTagTimerDelta = 4;
	static constexpr uint8_t kTagSeed = 5;

	static SaveReplay* instance();
	static void deleteInstance();

	bool isSaving() const { return saving; }
	bool isLoading() const { return loading; }
	bool isActive() const { return saving || loading; }
	bool hasEvents() const { return !events.empty(); }
	void setSaving(bool on) { saving = on; }
	uint32_t getLastTime() const { return lastTime; }
	void setLastTime(uint32_t t) { lastTime = t; }
	int32_t getLastMouseX() const { return lastMouseX; }
	int32_t getLastMouseY() const { return lastMouseY; }
	void setLastMouse(int32_t x, int32_t y)
	{
		lastMouseX = x;
		lastMouseY = y;
	}
	// Records the event types 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 18 and 19; others are dropped.
	void addTEvent(TEvent& e);
	void addUpdateEvent();
	void addTimerSave(uint32_t t);
	void addRandomSeed(uint32_t seed);
	// Moves the first record into out; false when there is none.
	bool getEvent(ReplayEvent& out);
	// Writes the whole recording; false when the file cannot be written.
	bool writeBinary();

	str getFileName() const { return fileName; }
	size_t getEventCount() const { return events.size(); }

private:
	SaveReplay();
	SaveReplay(SaveReplay const&) = delete;
	SaveReplay& operator=(SaveReplay const&) = delete;

	str fileName;
	bool saving = false;
	bool loading = false;
	std::list<ReplayEvent> events;
	uint32_t lastTime = 0;
	int32_t lastMouseX = 0;
	int32_t lastMouseY = 0;
	static std::unique_ptr<SaveReplay> sInstance;
};

} // namespace OvGUI
