#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <vector>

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
// Recording is a developer's tool: it can be switched on only in cheat mode (the setting
// "cheatmode"), since the file holds every key typed and lies outside the game's folders.
//
// Keys and typed characters are not recorded while a secret (password) field has the
// keyboard, so no password reaches the file: the framework's window manager knows (its own
// password edits by its focus; the toolkit's text inputs tell it). A secret typed anywhere,
// such as the game's cheat access code, cannot be known until its last character: the keys
// and characters recorded since the typing last settled stay provisional, and the game that
// watches the typing keeps them (keepTyping) or takes them out again, with the releases of
// their keys still to come (forgetTyping).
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
	// On only in cheat mode; otherwise it stays off, with a debug line.
	void setSaving(bool on);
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
	// The keys and characters recorded so far are no secret: they stay.
	void keepTyping();
	// The keys and characters recorded since the last keepTyping typed a secret: they go,
	// and so do the releases, still to come, of the keys among them. The release of a key
	// pressed before then stays.
	void forgetTyping();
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
	// The last record recorded before the typing settled; none: every record is provisional.
	std::optional<std::list<ReplayEvent>::iterator> lastSettled;
	// Keys whose press was taken out with a secret: their next release goes too.
	std::vector<int32_t> forgottenKeys;
	uint32_t lastTime = 0;
	int32_t lastMouseX = 0;
	int32_t lastMouseY = 0;
	static std::unique_ptr<SaveReplay> sInstance;
};

} // namespace OvGUI
