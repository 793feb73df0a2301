#include "toolkit/files/savereplay.h"

#include "base/debug.h"
#include "window/windowmanager.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/files/pathnames.h"

namespace OvGUI {

std::unique_ptr<SaveReplay> SaveReplay::sInstance;

namespace {

// The keys typed now go to a password field.
bool secretInputFocus()
{
	TWindowManager* wm = TWindowManager::GetInstance();
	return wm && wm->HasSecretInputFocus();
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

void SaveReplay::addTEvent(TEvent& e)
{
	switch (e.mType) {
	case TEvent::kKeyDown:
	case TEvent::kKeyUp:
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
	out = events.front();
	events.pop_front();
	return true;
}

bool SaveReplay::writeBinary()
{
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
