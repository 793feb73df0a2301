/*
 * Chooses the music from a list of prioritised requests. Adding, removing or clearing requests
 * only marks the list as changed; the next update picks the winner, fades out what was playing,
 * starts the chosen song and then advances the fades. Each song combines its fade level, its own
 * volume and the music option into the volume of its sound group. Update has to be called
 * regularly, since waits and fades advance nowhere else.
 */
#include "game/objects/prioritymusicplayer.h"

#include "app/platform.h"
#include "game/objects/tsoundhelper.h"
#include "game/levels/options.h"
#include "script/luabind.h"
#include "sound/sound.h"
#include "sound/soundinstance.h"
#include "sound/soundmanager.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

#include <lua.hpp>

// ---- PrioritySong ----

PrioritySong::PrioritySong(str file, str refName, bool fadeIn, double volume)
	: file(file), refName(refName), silent(file.length() == 0), fadeIn(fadeIn), volume(volume)
{
	if (!silent)
		group = TSoundHelper::instance()->getMusicGroupID();
}

PrioritySong::~PrioritySong()
{
	resetVars();
}

// A song that fades in starts at once, over those going out; any other holds back for kWaitTime if
// something was playing. Either way playing is set immediately, so a later choice can still call
// off a song that is only waiting.
void PrioritySong::play(bool othersFading)
{
	if (silent) {
		playing = true;
		return;
	}
	if (fadeIn) {
		// The level rises from where it is: a song chosen again while it fades out turns back.
		startSound();
		fadingIn = true;
		fadingOut = false;
	} else {
		if (othersFading) {
			waiting = true;
			waitTime = 0;
		} else {
			// After a reset the level is still 0 here. The player calls play before it updates the
			// songs, so the level reaches 1 within the same player update.
			startSound();
		}
		fadingIn = false;
		fadingOut = false;
	}
	playing = true;
}

void PrioritySong::fadeOut()
{
	if (silent) {
		resetVars();
		return;
	}
	fadingIn = false;
	fadingOut = true;
	// A song still waiting for the others has not sounded: it stays silent as it goes.
	waiting = false;
}

void PrioritySong::stop()
{
	resetVars();
}

void PrioritySong::update()
{
	if (silent || !playing)
		return;
	double const dt = OvGUI::Timer::instance()->getDeltaT();
	if (waiting) {
		waitTime += dt;
		if (waitTime >= kWaitTime) {
			startSound();
			waiting = false;
		}
	}
	// The level moves by dt, so a whole fade lasts one second of timer time. Rising from 0.9 with
	// a dt of 0.25 gives 1.15, which is cut to 1 and ends the fade.
	if (fadingIn) {
		level += dt;
		if (level >= 1.0) {
			level = 1.0;
			fadingIn = false;
		}
	} else if (fadingOut) {
		level -= dt;
		if (level <= 0.0) {
			// Clears playing as well, so the song is skipped by later updates and no longer counts
			// as fading when another is chosen.
			stop();
			level = 0.0;
		}
	} else {
		// Holds for a waiting song too, so it begins at full level when its wait ends.
		level = 1.0;
	}
	setSDKSoundVolume(level);
}

void PrioritySong::setSDKSoundVolume(double fadeLevel)
{
	if (silent)
		return;
	// Read every frame, so that the options window or a script changes it at once.
	double v = OvGUI::normalizeVolume(Options::instance()->getMusicVolume() * volume * fadeLevel);
	if (v == lastAppliedVolume)
		return;
	TPlatform* platform = TPlatform::GetInstance();
	if (TSoundManager* manager = platform ? platform->GetSoundManager() : nullptr)
		manager->SetTypeVolume(group, float(v));
	lastAppliedVolume = v;
}

void PrioritySong::resetVars()
{
	// Only the running instance goes; the loaded sound is kept for the next start.
	if (instance) {
		instance->Kill();
		instance.reset();
	}
	playing = false;
	waiting = false;
	fadingIn = false;
	fadingOut = false;
	waitTime = 0;
	level = 0;
	lastAppliedVolume = -1;
}

void PrioritySong::startSound()
{
	// A song chosen again during its fade-out still has its instance, which plays on instead of
	// starting over.
	if (instance)
		return;
	if (!sound)
		sound = TSound::Get(OvGUI::Pathnames::instance()->getSound() + file, false, group);
	// A group that was never set plays at the master volume: set it before the sound starts.
	setSDKSoundVolume(level);
	if (sound)
		instance = sound->Play(true);
}

// ---- PriorityMusicPlayer ----

std::unique_ptr<PriorityMusicPlayer> PriorityMusicPlayer::sInstance;

// A row's index is the song's id, used for songs, songIds and the name lookups, so inserting a row
// shifts the ids after it.
PriorityMusicPlayer::Song const PriorityMusicPlayer::kSongs[kNumSongs] = {
	{"tense", "floattense.ogg", true, 0.7},
	{"extratense", "tense2.ogg", false, 0.7},
	{"intense", "tense3.ogg", false, 0.7},
	{"court", "court.ogg", true, 0.5},
	{"overworld", "overworld.ogg", true, 0.5},
	{"combat", "combat.ogg", false, 1.0},
	{"title", "title.ogg", false, 1.0},
	{"float", "float.ogg", true, 1.0},
	{"sad", "sad.ogg", true, 0.8},
	{"homely", "homely.ogg", true, 0.55},
	{"victory", "victory.ogg", true, 1.0},
	{"cardinalsguards", "cardinalsguards.ogg", true, 0.7},
	{"church", "church.ogg", true, 0.6},
	{"cardinal", "cardinal.ogg", true, 0.6},
	{"waterflute", "waterflute.ogg", false, 1.0},
	{"love", "love.ogg", true, 1.0},
	{"ball", "ball.ogg", true, 1.0},
	{"none", nullptr, false, 1.0},
};

PriorityMusicPlayer* PriorityMusicPlayer::instance()
{
	if (!sInstance)
		sInstance.reset(new PriorityMusicPlayer());
	return sInstance.get();
}

void PriorityMusicPlayer::deleteInstance()
{
	sInstance.reset();
}

PriorityMusicPlayer::PriorityMusicPlayer()
{
	for (int id = 0; id < kNumSongs; ++id) {
		Song const& s = kSongs[id];
		songs.push_back(std::make_unique<PrioritySong>(str(s.file), str(s.name), s.fadeIn, s.volume));
		songIds[songs.back()->getRefName()] = id;
	}
}

PriorityMusicPlayer::~PriorityMusicPlayer()
{
	requests.clear();
	songs.clear();
}

int PriorityMusicPlayer::addMusic(int songId, int priority, bool noClear)
{
	++lastRequestId;
	requests.push_back(Request{lastRequestId, songId, priority, noClear});
	changed = true;
	return lastRequestId;
}

int PriorityMusicPlayer::addMusic(str songName, int priority, bool noClear)
{
	return addMusic(stringToID(songName), priority, noClear);
}

void PriorityMusicPlayer::removeMusic(int id)
{
	requests.remove_if([id](Request const& r) { return r.id == id; });
	changed = true;
}

void PriorityMusicPlayer::clearMusic()
{
	// Requests added with noClear survive and compete again in the next update.
	requests.remove_if([](Request const& r) { return !r.noClear; });
	changed = true;
	quota.resetTold();
}

PriorityMusic const* PriorityMusicPlayer::getHighestPriorityMusic() const
{
	PriorityMusic const* chosen = nullptr;
	// Starting at -1 with a strict comparison, a negative priority is never chosen and a tie goes
	// to the older request: of 2, 5 and 5 the second wins.
	int best = -1;
	for (Request const& r : requests) {
		if (r.priority > best) {
			chosen = &r;
			best = r.priority;
		}
	}
	return chosen;
}

void PriorityMusicPlayer::update()
{
	if (changed) {
		// However many requests came and went since the last update, one choice is made. With none
		// to choose, play is not called and the current song carries on.
		if (PriorityMusic const* chosen = getHighestPriorityMusic())
			play(chosen->songId);
		changed = false;
	}
	for (auto& song : songs)
		song->update();
}

void PriorityMusicPlayer::play(int songId)
{
	if (songId < 0 || songId >= kNumSongs)
		songId = kSilentSong;
	bool othersFading = false;
	// This includes the chosen song if it is already playing; its own play call below then cancels
	// the fade-out. A silent choice leaves the others fading with nothing to follow.
	for (auto& song : songs) {
		if (song->isPlaying()) {
			song->fadeOut();
			othersFading = true;
		}
	}
	songs[size_t(songId)]->play(othersFading);
}

PrioritySong* PriorityMusicPlayer::getSong(int id) const
{
	return id >= 0 && id < kNumSongs ? songs[size_t(id)].get() : nullptr;
}

int PriorityMusicPlayer::stringToID(str name) const
{
	auto found = songIds.find(name);
	return found == songIds.end() ? kSilentSong : found->second;
}

str PriorityMusicPlayer::idToString(int id) const
{
	return id >= 0 && id < kNumSongs ? str(kSongs[id].name) : str(kSongs[kSilentSong].name);
}

str PriorityMusicPlayer::getSongFile(int id)
{
	if (id < 0 || id >= kNumSongs || !kSongs[id].file)
		return str();
	return str(kSongs[id].file);
}

// ---- script functions ----

int PriorityMusicPlayer::luaAddMusic(lua_State* L)
{
	str name = LuaBind::GetString(L, 1);
	int priority = OvGUI::roundToInt(LuaBind::GetNumber(L, 2));
	// Only a real boolean true counts: lua_toboolean alone would also take the number 0 as true.
	bool noClear = lua_type(L, 3) == LUA_TBOOLEAN && lua_toboolean(L, 3) != 0;
	lua_pushinteger(L,
		quota.allows(L, "addMusic", requests.size()) ? addMusic(name, priority, noClear) : -1);
	return 1;
}

int PriorityMusicPlayer::luaRemoveMusic(lua_State* L)
{
	removeMusic(OvGUI::roundToInt(LuaBind::GetNumber(L, 1)));
	return 0;
}

int PriorityMusicPlayer::luaGetHighestPriorityMusic(lua_State* L)
{
	// Reports the winning request, which may not be sounding yet if the list changed after the
	// last update.
	PriorityMusic const* chosen = getHighestPriorityMusic();
	str name = idToString(chosen ? chosen->songId : kSilentSong);
	lua_pushstring(L, name.c_str());
	return 1;
}
