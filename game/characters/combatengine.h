#pragma once

#include <list>
#include <memory>
#include <vector>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

#include "game/characters/attackdefendanimation.h"
#include "game/characters/combatevent.h"

class CharacterElement;
class Level;
class SoundEffect;

// The sword fights of the session: every character in the fighting state is registered
// here, and once a frame the engine decides who strikes whom, with which animations and
// when the blows land. It also runs the player's concentration lapse: every few seconds of
// fighting one enemy in the player's fight slots sweats, and a click on it in time makes
// the player's next blow at it a heavy hit.
//
// A singleton for one session: the session deletes it at its end, so each session starts
// with no combatants and the lapse settings at their defaults.
//
// Once a frame (update) the engine ages its fight markers, runs the pending combat events,
// draws every fighter's initiative, sorts the fighters by it, runs the lapse and then lets
// each fighter in turn start one exchange with its target: a short pause, or a pair of attack
// and defend animations drawn from the pairings with a clash and, for a hit, the moment the
// gathered virtual damage becomes real damage.
//
// An exchange of no length keeps its fighters busy kMinExchangeTime, so that a pairing of
// animations without length (none, or unknown names, with no delays) cannot let a fighter
// strike every frame; any other exchange keeps its own length.
class CombatEngine {
public:
	static constexpr double kDefaultPlayerAllowClickTime = 1.5;
	static constexpr double kDefaultLapseDamageMultiplier = 18.0;
	// The countdown to a lapse is drawn between these (seconds of the player fighting).
	static constexpr double kMinLapseTime = 2.0;
	static constexpr double kMaxLapseTime = 12.0;
	// The clicked enemy must be struck within this long.
	static constexpr double kLapseHitMaxAge = 1.0;
	// Lifetime of a fight marker.
	static constexpr double kFightMarkerLife = 2.0;
	// How long an exchange or an undefended lunge of no length keeps its attacker busy.
	static constexpr double kMinExchangeTime = 0.25;
	// A pause holds both fighters en garde for a random time in this range.
	static constexpr double kMinPauseTime = 0.01;
	static constexpr double kMaxPauseTime = 0.25;
	// How far ahead an undefended lunge aims at its moving victim, in seconds.
	static constexpr double kLungeLeadTime = 0.184;
	// The initiative of the player striking the enemy it clicked in time.
	static constexpr int kLapseHitInitiative = 1000000;

	// One registered fighter and the watch taken for it (-1 while the session's watch
	// manager is not reached).
	struct CombatCharacter {
		CharacterElement* character;
		int watchId;
	};
	// A recent fight's place, kept kFightMarkerLife seconds.
	struct LevelPos {
		OvGUI::Vector2d pos;
		Level* level;
		double age;
	};

	// The engine, made (its pairings read) and its lapse countdown drawn at the first call.
	static CombatEngine* instance();
	// Makes the engine and reads its pairings file now (a session's start, so that a missing
	// or damaged file is told with the other definitions), but leaves the first draw of the
	// lapse countdown to the first call of instance(): reading a file early takes nothing from
	// the random source, so a seeded session draws the same numbers as one that read it at its
	// first fight.
	static void readDefinitions();
	static void deleteInstance();
	// The engine when it exists; never creates it.
	static CombatEngine* getInstanceIfAny() { return sInstance.get(); }

	CombatEngine(CombatEngine const&) = delete;
	CombatEngine& operator=(CombatEngine const&) = delete;
	~CombatEngine();

	// Appends the fighter (no duplicate test) with an unlimited watch from its game
	// window's watch manager, which keeps it updating outside the active level. Without a
	// game window or watch manager no watch is taken (watchId -1).
	void addCombatant(CharacterElement* c);
	// Forgets the first entry of c, giving its watch back, the pending events that refer to
	// c, and c as the lapsing or clicked enemy.
	void removeCombatant(CharacterElement* c);
	void removeAllReferencesForCharacter(CharacterElement* c) { removeCombatant(c); }
	std::vector<CombatCharacter> const& getCombatants() const { return combatants; }
	// A fight marker at pos in level, age 0.
	void addFightMarker(OvGUI::Vector2d pos, Level* level);
	std::list<std::unique_ptr<LevelPos>> const& getFightMarkers() const { return fightMarkers; }
	// The nearest combatant standing in the level (of equally near ones the later), or null.
	CharacterElement* getClosestCombatant(OvGUI::Vector2d pos, Level* level);
	// The place of the nearest fight: the midpoint of the nearest combatant and its fight
	// target, else the nearest fight marker of the level. False when there is neither.
	bool getClosestFight(OvGUI::Vector2d pos, Level* level, OvGUI::Vector2d& fightPos);
	// Whether the line from the opponent to its fight slot (reaching 10 beyond both ends)
	// crosses the line between another fighter and its target; pairs that include the
	// opponent or the seeker do not count.
	bool slotLineIntersectWithCombatLines(int slot, CharacterElement* opponent,
		CharacterElement* seeker);

	// One combat frame: ages the fight markers (dropping those 2 s old), runs the pending
	// events, orders the combatants by a fresh initiative, runs the lapse (while the player
	// is not among the combatants the countdown is drawn afresh) and lets each combatant in
	// that order consider one exchange with its target.
	void update();
	// The pending combat events, in the order queued.
	std::list<std::unique_ptr<CombatEvent>> const& getCombatEvents() const { return combatEvents; }

	// The lunge that ends an undefended attack of attacker at victim: the attacker turns to
	// where the victim will be in kLungeLeadTime, plays the "lunge_hit" pairing of its
	// facing against defender facing 0 with its clash, and the victim takes the lunge's
	// virtual damage (minRandom 0.2, six times for the player's lunge, three times for
	// others') as real damage when the result is due. The lunge always hits, also without
	// a pairing (then with no animation or sound). Leaves a fight marker at the midpoint.
	// Returns the length in seconds of the attack animation played (0 when none).
	double undefendedLungeHit(CharacterElement* attacker, CharacterElement* victim);

	// Adds the virtual damage amount of the attacker's melee attack against the defender's
	// defence (with minRandom), times multiplier, to the defender. Nothing without both.
	void doVirtualDamage(CharacterElement* attacker, CharacterElement* defender,
		double minRandom, double multiplier);
	// The player clicked combatant k while fighting it or it stands in the player's slots:
	// a click on the lapsing enemy within its window makes it the lapse hit target; a click
	// on the lapse hit target changes nothing; any other click ends the lapse and draws a
	// new countdown.
	void playerClickCombatant(CharacterElement* k);
	// Once the countdown has run out, chooses the lapsing enemy among candidates (the
	// characters in the player's fight slots in slot order; null entries skipped) holding
	// more than 0.15 of their hit points: at random, or the last one named as the override
	// enemy. Starts its click window, or, with no candidate, only draws a new countdown.
	// Nothing while the countdown runs.
	void startConcentrationLapse(std::vector<CharacterElement*> const& slotOccupants);

	// The kinds of exchange, the first index of the pairing table; kPause holds both
	// fighters en garde for a moment instead.
	enum ExchangeType { kPause = -1, kLungeMiss = 0, kLungeHit = 1, kExtend = 2 };
	static constexpr int kNumExchangeTypes = 3;
	// The kind of exchange for the draw r (0..1): a pause below 0.1 unless it is a lapse
	// hit; a hit when it is a lapse hit or the defender's virtual damage is over its
	// threshold; else an extension from 0.2 and a miss below.
	static ExchangeType chooseExchangeType(double r, bool lapseHit, bool defenderOverThreshold);
	// Whether attacker a may start an exchange with t while a lapse hit may be pending.
	// The player striking the clicked enemy uses up the lapse hit ("lapsehit" is heard) and
	// lapseHit becomes true; nobody else strikes the clicked enemy, and nobody strikes the
	// player while the lapse hit is pending.
	bool mayStrike(CharacterElement* a, CharacterElement* t, bool& lapseHit);
	// The virtual damage of one exchange of a against t: a lapse hit has minRandom 0.5 and
	// the lapse multiplier and is counted by a's session.
	void exchangeDamage(CharacterElement* a, CharacterElement* t, bool lapseHit);

	// The enemy whose concentration lapses now, or null.
	CharacterElement* getLapseEnemy() const { return lapseEnemy; }
	CharacterElement* getLapseHitTarget() const { return lapseHitTarget; }
	double getTimeUntilConcentrationLapse() const { return timeUntilConcentrationLapse; }
	double getLapseClickTimeLeft() const { return lapseClickTimeLeft; }
	// Sets the countdown and ends any lapse and pending lapse hit.
	void setTimeUntilConcentrationLapse(double t);
	// Takes effect the next time a countdown is drawn.
	void setOverrideTimeUntilConcentrationLapse(bool on, double t);
	void setPlayerAllowClickTime(double t) { playerAllowClickTime = t; }
	void setDefaultPlayerAllowClickTime() { playerAllowClickTime = kDefaultPlayerAllowClickTime; }
	double getPlayerAllowClickTime() const { return playerAllowClickTime; }
	void setLapseDamageMultiplier(double m) { lapseDamageMultiplier = m; }
	void setDefaultLapseDamageMultiplier() { lapseDamageMultiplier = kDefaultLapseDamageMultiplier; }
	double getLapseDamageMultiplier() const { return lapseDamageMultiplier; }
	// The name of the enemy preferred as the lapsing one; empty for none.
	void setOverrideLapseEnemy(str name) { overrideLapseEnemy = name; }
	str getOverrideLapseEnemy() const { return overrideLapseEnemy; }

	// Only enemies above this share of their hit points lapse.
	static constexpr float kMinLapseHealthRatio = 0.15f;

	// The pairings of attack and defend animations, by exchange type and the facings of
	// attacker and defender.
	static constexpr int kNumFacings = 8;
	static constexpr char const* kAttackDefendFile = "attackdefendanimations.xml";
	// Reads the pairings from the editable-assets folder; a missing file leaves none. A row
	// that cannot be drawn from (no attack choice, or fewer defend than attack choices) is
	// refused with a debug line; a later row for the same keys replaces the earlier one.
	void readXML();
	// "right" 0, "right_down" 1 ... "right_up" 7; anything else -1.
	static int facingStringToNum(str s);
	// "lunge_miss" 0, "lunge_hit" 1, "extend" 2; anything else -1.
	static int exchangeTypeStringToNum(str s);
	// The pairing, or null (none read, or a key out of range).
	AttackDefendAnimation* getAttackDefendAnimation(int type, int attackFacing,
		int defendFacing) const;

private:
	std::unique_ptr<AttackDefendAnimation> attackDefendAnimations[kNumExchangeTypes]
		[kNumFacings][kNumFacings];

	CombatEngine();
	// The override when on, else a random time in kMinLapseTime..kMaxLapseTime.
	double nextLapseTime();
	void updateConcentrationLapse(double dt);
	void updateCombatEvents();
	// One exchange considered for combatant a (the sixth step of the frame).
	void considerExchange(CharacterElement* a);
	// A drawn pair with its lengths: la and ld of the two animations (0 for none) and the
	// exchange's length (kMinExchangeTime when it has none).
	struct DrawnPair {
		int attackAnim, defendAnim;
		bool attackFlip, defendFlip;
		double attackDelay, defendDelay, soundDelay, resultDelay;
		SoundEffect* sound;
		double attackLength, defendLength, total;
	};
	static DrawnPair drawPair(AttackDefendAnimation const& pairing);
	// Queues an event that is not yet due; runs one that is due at once and discards it.
	void queueOrRun(std::unique_ptr<CombatEvent> event);
	bool isCombatant(CharacterElement* c) const;

	static std::unique_ptr<CombatEngine> sInstance;

	std::vector<CombatCharacter> combatants;
	std::list<std::unique_ptr<CombatEvent>> combatEvents;
	// While the events run, those a removed combatant refers to are only marked here and
	// dropped after the pass, which must not lose its place in the list.
	bool runningEvents = false;
	std::vector<CombatEvent*> cancelledEvents;
	std::list<std::unique_ptr<LevelPos>> fightMarkers;
	// Draws the first lapse countdown, once.
	void startLapseCountdown();
	double timeUntilConcentrationLapse = 0;
	bool lapseCountdownStarted = false;
	CharacterElement* lapseEnemy = nullptr;     // not owned
	double lapseClickTimeLeft = 0;
	CharacterElement* lapseHitTarget = nullptr; // not owned
	double lapseHitAge = 0;
	double sweatTime = 0;
	double playerAllowClickTime = kDefaultPlayerAllowClickTime;
	double lapseDamageMultiplier = kDefaultLapseDamageMultiplier;
	bool overrideLapseTimeOn = false;
	double overrideLapseTime = 0;
	str overrideLapseEnemy;

};

// The initiative order: true when a's character has the greater random attack value.
bool randAttackValueCmp(CombatEngine::CombatCharacter const& a,
	CombatEngine::CombatCharacter const& b);
