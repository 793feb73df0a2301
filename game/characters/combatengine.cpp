/*
 * Steps the sword fights frame by frame and keeps their state in lists of combatants, events and
 * markers. considerExchange() adds virtual damage to a target, draws an animation pair and hands
 * timed events to queueOrRun(); the result event later has the victim take the damage gathered so
 * far. The combat move time in both fighters' states keeps a pair from starting again before its
 * exchange ends. The lapse fields link the player's clicks to mayStrike(), which uses up the
 * earned hit. Characters are held by plain pointers, so one that goes away must first pass through
 * removeCombatant().
 */
#include "game/characters/combatengine.h"

#include "game/levels/calltrace.h"

#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

#include <algorithm>

#include "game/characters/characterelement.h"
#include "game/characters/characterpieceanimtypes.h"
#include "game/characters/characterstate.h"
#include "game/characters/statefighting.h"
#include "game/characters/experiencesystem.h"
#include "game/characters/watchmanager.h"
#include "game/objects/soundeffectsystem.h"
#include "game/levels/gamesession.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

std::unique_ptr<CombatEngine> CombatEngine::sInstance;

CombatEngine* CombatEngine::instance()
{
	readDefinitions();
	sInstance->startLapseCountdown();
	return sInstance.get();
}

void CombatEngine::readDefinitions()
{
	if (!sInstance)
		sInstance.reset(new CombatEngine());
}

void CombatEngine::deleteInstance() { sInstance.reset(); }

CombatEngine::CombatEngine()
{
	// Runs while sInstance is still null, so nothing called from here may use instance(): it would
	// construct a second engine and recurse.
	readXML();
}

CombatEngine::~CombatEngine() = default;

void CombatEngine::startLapseCountdown()
{
	// A flag, not a test of the countdown, because 0 or less is also a valid countdown that has
	// run out.
	if (lapseCountdownStarted)
		return;
	lapseCountdownStarted = true;
	timeUntilConcentrationLapse = nextLapseTime();
}

double CombatEngine::nextLapseTime()
{
	// The override is returned unclamped and takes nothing from the random source. With 0, a lapse
	// falls due at the next update in which the player fights.
	if (overrideLapseTimeOn)
		return overrideLapseTime;
	return OvGUI::randomDouble(kMinLapseTime, kMaxLapseTime);
}

void CombatEngine::addCombatant(CharacterElement* c)
{
	int watchId = -1;
	GameSession* game = c ? c->getGameWindow() : nullptr;
	if (WatchManager* watches = game ? game->getWatchManager() : nullptr)
		watchId = watches->addWatchUnlimited(c);
	combatants.push_back({c, watchId});
}

void CombatEngine::removeCombatant(CharacterElement* c)
{
	// A character added twice needs two removals. The steps after this one run even when c has no
	// entry, since undefendedLungeHit() queues events without asking whether its characters are
	// registered.
	auto it = std::find_if(combatants.begin(), combatants.end(),
		[c](CombatCharacter const& cc) { return cc.character == c; });
	if (it != combatants.end()) {
		GameSession* game = c ? c->getGameWindow() : nullptr;
		WatchManager* watches = game ? game->getWatchManager() : nullptr;
		if (watches && it->watchId >= 0)
			watches->removeWatched(c, it->watchId);
		combatants.erase(it);
	}
	for (auto it = combatEvents.begin(); it != combatEvents.end();) {
		// An event may itself lead to this call. Erasing it then would destroy the object whose
		// update() is still running, so it is only noted as cancelled.
		if (!(*it)->containsCharacter(c)) {
			++it;
		} else if (runningEvents) {
			cancelledEvents.push_back(it->get());
			++it;
		} else {
			it = combatEvents.erase(it);
		}
	}
	if (lapseEnemy == c)
		lapseEnemy = nullptr;
	if (lapseHitTarget == c)
		lapseHitTarget = nullptr;
}

void CombatEngine::doVirtualDamage(CharacterElement* attacker, CharacterElement* defender,
	double minRandom, double multiplier)
{
	if (!attacker || !defender)
		return;
	double const amount = ExperienceSystem::instance()->getVirtualDamageAmount(
		attacker->getMeleeAttack(), defender->getDefence(), minRandom);
	defender->addVirtualDamage(amount * multiplier);
}

void CombatEngine::playerClickCombatant(CharacterElement* k)
{
	// Without this return a second click on the same enemy would fall through to the reset below
	// and throw away the hit already earned.
	if (k && k == lapseHitTarget)
		return;
	// The countdown is not drawn again here, as startConcentrationLapse() did so when the lapse
	// began. The age starts at 0, giving the player kLapseHitMaxAge to strike.
	if (k && k == lapseEnemy && lapseClickTimeLeft > 0) {
		lapseHitTarget = k;
		lapseEnemy = nullptr;
		lapseHitAge = 0;
		return;
	}
	timeUntilConcentrationLapse = nextLapseTime();
	lapseEnemy = nullptr;
	lapseHitTarget = nullptr;
	lapseClickTimeLeft = 0;
	lapseHitAge = 0;
}

void CombatEngine::startConcentrationLapse(std::vector<CharacterElement*> const& slotOccupants)
{
	if (timeUntilConcentrationLapse > 0)
		return;
	std::vector<CharacterElement*> candidates;
	for (CharacterElement* c : slotOccupants)
		if (c && c->getHitPointsRatioFull() > kMinLapseHealthRatio)
			candidates.push_back(c);
	if (candidates.empty()) {
		// Left expired, the countdown would bring a new attempt every frame, and a lapse would
		// start the moment an enemy qualified.
		timeUntilConcentrationLapse = nextLapseTime();
		return;
	}
	// The index relies on randomInt leaving out its upper bound: for 3 candidates it must be 0 to
	// 2. The draw is made even when an override name follows, so the override does not shift a
	// seeded sequence. A name that matches no candidate leaves the random choice standing.
	lapseEnemy = candidates[OvGUI::randomInt(0, int(candidates.size()))];
	if (!(overrideLapseEnemy.length() == 0))
		for (CharacterElement* c : candidates)
			if (c->getName() == overrideLapseEnemy)
				lapseEnemy = c;
	lapseClickTimeLeft = playerAllowClickTime;
	// With no sweat time left, the first sweat shows at the next update.
	sweatTime = 0;
	// The next countdown runs alongside the click window. With the defaults the shortest draw, 2.0
	// s, outlasts the 1.5 s window; a shorter override can start a new lapse before the old one
	// ends.
	timeUntilConcentrationLapse = nextLapseTime();
}

CombatEngine::ExchangeType CombatEngine::chooseExchangeType(double r, bool lapseHit,
	bool defenderOverThreshold)
{
	// Below the damage threshold and without a lapse hit, r = 0.05 pauses, 0.15 is a miss and 0.5
	// an extension. Over the threshold 0.15 and 0.5 both become hits, but 0.05 still pauses.
	if (!lapseHit && r < 0.1)
		return kPause;
	if (lapseHit || defenderOverThreshold)
		return kLungeHit;
	return r >= 0.2 ? kExtend : kLungeMiss;
}

bool CombatEngine::mayStrike(CharacterElement* a, CharacterElement* t, bool& lapseHit)
{
	lapseHit = false;
	if (!a || !t)
		return false;
	// Asking uses up the hit, so a caller must go on with the exchange once this returns true.
	if (lapseHitTarget && a->isPlayer() && t == lapseHitTarget) {
		lapseHitTarget = nullptr;
		lapseHit = true;
		SoundEffectSystem::instance()->playSoundEffect("lapsehit", 1.0f, 0.0f);
		return true;
	}
	// Holding these strikes back keeps the two fighters from being tied up in other exchanges
	// before the player's blow. The player may still strike a different target.
	if (lapseHitTarget && (t == lapseHitTarget || t->isPlayer()))
		return false;
	return true;
}

void CombatEngine::exchangeDamage(CharacterElement* a, CharacterElement* t, bool lapseHit)
{
	if (!lapseHit) {
		doVirtualDamage(a, t, 0.0, 1.0);
		return;
	}
	doVirtualDamage(a, t, 0.5, lapseDamageMultiplier);
	if (GameSession* game = a ? a->getGameWindow() : nullptr)
		game->incrementLapseHits();
}

bool randAttackValueCmp(CombatEngine::CombatCharacter const& a,
	CombatEngine::CombatCharacter const& b)
{
	// The comparison must stay strict: with >= equal values would each come before the other,
	// which std::stable_sort does not allow.
	return a.character->getRandAttackValue() > b.character->getRandAttackValue();
}

void CombatEngine::addFightMarker(OvGUI::Vector2d pos, Level* level)
{
	fightMarkers.push_back(std::make_unique<LevelPos>(LevelPos{pos, level, 0}));
}

namespace {

// The character a combatant fights: the target of its fighting state.
CharacterElement* fightTargetOf(CharacterElement* c)
{
	if (c->getStateType() != kStateFighting)
		return nullptr;
	Element* target = c->getGenericTarget();
	// The generic target can be another kind of element; this test is what makes the cast below
	// valid.
	if (!target || target->getElementType() != kElementCharacter)
		return nullptr;
	return static_cast<CharacterElement*>(target);
}

} // namespace

CharacterElement* CombatEngine::getClosestCombatant(OvGUI::Vector2d pos, Level* level)
{
	CharacterElement* closest = nullptr;
	double best = 10000000.0;
	for (CombatCharacter const& cc : combatants) {
		if (cc.character->getLevel() != level)
			continue;
		double d = OvGUI::distanceBetweenPoints(pos, cc.character->getPos());
		// The starting distance is also a limit: a combatant farther away than that is not found.
		if (d <= best) {
			best = d;
			closest = cc.character;
		}
	}
	return closest;
}

bool CombatEngine::getClosestFight(OvGUI::Vector2d pos, Level* level, OvGUI::Vector2d& fightPos)
{
	CharacterElement* c = getClosestCombatant(pos, level);
	// Only the nearest combatant is asked. If it has no fight target, the markers decide, even
	// when a combatant farther off is fighting.
	if (c && c->isFighting()) {
		if (CharacterElement* target = fightTargetOf(c)) {
			fightPos = (c->getPos() + target->getPos()) * 0.5;
			return true;
		}
	}
	LevelPos const* closest = nullptr;
	double best = 1000000.0;
	for (auto const& marker : fightMarkers) {
		if (marker->level != level)
			continue;
		double d = OvGUI::distanceBetweenPoints(pos, marker->pos);
		if (d <= best) {
			best = d;
			closest = marker.get();
		}
	}
	if (!closest)
		return false;
	fightPos = closest->pos;
	return true;
}

bool CombatEngine::slotLineIntersectWithCombatLines(int slot, CharacterElement* opponent,
	CharacterElement* seeker)
{
	if (!opponent)
		return false;
	OvGUI::Vector2d s = opponent->getSlotPos(slot);
	OvGUI::Vector2d p = opponent->getPos();
	OvGUI::Vector2d u = s - p;
	u.normalize();
	// With the opponent at (0,0) and its slot at (30,0), the tested line runs from (-10,0) to
	// (40,0).
	OvGUI::Vector2d from = p - u * 10.0;
	OvGUI::Vector2d to = s + u * 10.0;
	for (CombatCharacter const& cc : combatants) {
		CharacterElement* y = cc.character;
		CharacterElement* z = fightTargetOf(y);
		if (!z || z->getStateType() != kStateFighting)
			continue;
		if (y == opponent || y == seeker || z == opponent || z == seeker)
			continue;
		OvGUI::Vector2d a = y->getPos();
		OvGUI::Vector2d b = z->getPos();
		if (OvGUI::lineSegmentIntersect(from.x, from.y, to.x, to.y, a.x, a.y, b.x, b.y))
			return true;
	}
	return false;
}

void CombatEngine::update()
{
	CallTrace::note("CombatEngine::update");
	double dt = OvGUI::Timer::instance()->getDeltaT();
	for (auto it = fightMarkers.begin(); it != fightMarkers.end();) {
		(*it)->age += dt;
		if ((*it)->age >= kFightMarkerLife)
			it = fightMarkers.erase(it);
		else
			++it;
	}
	// Runs before the sort and the walk, so removals caused by a landing blow are finished before
	// the combatants are ordered.
	updateCombatEvents();

	// While a lapse hit is pending the player gets a fixed high value, meant to put it at the
	// front of the order.
	for (CombatCharacter const& cc : combatants) {
		if (lapseHitTarget && cc.character->isPlayer())
			cc.character->setRandAttackValue(kLapseHitInitiative);
		else
			cc.character->generateRandAttackValue();
	}
	// Stable, so that equal values keep their order of the last frame and a seeded run always
	// plays out the same.
	std::stable_sort(combatants.begin(), combatants.end(), randAttackValueCmp);

	// Comes before the exchanges, so a lapse hit that expires in this frame neither blocks nor
	// strengthens a blow.
	updateConcentrationLapse(dt);

	// An exchange never removes a combatant, but the copy keeps the walk safe should its
	// events ever do so.
	std::vector<CombatCharacter> const order = combatants;
	for (CombatCharacter const& cc : order)
		if (isCombatant(cc.character))
			considerExchange(cc.character);
}

// Compares addresses without following them, so it can be asked about a character that has already
// left.
bool CombatEngine::isCombatant(CharacterElement* c) const
{
	return std::any_of(combatants.begin(), combatants.end(),
		[c](CombatCharacter const& cc) { return cc.character == c; });
}

void CombatEngine::updateCombatEvents()
{
	runningEvents = true;
	for (auto& event : combatEvents) {
		// An event cancelled earlier in this pass may refer to a character that is gone, so it
		// must not run. Events appended during the pass are still reached, as adding to a
		// std::list leaves its iterators valid.
		if (std::find(cancelledEvents.begin(), cancelledEvents.end(), event.get()) ==
			cancelledEvents.end())
			event->update();
	}
	runningEvents = false;
	combatEvents.remove_if([this](std::unique_ptr<CombatEvent> const& event) {
		return event->isDone() || std::find(cancelledEvents.begin(), cancelledEvents.end(),
		                                      event.get()) != cancelledEvents.end();
	});
	// Cleared after the removal, which needs these addresses to find the events; afterwards they
	// point to destroyed objects.
	cancelledEvents.clear();
}

void CombatEngine::queueOrRun(std::unique_ptr<CombatEvent> event)
{
	// At 0.04 s a frame, a delay of 0.1 falls to 0.06, 0.02 and -0.02, so the event acts in the
	// third frame after queuing.
	if (event->getDelay() > 0) {
		combatEvents.push_back(std::move(event));
		return;
	}
	event->update();
}

CombatEngine::DrawnPair CombatEngine::drawPair(AttackDefendAnimation const& pairing)
{
	DrawnPair p{};
	pairing.getAttackDefend(p.attackAnim, p.attackFlip, p.attackDelay, p.defendAnim,
		p.defendFlip, p.defendDelay, p.sound, p.soundDelay, p.resultDelay);
	CharacterPieceAnimTypes* types = CharacterPieceAnimTypes::instance();
	// A negative animation number means none and must not reach the length lookup.
	p.attackLength = p.attackAnim >= 0 ? types->getAnimTypeLength(p.attackAnim) : 0.0;
	p.defendLength = p.defendAnim >= 0 ? types->getAnimTypeLength(p.defendAnim) : 0.0;
	// An attack of 0.6 s delayed 0.1 and a defence of 0.5 s delayed 0.4 end at 0.7 and 0.9, so the
	// total is 0.9.
	p.total = p.attackAnim >= 0 ? std::max(0.0, p.attackLength + p.attackDelay) : 0.0;
	if (p.defendAnim >= 0)
		p.total = std::max(p.total, p.defendLength + p.defendDelay);
	// Without this floor an exchange of no length would let the attacker start another, and
	// strike again, in every frame. An exchange with any length of its own keeps it.
	if (p.total <= 0.0)
		p.total = kMinExchangeTime;
	return p;
}

void CombatEngine::considerExchange(CharacterElement* a)
{
	StateFighting* aState = a->getStateFighting();
	CharacterElement* t = aState ? aState->getTarget() : nullptr;
	StateFighting* tState = t ? t->getStateFighting() : nullptr;
	if (!tState)
		return;
	// One exchange occupies both fighters, so t cannot answer in the same frame. The test must
	// precede mayStrike(), or a lapse hit would be used up while a fighter is still moving.
	if (aState->isDoingCombatMove() || tState->isDoingCombatMove())
		return;
	bool lapseHit = false;
	if (!mayStrike(a, t, lapseHit))
		return;

	// The same draw decides the pause here and the type below, so draws from 0.1 up are what
	// remains for an ordinary exchange.
	double const r = OvGUI::randomDouble0to1();
	if (!lapseHit && r < 0.1) {
		double const pause = OvGUI::randomDouble(kMinPauseTime, kMaxPauseTime);
		aState->setCombatMoveTime(pause);
		tState->setCombatMoveTime(pause);
		a->playEnGardeAnimation();
		t->playEnGardeAnimation();
		return;
	}

	// Added before the type is chosen, so the threshold test already counts this blow and it can
	// itself turn the exchange into a hit.
	exchangeDamage(a, t, lapseHit);
	ExchangeType const type = chooseExchangeType(r, lapseHit, t->isVirtualDamageOverThreshhold());
	AttackDefendAnimation const* pairing =
		getAttackDefendAnimation(type, a->getFacingSlot(), t->getFacingSlot());
	// Without a pairing the virtual damage stays on t until a later exchange resolves it.
	if (!pairing)
		return;

	DrawnPair const p = drawPair(*pairing);
	auto attack = std::make_unique<CombatEventAnimation>(p.attackDelay, a, p.attackAnim,
		p.attackFlip, p.total);
	// A delayed animation sets the move time only when it starts. Until then the fighter would
	// look idle and could begin another exchange next frame, so it is held from now on. The delay
	// has to be read before the event is moved away.
	if (attack->getDelay() > 0)
		aState->setCombatMoveTime(p.attackLength + p.attackDelay);
	queueOrRun(std::move(attack));
	auto defend = std::make_unique<CombatEventAnimation>(p.defendDelay, t, p.defendAnim,
		p.defendFlip, p.total);
	if (defend->getDelay() > 0)
		tState->setCombatMoveTime(p.defendLength + p.defendDelay);
	queueOrRun(std::move(defend));
	queueOrRun(std::make_unique<CombatEventSound>(p.soundDelay, a->getGameWindow(), p.sound,
		a->getFunctionalLevel(), (a->getPos() + t->getPos()) * 0.5));
	// Misses and extensions leave their virtual damage on t, building towards the threshold. The
	// result is queued last because one without delay acts immediately, inside this call.
	if (type == kLungeHit)
		queueOrRun(std::make_unique<CombatEventResult>(p.resultDelay, a, t));
}

double CombatEngine::undefendedLungeHit(CharacterElement* attacker, CharacterElement* victim)
{
	if (!attacker || !victim)
		return 0;
	// A victim at x = 100 moving at 50 per second is aimed at x = 109.2.
	OvGUI::Vector2d const ahead = victim->getPos() + victim->getEffectiveVel() * kLungeLeadTime;
	int const facing =
		CharacterElement::getFacingForAngle((ahead - attacker->getPos()).getTheta());
	attacker->setFacingDirection(facing);

	// A lunge without an animation takes no time here; the undefended-attack state still
	// waits its pause after it.
	double busy = 0;
	double resultDelay = 0;
	OvGUI::Vector2d const middle = (attacker->getPos() + victim->getPos()) * 0.5;
	// Only the attacker moves: the defender facing is always the first.
	if (AttackDefendAnimation const* pairing = getAttackDefendAnimation(kLungeHit, facing, 0)) {
		DrawnPair const p = drawPair(*pairing);
		resultDelay = p.resultDelay;
		// The attack's start delay is not part of the returned time.
		busy = p.attackLength;
		auto attack = std::make_unique<CombatEventAnimation>(p.attackDelay, attacker,
			p.attackAnim, p.attackFlip, p.total);
		if (attack->getDelay() > 0)
			if (StateFighting* fighting = attacker->getStateFighting())
				fighting->setCombatMoveTime(p.attackLength + p.attackDelay);
		queueOrRun(std::move(attack));
		queueOrRun(std::make_unique<CombatEventSound>(p.soundDelay, attacker->getGameWindow(),
			p.sound, attacker->getFunctionalLevel(), middle));
	}

	// Must come before the result is queued: without a delay the result runs at once and would
	// find this blow's damage missing.
	doVirtualDamage(attacker, victim, 0.2, attacker->isPlayer() ? 6.0 : 3.0);
	queueOrRun(std::make_unique<CombatEventResult>(resultDelay, attacker, victim));

	addFightMarker(middle, attacker->getLevel());
	return busy;
}

void CombatEngine::updateConcentrationLapse(double dt)
{
	if (lapseEnemy) {
		sweatTime -= dt;
		// Sweating stops for the last 0.4 s of the window, so with the default 1.5 s it shows
		// during about the first 1.1 s.
		if (sweatTime <= 0 && lapseClickTimeLeft > 0.4)
		{
			lapseEnemy->sweatParticles();
			sweatTime = OvGUI::randomDouble(0.3, 0.4);
		}
		lapseClickTimeLeft -= dt;
		if (lapseClickTimeLeft <= 0)
			lapseEnemy = nullptr;
	}
	if (lapseHitTarget) {
		lapseHitAge += dt;
		if (lapseHitAge >= kLapseHitMaxAge)
			lapseHitTarget = nullptr;
	}
	bool playerFights = std::any_of(combatants.begin(), combatants.end(),
		[](CombatCharacter const& cc) { return cc.character->isPlayer(); });
	// Redrawn every frame without the player, so time spent out of combat does not count. Unless
	// the override is on, each such frame also takes a number from the random source.
	if (!playerFights) {
		timeUntilConcentrationLapse = nextLapseTime();
		return;
	}
	timeUntilConcentrationLapse -= dt;
	if (timeUntilConcentrationLapse > 0)
		return;
	std::vector<CharacterElement*> slotOccupants;
	for (CombatCharacter const& cc : combatants) {
		if (!cc.character->isPlayer())
			continue;
		// Empty slots are passed on as they are; startConcentrationLapse() drops the null entries.
		if (StateFighting* fighting = cc.character->getStateFighting())
			for (int i = 0; i < StateFighting::kNumSlots; ++i)
				slotOccupants.push_back(fighting->getCombatSlot(i));
		break;
	}
	startConcentrationLapse(slotOccupants);
}

void CombatEngine::setTimeUntilConcentrationLapse(double t)
{
	lapseEnemy = nullptr;
	lapseHitTarget = nullptr;
	lapseClickTimeLeft = 0;
	lapseHitAge = 0;
	// A value set before the first call of instance() is replaced by the countdown drawn there.
	timeUntilConcentrationLapse = t;
}

void CombatEngine::setOverrideTimeUntilConcentrationLapse(bool on, double t)
{
	overrideLapseTimeOn = on;
	overrideLapseTime = t;
}


int CombatEngine::facingStringToNum(str s)
{
	// The position in this list is the facing index of the pairing table, so the order must not
	// change.
	static char const* const names[kNumFacings] = {"right", "right_down", "down", "left_down",
		"left", "left_up", "up", "right_up"};
	for (int i = 0; i < kNumFacings; ++i)
		if (s == str(names[i]))
			return i;
	return -1;
}

int CombatEngine::exchangeTypeStringToNum(str s)
{
	// The order must match the values of ExchangeType, which index the same table.
	static char const* const names[kNumExchangeTypes] = {"lunge_miss", "lunge_hit", "extend"};
	for (int i = 0; i < kNumExchangeTypes; ++i)
		if (s == str(names[i]))
			return i;
	return -1;
}

void CombatEngine::readXML()
{
	str const path = OvGUI::Pathnames::instance()->getEditableAssets() + kAttackDefendFile;
	int row = 0;
	OvGUI::XmlDocument::forEachRootChild(path, false, "attackdefendanimation",
		[&](OvGUI::XmlElement& e) {
			// Counted before any refusal, so the number in the debug line is the element's place
			// among those read.
			++row;
			str type, attackFacing, defendFacing;
			e.queryStringAttribute("type", type);
			e.queryStringAttribute("attackfacing", attackFacing);
			e.queryStringAttribute("defendfacing", defendFacing);
			auto pairing = std::make_unique<AttackDefendAnimation>();
			if (!pairing->readXML(e)) {
				TDbgFileReport::Note("row %d (%s %s %s) has no attack animation or fewer "
					"defend than attack animations: not used", row, type.c_str(),
					attackFacing.c_str(), defendFacing.c_str());
				return;
			}
			int const t = exchangeTypeStringToNum(type);
			int const a = facingStringToNum(attackFacing);
			int const d = facingStringToNum(defendFacing);
			// A row whose keys name no cell of the table can never be chosen.
			if (t < 0 || a < 0 || d < 0)
				return;
			// A "lunge_hit" row with attacker "right" and defender "left" lands in [1][0][4]; a
			// pairing already there is destroyed.
			attackDefendAnimations[t][a][d] = std::move(pairing);
		}, "Attack and defence animations");
}

AttackDefendAnimation* CombatEngine::getAttackDefendAnimation(int type, int attackFacing,
	int defendFacing) const
{
	// kPause is -1 and so gives null here, as a pause has no pairing.
	if (type < 0 || type >= kNumExchangeTypes || attackFacing < 0 || attackFacing >= kNumFacings ||
		defendFacing < 0 || defendFacing >= kNumFacings)
		return nullptr;
	return attackDefendAnimations[type][attackFacing][defendFacing].get();
}
