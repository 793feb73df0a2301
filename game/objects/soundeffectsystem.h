#pragma once

#include <functional>
#include <map>
#include <memory>

#include "base/str.h"

class SoundEffect;
class SoundEffectLoop;
struct lua_State;

// The game's short and looping effect sounds by name, read once from "soundeffects.xml" in
// the sounds folder when the singleton is first used:
//
//   <soundeffects>                            (the root's name is not checked)
//     <sound name="opendoor">                 a one-shot effect; no name: skipped
//       <sample filename="door1" volume="0.8"/>   file below the sounds folder without
//                                                 ".ogg"; volume 1.0 when absent; no
//                                                 filename: the sample is skipped
//     </sound>
//     <loopsound name="rain" filename="rain" num="2" volume="0.5"/>
//                                             a loop of num channels (1 when absent); no
//                                             name or filename: skipped
//   </soundeffects>
//
// A name given twice keeps the later definition; effects and loops have separate names. A
// missing or unreadable file leaves both tables empty: every play is then silent. A file name
// that would leave the sounds folder (see isSoundFileName) gives a sample without sound: it
// is kept in its place but plays nothing, and the file's reading logs one error for all such
// names.
class SoundEffectSystem {
public:
	static SoundEffectSystem* instance();
	static void deleteInstance();
	static constexpr char const* kFileName = "soundeffects.xml";

	// Null for a name that is not defined.
	SoundEffect* getSoundEffect(str name) const;
	SoundEffectLoop* getSoundEffectLoop(str name) const;
	// Plays the named effect; nothing for an unknown name.
	void playSoundEffect(str name, float volume, float pan);

	// The factor of every effect's and loop's group volume: 1.0 until the options' effect
	// volume is copied, at construction and whenever the options are confirmed. Plays and loop
	// volume changes after the copy use it; what is already playing keeps its volume.
	double getGlobalEffectVolume() const { return globalEffectVolume; }
	void setSoundEffectVolumeFromOptions();
	// Stops every channel of every loop; the loops' users claim channels again afterwards.
	void stopLoopSounds();

	// True for a file name that stays in the sounds folder: not empty, not absolute, no ".."
	// part, no drive or resource form (":"), no query ("?", which would pick another sound
	// group) and no control bytes.
	static bool isSoundFileName(str const& fileName);
	// The sounds folder + fileName + ".ogg"; empty for a name isSoundFileName refuses.
	static str soundPath(str const& fileName);

	std::map<str, std::unique_ptr<SoundEffect>> const& getSoundEffects() const { return effects; }
	std::map<str, std::unique_ptr<SoundEffectLoop>> const& getSoundEffectLoops() const
	{
		return loops;
	}

	// Told of every sample that starts to play: the effect's name, the sample's index, the
	// requested volume and pan. For tools and tests that need to hear what was played.
	using PlayListener = std::function<void(str const& effect, int sample, float volume, float pan)>;
	static void setPlayListener(PlayListener listener);
	static void notifyPlay(str const& effect, int sample, float volume, float pan);

	// Script function playSound(name, volume): volume 1.0 when the second argument is not a
	// number; pan 0.
	static int luaPlaySound(lua_State* L);

	~SoundEffectSystem();

private:
	SoundEffectSystem();
	void readXML();

	static std::unique_ptr<SoundEffectSystem> sInstance;
	static PlayListener sPlayListener;

	double globalEffectVolume = 1.0;
	std::map<str, std::unique_ptr<SoundEffect>> effects;
	std::map<str, std::unique_ptr<SoundEffectLoop>> loops;
};
