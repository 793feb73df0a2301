/*
 * Steps one character through a fixed table of poses and draws it with the pose's name underneath.
 * The constructor builds and dresses the character and starts the first pose. updateSelf then adds
 * up frame time and, when a step is over, moves the shared index on and calls showStep to start
 * the next animation. draw reads the same index for its caption, so picture and text agree.
 */
#include "game/screens/democharacterpage.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermultipiece.h"
#include "game/characters/charactermultipieces.h"
#include "game/characters/characterpieceanimtypes.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/timer.h"

#include <iterator>
#include <vector>

namespace {

// Seconds each pose is shown.
constexpr double kStepTime = 1.25;
// Where the character's feet stand, from the page's centre.
constexpr int kFeetBelowCentre = 60;
// Bundles tried, in order, to dress the demo character.
char const* const kOutfits[] = {"outfit_corvellin"};

// The poses: a type name and whether it is mirrored (the right-hand facings).
struct Pose {
	char const* type;
	bool flipped;
};
// step indexes this table, and getStepCount takes its size, so added poses are picked up without
// other changes. The first eight entries turn from right through down, left and up to up-right.
constexpr Pose kPoses[] = {
	{"stand_left", true}, {"stand_left_down", true}, {"stand_down", false},
	{"stand_left_down", false}, {"stand_left", false}, {"stand_left_up", false},
	{"stand_up", false}, {"stand_left_up", true},
	{"walk_left", true}, {"walk_left_down", true}, {"walk_down", false},
	{"walk_left_down", false}, {"walk_left", false}, {"walk_left_up", false},
	{"walk_up", false}, {"walk_left_up", true},
	{"sit_left", false}, {"sit_left", true},
	{"fight_en_garde_left_down", false}, {"fight_extend_c_left_down", false},
	{"fight_lunge_c_left_down", false}, {"fight_lunge_l_left_down", false},
	{"fight_lunge_r_left_down", false}, {"fight_parry_a_left_down", false},
	{"fight_parry_b_left_down", false}, {"fight_parry_c_left_down", false},
	{"fight_parry_d_left_down", false}, {"fight_aim_pistol_left", false},
	{"fight_aim_rifle_left", true}, {"die_left_down", false}, {"die_left_up", true},
};

} // namespace

DemoCharacterPage::DemoCharacterPage()
{
	setName("characters");
	setUseVirtCoordPos(true, true);
	setUseVirtCoordDim(true, true);
	setVirtSize(1, 1);
	setSpriteLeft(0);
	setSpriteTop(0);

	character = std::make_unique<CharacterElement>(this);
	character->setHasAIScript(false);
	character->setSkinColour(0.96f, 0.8f, 0.68f, 1.0f);
	std::vector<ItemType*> nothing;
	character->updateCharacterNudeLayer(nothing);
	CharacterMultiPieces* bundles = CharacterMultiPieces::instance();
	for (char const* name : kOutfits) {
		if (CharacterMultiPiece* outfit = bundles->get(name)) {
			outfit->addToCharacter(character.get());
			break;
		}
	}
	showStep();
}

// Defaulted here, where CharacterElement is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
DemoCharacterPage::~DemoCharacterPage() = default;

int DemoCharacterPage::getStepCount()
{
	return int(std::size(kPoses));
}

void DemoCharacterPage::showStep()
{
	Pose const& pose = kPoses[step];
	int const type = CharacterPieceAnimTypes::instance()->getAnimTypeFromString(pose.type);
	character->playCharAnimType(type, pose.flipped, 1.0);
}

void DemoCharacterPage::updateSelf()
{
	OvGUI::Window::updateSelf();
	time += OvGUI::Timer::instance()->getDeltaT();
	// The clock restarts at zero and drops any excess, so one long frame moves on by a single
	// pose.
	if (time >= kStepTime) {
		time = 0.0;
		// With 31 poses, step 30 gives 31 % 31 = 0 and the show starts over.
		step = (step + 1) % getStepCount();
		showStep();
	}
	character->updateCharacterPieces();
	// A dying body stays down until its pose is over; the loops simply run on.
}

void DemoCharacterPage::draw()
{
	if (!isVisible())
		return;
	OvGUI::Window::draw();
	// An 800 by 600 page gives cx 400 and cy 360; sprite edges of -400 and -360 then put sprite
	// point (0, 0) on that spot.
	int const cx = getPixWidth() / 2;
	int const cy = getPixHeight() / 2 + kFeetBelowCentre;
	// The feet at the sprite origin.
	setSpriteLeft(-cx);
	setSpriteTop(-cy);
	character->setPos(OvGUI::Vector2d(0, 0));
	character->drawCharacter(this);
	if (OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0)) {
		Pose const& pose = kPoses[step];
		str text = str(pose.type) + (pose.flipped ? " (mirrored)" : "");
		int const x = getLeft() + cx;
		int const y = getTop() + cy + 30;
		font->setColour(1, 1, 1, 1);
		font->drawStringCentered(text, x, x, y);
	}
}
