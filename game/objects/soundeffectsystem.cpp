/*
 * Builds the tables of named effects and loops from the XML file and is the entry point for
 * playing them. The first call of instance creates the object, which copies the options' volume
 * and then reads the file; the samples get their paths from soundPath, which yields an empty
 * string for a refused name. Playing looks the name up and leaves the choice of sample to the
 * effect, which reports back through notifyPlay. The listener is static, so it outlasts
 * deleteInstance.
 */
#include "game/objects/soundeffectsystem.h"

#include "game/objects/soundeffect.h"
#include "game/objects/soundeffectloop.h"
#include "game/levels/options.h"
#include "base/activity.h"
#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "script/luabind.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

#include <lua.hpp>

std::unique_ptr<SoundEffectSystem> SoundEffectSystem::sInstance;
SoundEffectSystem::PlayListener SoundEffectSystem::sPlayListener;

namespace {

// Loops of more channels than this are cut to it: a channel is a source of the sound device.
constexpr int kMaxLoopChannels = 32;

} // namespace

SoundEffectSystem* SoundEffectSystem::instance()
{
	if (!sInstance) {
		// sInstance is set before readXML runs, so a call of instance() during the reading gets
		// this object instead of starting another.
		sInstance.reset(new SoundEffectSystem());
		sInstance->readXML();
	}
	return sInstance.get();
}

void SoundEffectSystem::deleteInstance()
{
	// The next call of instance() builds a new object and reads the file again, so pointers to
	// effects or loops must not be kept across this.
	sInstance.reset();
}

SoundEffectSystem::SoundEffectSystem()
{
	setSoundEffectVolumeFromOptions();
}

// Defined here because the maps' unique_ptrs need the complete SoundEffect and SoundEffectLoop
// types, which the header only declares.
SoundEffectSystem::~SoundEffectSystem() = default;

void SoundEffectSystem::setSoundEffectVolumeFromOptions()
{
	globalEffectVolume = Options::instance()->getSoundEffectVolume();
}

bool SoundEffectSystem::isSoundFileName(str const& fileName)
{
	uint32_t n = fileName.length();
	if (n == 0 || fileName[0] == '/' || fileName[0] == '\\')
		return false;
	uint32_t partStart = 0;
	// Runs one step past the end with a pretended '/', so that the last part is checked too:
	// "a/.." is refused although no separator follows the dots.
	for (uint32_t i = 0; i <= n; ++i) {
		char c = i < n ? fileName[i] : '/';
		// The cast keeps bytes from 0x80 up, such as those of UTF-8 letters, from counting as
		// negative and being refused where char is signed.
		if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ':' || c == '?')
			return false;
		if (c == '/' || c == '\\') {
			// Only a part of exactly two dots is refused; "..b" has length 3 and passes.
			if (i - partStart == 2 && fileName[partStart] == '.' && fileName[partStart + 1] == '.')
				return false;
			partStart = i + 1;
		}
	}
	return true;
}

str SoundEffectSystem::soundPath(str const& fileName)
{
	if (!isSoundFileName(fileName))
		return str();
	return OvGUI::Pathnames::instance()->getSound() + fileName + str(".ogg");
}

void SoundEffectSystem::readXML()
{
	str path = OvGUI::Pathnames::instance()->getSound() + str(kFileName);
	int refused = 0;
	str firstRefused;
	auto check = [&](str const& fileName) {
		// The counter goes up only for refused names, and the first of them is kept for the
		// message.
		if (!isSoundFileName(fileName) && refused++ == 0)
			firstRefused = fileName;
	};
	OvGUI::XmlDocument::forEachRootChild(path, false, "", [&](OvGUI::XmlElement& child) {
		str kind = child.getName();
		str name;
		// The query functions return true on failure, so this branch is the one without a name.
		if (child.queryStringAttribute("name", name)) {
			TDbgFileReport::Note("a %s without a name; skipped", kind.c_str());
			return;
		}
		// Each sound is a step of the start for the close watch (its files are read and
		// checked, which a busy machine may make slow): a sign of work, and what a read that
		// does not come back was busy with.
		TActivity loading(("loading the sound " + name).c_str());
		if (kind == str("sound")) {
			auto effect = std::make_unique<SoundEffect>(name);
			child.resetIterateChildren();
			for (OvGUI::XmlElement sample = child.iterateChildren("sample"); sample.isValid();
				 sample = child.iterateChildren("sample")) {
				str fileName;
				if (sample.queryStringAttribute("filename", fileName))
					continue;
				// The query's result is ignored: an absent volume leaves the default set here.
				float volume = 1.0f;
				sample.queryFloatAttribute("volume", volume);
				check(fileName);
				effect->addSample(fileName, volume);
			}
			// Assigning over an earlier definition destroys it, and its samples' destructors stop
			// what they play.
			effects[name] = std::move(effect);
		} else if (kind == str("loopsound")) {
			str fileName;
			if (child.queryStringAttribute("filename", fileName))
				return;
			int num = 1;
			child.queryIntAttribute("num", num);
			float volume = 1.0f;
			child.queryFloatAttribute("volume", volume);
			auto loop = std::make_unique<SoundEffectLoop>(name);
			// The channels share one file name, so it is checked once, and not at all when num
			// creates no channel.
			if (num > 0)
				check(fileName);
			// A num of 40 gives 32 channels; 0 or less gives a loop that exists by name but whose
			// play returns -1.
			for (int i = 0; i < num && i < kMaxLoopChannels; ++i)
				loop->addSample(fileName, volume);
			loops[name] = std::move(loop);
		}
	}, "Sound effects");
	if (refused > 0)
		WriteDbgError("%s: %d sound file name(s) outside the sounds folder play nothing (first: "
			"\"%s\")", path.c_str(), refused, firstRefused.c_str());
}

SoundEffect* SoundEffectSystem::getSoundEffect(str name) const
{
	auto it = effects.find(name);
	return it == effects.end() ? nullptr : it->second.get();
}

SoundEffectLoop* SoundEffectSystem::getSoundEffectLoop(str name) const
{
	auto it = loops.find(name);
	return it == loops.end() ? nullptr : it->second.get();
}

void SoundEffectSystem::playSoundEffect(str name, float volume, float pan)
{
	if (SoundEffect* effect = getSoundEffect(name))
		effect->play(volume, pan);
}

void SoundEffectSystem::stopLoopSounds()
{
	for (auto& [name, loop] : loops)
		loop->stopAllSamples();
}

void SoundEffectSystem::setPlayListener(PlayListener listener)
{
	sPlayListener = std::move(listener);
}

void SoundEffectSystem::notifyPlay(str const& effect, int sample, float volume, float pan)
{
	if (sPlayListener)
		sPlayListener(effect, sample, volume, pan);
}

int SoundEffectSystem::luaPlaySound(lua_State* L)
{
	str name = LuaBind::GetString(L, 1);
	// lua_type is used because lua_isnumber also accepts numeric strings: the string "0.5" plays
	// at 1.0 here.
	float volume = lua_type(L, 2) == LUA_TNUMBER ? float(lua_tonumber(L, 2)) : 1.0f;
	instance()->playSoundEffect(name, volume, 0.0f);
	return 0;
}
