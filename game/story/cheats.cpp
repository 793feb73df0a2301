#include "game/story/cheats.h"

#include "app/platform.h"
#include "base/config.h"
#include "base/debug.h"
#include "game/levels/debugoverlays.h"
#include "toolkit/core/input.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/ovevent.h"
#include "toolkit/files/savereplay.h"

std::unique_ptr<Cheats> Cheats::sInstance;

Cheats* Cheats::instance()
{
	if (!sInstance)
		sInstance.reset(new Cheats());
	return sInstance.get();
}

void Cheats::deleteInstance()
{
	sInstance.reset();
	// The switches start off again with the next cheat keys.
	DebugOverlays::deleteInstance();
}

Cheats::Cheats()
	: typed("        "), blank("        ")
{
	static_assert(sizeof("        ") - 1 == kTypedLength);
}

void Cheats::messageCallback(OvGUI::OvEvent& e)
{
	bool wDown = OvGUI::Input::instance()->isDown(OvGUI::Key::kW);

	if (cheatsOn && e.type == OvGUI::OvEvent::kKeyPressed) {
		if (wDown)
			toggleSwitch(e.key);
		if (e.key == OvGUI::Key::kGrave) {
			// Logged, so that whatever drives the game from outside knows where the keys it
			// types will go.
			if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny()) {
				manager->setConsolePromptOpen(!manager->getConsolePromptOpen());
				WriteDbg("Console %s", manager->getConsolePromptOpen() ? "open" : "closed");
			}
			typed = blank;
		}
	}

	if (e.type == OvGUI::OvEvent::kCharTyped && e.codePoint >= kFirstTypedChar &&
		e.codePoint <= kLastTypedChar)
		typeCharacter(static_cast<char>(e.codePoint));
}

void Cheats::toggleSwitch(int key)
{
	using namespace OvGUI;
	DebugOverlays* o = DebugOverlays::instance();
	switch (key) {
	case Key::kDigit2: o->setShowCollisionInfo(!o->getShowCollisionInfo()); break;
	case Key::kDigit3: o->setShowPathfinding(!o->getShowPathfinding()); break;
	case Key::kDigit4: o->setShowGrid(!o->getShowGrid()); break;
	case Key::kDigit5: o->setShowPointerPos(!o->getShowPointerPos()); break;
	case Key::kDigit6:
		o->setDraw800By600Overlay((o->getDraw800By600Overlay() + 1) % kOverlayModes);
		break;
	case Key::kDigit7: o->setShowWorldMapPos(!o->getShowWorldMapPos()); break;
	case Key::kDigit8: o->setShowLoadPosition(!o->getShowLoadPosition()); break;
	case Key::kDigit9: o->setShowSoundTileInfo(!o->getShowSoundTileInfo()); break;
	case Key::kDigit0: o->setShowAmbientSound(!o->getShowAmbientSound()); break;
	default: break;
	}
}

namespace {

// Whether the text ends with the start of the code (one character or more, not all of it):
// the code may be being typed.
bool endsWithStartOf(str const& text, str const& code)
{
	uint32_t const length = text.length();
	uint32_t const codeLength = code.length();
	for (uint32_t n = 1; n < codeLength && n <= length; ++n)
		if (text.substr(length - n) == code.substr(0, n))
			return true;
	return false;
}

} // namespace

void Cheats::typeCharacter(char c)
{
	typed = typed.substr(1) + c;
	// Read each time, so that a changed setting counts at once. An empty code would be found
	// in any text: it disables the cheat keys instead.
	str code = TPlatform::GetConfig(kCheatAccessCode, kDefaultAccessCode);
	// A replay being recorded keeps what was typed only once it is known not to be the code,
	// the same rule as for a password field.
	OvGUI::SaveReplay* replay = OvGUI::SaveReplay::instance();
	if (code.length() == 0 || typed.find(code) == str::kNotFound) {
		if (code.length() == 0 || !endsWithStartOf(typed, code))
			replay->keepTyping();
		return;
	}
	replay->forgetTyping();
	cheatsOn = !cheatsOn;
	typed = blank;
	// The code itself stays out of the log.
	WriteDbg("Cheat keys %s", cheatsOn ? "on" : "off");
}

