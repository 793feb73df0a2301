/*
 * Runs the level-up dialog as a timed sequence: the old stats, then the new ones with a burst of
 * sparkles, then the OK button. init loads both sets of values and resets the sequence; updateSelf
 * advances it a frame at a time and returns early while a phase is still waiting, with one timer
 * shared by all phases. If the tutorial variable was set, runDialogue holds the sequence for one
 * dialogue before the stat change and another before the button. OK leaves through goToGameWindow,
 * which unpauses the game. Each showing needs its own init, since nothing else rewinds the phases.
 */
#include "game/screens/levelupwindow.h"

#include <string>

#include "game/characters/experiencesystem.h"
#include "game/objects/particleengine.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/screens/dialoglayout.h"
#include "game/screens/mouseovertagarea.h"
#include "game/screens/sabrgamehooks.h"
#include "game/screens/statbar.h"
#include "game/session/gamewindow.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/widgets/graphic.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/widgets/textbox.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/timer.h"
#include "toolkit/core/transition.h"
#include "toolkit/files/utils.h"

namespace {

struct Row {
	char const* icon;
	char const* tip;
	int top; // of the icon and the tip area; the bar sits 3 pixels lower
};
// The order is the stat index used throughout: row i belongs to bars[i], tips[i] and entry i of
// the value arrays, so a reordering here must be matched in init and showStats.
Row const kRows[LevelUpWindow::kNumStats] = {
	{"inv_icon_melee", "meleetip", 90},
	{"inv_icon_defence", "defencetip", 140},
	{"inv_icon_honour", "honourtip", 190},
	{"inv_icon_ranged", "rangedtip", 240},
};

constexpr int kLevelUpLeft = 20;
constexpr int kBarLeft = 53;
constexpr int kBarDrop = 3;
constexpr int kTipWidth = 240;
constexpr int kTipHeight = 30;
constexpr double kTipDelay = 0.1;
constexpr int kLevelUpButtonWidth = 70;
constexpr int kLevelUpButtonHeight = 30;
constexpr int kButtonMargin = 20;
constexpr double kLevelUpTime = 0.3;

// The sparkles: 12 pixels, white, 0.7 s, 35 to 40 pixels a second in any direction.
constexpr float kSparkleSize = 12.0f;
// At 35 to 40 pixels a second, 0.7 s carries a sparkle about 24 to 28 pixels from its bar.
constexpr float kSparkleLife = 0.7f;

// An absent variable, or no script host, counts as false.
bool scriptBoolean(char const* name)
{
	ScriptManager* scripts = ScriptManager::getInstanceIfAny();
	return scripts && scripts->getLuaBooleanVariable(name);
}

} // namespace

LevelUpWindow::LevelUpWindow()
	: ModalDialog(true, screens::text("leveluptitle")),
	  okButton(std::make_unique<OvGUI::TextButton>()),
	  description(std::make_unique<OvGUI::TextBox>(kAlignCentre, kAlignTop))
{
	screens::setUpDialog(this, "levelup", kWidth, kHeight);
	setUseBigOnTop(false);
	setUseBigOnBottom(false);
	setUseTopMiddle(true);
	screens::setPixelSprites(this, kWidth, kHeight);

	okButton->setText(screens::text("ok"));
	okButton->setListener(this);
	screens::placeChild(this, okButton.get(), kLevelUpButtonWidth, kLevelUpButtonHeight,
		kButtonMargin, kButtonMargin, kAlignRight, kAlignBottom);
	// Stays hidden until updateSelf has shown the new stats, so the dialog can't be closed by the
	// button before then.
	okButton->setVisible(false);

	description->setBackColour(1, 1, 1, 0);
	screens::placeChild(this, description.get(), 240, 50, kLevelUpLeft, 65, kAlignLeft, kAlignTop);

	OvGUI::ImageMaps* maps = OvGUI::ImageMaps::instance();
	OvGUI::ImageMapCellPair* rowCell = maps->getCell("stat_loading_bar");
	int barWidth = 200;
	int barHeight = 14;
	// The bars take the size of one cell of their image; 200 by 14 is used only if the cell or its
	// map is absent.
	if (rowCell && rowCell->getImageMap()) {
		rowCell->setCell();
		barWidth = rowCell->getImageMap()->getCellWidth();
		barHeight = rowCell->getImageMap()->getCellHeight();
	}
	for (int i = 0; i < kNumStats; ++i) {
		Row const& row = kRows[i];
		icons[i] = std::make_unique<OvGUI::Graphic>();
		if (OvGUI::ImageMapCellPair* cell = maps->getCell(row.icon))
			icons[i]->setGraphic(cell->getImageMap(), cell->getCellIndex());
		screens::placeChild(this, icons[i].get(), 0, 0, kLevelUpLeft, row.top, kAlignLeft, kAlignTop);

		bars[i] = std::make_unique<StatBar>();
		screens::placeChild(this, bars[i].get(), barWidth, barHeight, kBarLeft,
			row.top + kBarDrop, kAlignLeft, kAlignTop);

		tips[i] = std::make_unique<MouseOverTagArea>();
		tips[i]->setTooltipVisibleAfter(kTipDelay);
		// The "0" only fills the text until showStats puts in the real value.
		tips[i]->setText(screens::text(row.tip, "0"));
		screens::placeChild(this, tips[i].get(), kTipWidth, kTipHeight, kLevelUpLeft, row.top,
			kAlignLeft, kAlignTop);
	}
}

LevelUpWindow::~LevelUpWindow()
{
	// The children are members of this class and are destroyed before the base window, so they are
	// detached first; otherwise the base would be left with pointers to deleted widgets.
	removeWindow(okButton.get());
	removeWindow(description.get());
	for (int i = 0; i < kNumStats; ++i) {
		removeWindow(icons[i].get());
		removeWindow(bars[i].get());
		removeWindow(tips[i].get());
	}
}

str LevelUpWindow::getDescription() const
{
	return description->getText();
}

// An index outside 0 to kNumStats - 1 gives nullptr, as in the two getters below.
StatBar* LevelUpWindow::getStatBar(int i) const
{
	return i >= 0 && i < kNumStats ? bars[i].get() : nullptr;
}

MouseOverTagArea* LevelUpWindow::getTipArea(int i) const
{
	return i >= 0 && i < kNumStats ? tips[i].get() : nullptr;
}

OvGUI::Graphic* LevelUpWindow::getStatIcon(int i) const
{
	return i >= 0 && i < kNumStats ? icons[i].get() : nullptr;
}

void LevelUpWindow::messageBecomeVisible()
{
	// -1 means no request is held. The check keeps a repeated message from adding a second
	// request, whose predecessor's id would be lost and never removed.
	if (musicRequest == -1)
		musicRequest = PriorityMusicPlayer::instance()->addMusic("victory", kMusicPriority, true);
}

void LevelUpWindow::messageBecomeInvisible()
{
	if (musicRequest != -1)
		PriorityMusicPlayer::instance()->removeMusic(musicRequest);
	musicRequest = -1;
}

void LevelUpWindow::init(int oldL, int newL, int oldMelee, int newMelee, int oldDefence,
	int newDefence, int oldHonour, int newHonour, int oldRanged, int newRanged)
{
	oldLevel = oldL;
	newLevel = newL;
	int const olds[kNumStats] = {oldMelee, oldDefence, oldHonour, oldRanged};
	int const news[kNumStats] = {newMelee, newDefence, newHonour, newRanged};
	for (int i = 0; i < kNumStats; ++i) {
		oldStats[i] = olds[i];
		newStats[i] = news[i];
	}
	description->setText(screens::text("levelupdescription", std::to_string(newLevel).c_str()));

	// The tutorial runs in the first showing of a game only.
	tutorialPending = scriptBoolean(kTutorialVariable);
	// A true result implies that a script host exists, so the pointer is used here without a null
	// check.
	if (tutorialPending)
		ScriptManager::getInstanceIfAny()->setLuaBooleanVariable(kTutorialVariable, false);
	firstDialogueDone = false;
	secondDialogueDone = false;
	dialogueRunning = false;

	// The old values stay on the bars until updateSelf swaps in the new ones at kApplyTime.
	showStats(oldLevel, oldStats);
	timer = 0.0;
	statsApplied = false;
	sparklePoints.clear();
	okButton->setVisible(false);

	bool const guns = scriptBoolean(kGunsVariable);
	icons[kRanged]->setVisible(guns);
	bars[kRanged]->setVisible(guns);
	tips[kRanged]->setVisible(guns);
}

void LevelUpWindow::showStats(int level, int const* values)
{
	ExperienceSystem* experience = ExperienceSystem::instance();
	int const bases[kNumStats] = {experience->getBaseMeleeAttackAtLevel(level),
		experience->getBaseDefenceAtLevel(level), experience->getBaseHonourAtLevel(level),
		experience->getBaseRangedAttackAtLevel(level)};
	for (int i = 0; i < kNumStats; ++i) {
		bars[i]->setStats(bases[i], values[i], values[i]);
		tips[i]->setText(screens::text(kRows[i].tip, std::to_string(values[i]).c_str()));
	}
}

// Returns true while the caller has to wait, and false once, in the frame that finds the dialogue
// closed; done is set in that same frame.
bool LevelUpWindow::runDialogue(char const* name, double openAfter, bool& done)
{
	TutorialManager* tutorials = TutorialManager::instance();
	if (!dialogueRunning) {
		timer += OvGUI::Timer::instance()->getDeltaT();
		// If another tutorial dialogue is open when the time is up, the start is put off until
		// that one closes.
		if (timer >= openAfter && !tutorials->hasActiveTutorialDialogue()) {
			tutorials->setDialogueScript(name, 0);
			dialogueRunning = true;
		}
		return true;
	}
	if (tutorials->hasActiveTutorialDialogue())
		return true;
	done = true;
	dialogueRunning = false;
	// After the first dialogue, the stat change therefore waits only for the rest of kApplyTime
	// beyond kFirstDialogueTime.
	timer = kFirstDialogueTime;
	return false;
}

void LevelUpWindow::updateSelf()
{
	FancyWindow::updateSelf();

	if (tutorialPending && !firstDialogueDone) {
		// The result is ignored: even the frame that ends the dialogue returns, and the stat phase
		// starts with the next update.
		runDialogue("levelup", kFirstDialogueTime, firstDialogueDone);
		return;
	}

	if (!statsApplied) {
		timer += OvGUI::Timer::instance()->getDeltaT();
		if (timer < kApplyTime)
			return;
		statsApplied = true;
		if (!tutorialPending)
			okButton->setVisible(true);
		// Must precede the loop below, which asks the bars for positions that belong to the new
		// values.
		showStats(newLevel, newStats);
		bool const guns = scriptBoolean(kGunsVariable);
		for (int i = 0; i < kNumStats; ++i)
			if (i != kRanged || guns)
				sparklePoints.push_back(bars[i]->getMostRecentStatPos());
		if (game)
			launchSparkles();
		// Restarts the clock for the second dialogue, whose delay counts from the stat change.
		timer = 0.0;
		sparklePoints.clear();
	}

	if (tutorialPending && !secondDialogueDone &&
		runDialogue("levelupb", kSecondDialogueTime, secondDialogueDone))
		return;

	// With a tutorial, this is the first place that shows the button; without one, it is already
	// visible.
	okButton->setVisible(true);
}

void LevelUpWindow::launchSparkles()
{
	ParticleEngine* engine = SabrGameHooks::installedParticleEngine();
	if (!engine)
		return;
	for (OvGUI::Vector2d const& at : sparklePoints)
		for (int n = 0; n < kSparklesPerBar; ++n) {
			Particle* p = engine->popInactive();
			// When the pool runs out, the remaining sparkles of all bars are dropped.
			if (!p)
				return;
			p->setParticleType(kSparkleType);
			p->pos = at;
			p->size = kSparkleSize;
			p->sizeGrowth = 0.0f;
			p->r = p->g = p->b = 1.0f;
			p->a = OvGUI::randomFloat(0.5f, 1.0f);
			p->additive = false;
			p->lifetime = kSparkleLife;
			OvGUI::Vector2d vel(0, 0);
			vel.setPolar(OvGUI::randomDouble(35.0, 40.0), OvGUI::randomDouble(0.0, 360.0));
			p->vel = vel;
			p->rotation = OvGUI::randomFloat(0.0f, 360.0f);
			p->spin = OvGUI::randomFloat(-300.0f, 300.0f);
			engine->pushActive(p);
		}
}

void LevelUpWindow::goToGameWindow()
{
	setTransition(screens::makeTransition(10, 7, 90, kLevelUpTime));
	setAlwaysActive(false);
	// Without a game window, only the closing transition runs.
	if (game) {
		game->setAlwaysActive(true);
		game->setPaused(false);
	}
}

void LevelUpWindow::buttonReleased(OvGUI::Button* b)
{
	if (b == okButton.get())
		goToGameWindow();
}

void LevelUpWindow::draw()
{
	// Skips the frame in which the window has turned visible but has not yet been through an
	// update as such.
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	// Dimming comes first so that the dialog is drawn over it, and it follows the window's opacity
	// through the transition.
	screens::dimScreen(getOpacity());
	FancyWindow::draw();
}
