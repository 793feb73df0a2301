/*
 * Collects a session's events in one list, in the order they happened, and writes them out
 * together at the end. The add methods do not look at the saving flag, so callers test isSaving()
 * first. A marker into the list separates settled records from provisional typing: keepTyping
 * moves it to the end, and forgetTyping erases the typing behind it.
 */
#include "toolkit/files/savereplay.h"

#include "app/platform.h"
#include "base/debug.h"
#include "window/windowmanager.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/files/pathnames.h"

#include <algorithm>
#include <iterator>

namespace OvGUI {

std::unique_ptr<SaveReplay> SaveReplay::sInstance;

namespace {

// The keys typed now go to a password field.
bool secretInputFocus()
{
	TWindowManager* wm = TWindowManager::GetInstance();
	return wm && wm->HasSecretInputFocus();
}

bool isTyping(TEvent const& e)
{
	return e.mType == TEvent::kKeyDown || e.mType == TEvent::kKeyUp || e.mType == TEvent::kChar;
}

} // namespace

SaveReplay* SaveReplay::instance()
{
	if (!sInstance)
		sInstance.reset(new SaveReplay());
	return sInstance.get();
}

void SaveReplay::deleteInstance()
{
	sInstance.reset();
}

SaveReplay::SaveReplay() : fileName(Pathnames::instance()->getDesktop() + "sabrenautsreplay") {}

void SaveReplay::setSaving(bool on)
{
	if (on && !TPlatform::IsEnabled(TPlatform::kCheatMode)) {
		WriteDbgWarning("SaveReplay: recording a replay needs cheat mode; it stays off");
		on = false;
	}
	saving = on;
}

void SaveReplay::keepTyping()
{
	if (!events.empty())
		lastSettled = std::prev(events.end());
}

void SaveReplay::forgetTyping()
{
	// Without a settled record the whole list is provisional.
	auto at = lastSettled ? std::next(*lastSettled) : events.begin();
	// Keys pressed and not yet released within the provisional part. Down 65, up 65, down 66
	// leaves only 66 here, and the release of 66 is then dropped by addTEvent when it arrives.
	std::vector<int32_t> pressed;
	while (at != events.end()) {
		if (at->kind != ReplayEvent::kFrameworkEvent || !isTyping(at->event)) {
			++at;
			continue;
		}
		TEvent const& e = at->event;
		if (e.mType == TEvent::kKeyDown) {
			pressed.push_back(e.mData);
		} else if (e.mType == TEvent::kKeyUp) {
			// The release of a key pressed before the typing settled belongs to kept typing.
			auto released = std::find(pressed.begin(), pressed.end(), e.mData);
			if (released == pressed.end()) {
				++at;
				continue;
			}
			pressed.erase(released);
		}
		// A list's erase leaves other iterators valid, so lastSettled survives.
		at = events.erase(at);
	}
	forgottenKeys.insert(forgottenKeys.end(), pressed.begin(), pressed.end());
	// The records left over, such as frame markers, become settled, so the next call starts after
	// them.
	keepTyping();
}

void SaveReplay::addTEvent(TEvent& e)
{
	switch (e.mType) {
	case TEvent::kKeyUp: {
		// Checked before the password focus, so the entry is used up even while a password field
		// has the keyboard. Otherwise it would swallow a later release of the same key.
		auto forgotten = std::find(forgottenKeys.begin(), forgottenKeys.end(), e.mData);
		if (forgotten != forgottenKeys.end()) {
			forgottenKeys.erase(forgotten);
			return;
		}
		if (secretInputFocus())
			return;
		break;
	}
	case TEvent::kKeyDown:
	case TEvent::kChar:
		if (secretInputFocus())
			return;
		break;
	case TEvent::kCloseRequested:
	case TEvent::kQuit:
	case TEvent::kMouseDown:
	case TEvent::kMouseExtended:
	case TEvent::kMouseUp:
	case TEvent::kMouseMove:
	case TEvent::kMouseLeave:
	case TEvent::kActivate:
	case TEvent::kDisplaySwitched:
		break;
	default:
		return;
	}
	ReplayEvent record;
	record.kind = ReplayEvent::kFrameworkEvent;
	record.event = e;
	events.push_back(record);
}

void SaveReplay::addUpdateEvent()
{
	ReplayEvent record;
	record.kind = ReplayEvent::kFrameMarker;
	events.push_back(record);
}

void SaveReplay::addTimerSave(uint32_t t)
{
	ReplayEvent record;
	record.kind = ReplayEvent::kTimerValue;
	record.value = t;
	events.push_back(record);
}

void SaveReplay::addRandomSeed(uint32_t seed)
{
	ReplayEvent record;
	record.kind = ReplayEvent::kRandomSeed;
	record.value = seed;
	events.push_back(record);
}

bool SaveReplay::getEvent(ReplayEvent& out)
{
	if (events.empty())
		return false;
	// The marker would dangle once its record is popped. Clearing it keeps the meaning, since
	// every record left came after it.
	if (lastSettled && *lastSettled == events.begin())
		lastSettled.reset();
	out = events.front();
	events.pop_front();
	return true;
}

bool SaveReplay::writeBinary()
{
	// Records are encoded against these values, so they must be reset before each write. The list
	// itself is not emptied.
	lastTime = 0;
	lastMouseX = 0;
	lastMouseY = 0;
	BinaryFile f;
	if (!f.openPrivateWriteFile(fileName)) {
		WriteDbgError("SaveReplay: %s cannot be opened for writing", fileName.c_str());
		return false;
	}
	f.writeInt(0);
	f.writeInt(static_cast<int32_t>(events.size()));
	for (ReplayEvent const& record : events)
		record.writeBinary(f);
	return f.close();
}

} // namespace OvGUI
