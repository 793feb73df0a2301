/*
 * Sets up a page of pictures once, in the constructor, and afterwards only refreshes and paints
 * it. Cells found by name become either sprites, which the page draws itself, or child windows,
 * which join the window tree. On each update the sprite space is moved to the page's place and the
 * animated sprites take a step; drawing then paints sprites, texts and children in that order. The
 * page owns its children through one list, so they have to leave the tree before that list is
 * emptied.
 */
#include "game/screens/demopicturespage.h"

#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/widgets/graphic.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/manager.h"
#include "toolkit/pictures/mousecursor.h"
#include "toolkit/core/shapes.h"
#include "toolkit/pictures/sprite.h"

#include <algorithm>

namespace {

// Layout in page pixels.
constexpr int kMargin = 20;
constexpr int kFontsTop = 70;
constexpr int kGridLeft = 430;
constexpr int kGridTop = 70;
constexpr int kGridBox = 44;
constexpr int kGridColumns = 8;
constexpr int kAnimY = 370;
constexpr int kAreasTop = 500;
constexpr int kAreaWidth = 112;
constexpr int kAreaHeight = 40;
constexpr int kAreaPitch = 128;

// Ink of the page's texts.
constexpr double kInkR = 0.24;
constexpr double kInkG = 0.15;
constexpr double kInkB = 0.06;

// The index is the number handed to setCursorType, so the order of the labels matters. If
// kTypeCount grew without a new label here, the last places would be null pointers.
char const* const kAreaLabels[OvGUI::MouseCursor::kTypeCount] = {"arrow", "hand", "caret",
	"talk", "melee", "ranged"};

// The order here is the order on the page, eight to a row: the ninth name, "gui_arrow_cursor",
// starts the second row when all before it are found.
char const* const kGridCellNames[] = {
	"anim_gem_0", "anim_gem_1", "anim_gem_2", "anim_gem_3", "gui_volume_quiet", "gui_volume_loud",
	"gui_button_up_left", "gui_button_up_right",
	"gui_arrow_cursor", "gui_hand_cursor", "gui_carret_cursor", "gui_talk_cursor",
	"gui_melee_cursor", "gui_ranged_cursor", "gui_checkbox_up", "gui_checkbox_selected",
	"gui_slider_button_up", "gui_slider_button_over", "gui_slider_button_down", "gui_up_scroll_up",
	"gui_down_scroll_up", "gui_left_scroll_up", "gui_right_scroll_up", "gui_button_up_fill",
	"gui_dismount_up", "gui_inventory_up", "gui_map_up", "gui_pause_up", "gui_melee_up",
	"gui_ranged_up", "gui_ointment_up", "gui_map_zoomin_up",
};

struct FontSample {
	int font;
	char const* text;
};

FontSample const kFontSamples[] = {
	{0, "0 normal: The quick brown fox"},
	{1, "1 smaller: jumps over the lazy dog."},
	{2, "2 bigger: Pack my box with"},
	{3, "3 Title"},
	{4, "4 Subtitle"},
	{5, "5: five dozen liquor jugs."},
};

// A button-sized box that asks for one pointer picture while the pointer is over it. The
// manager resets the pointer to the arrow before the windows update, so asking in every
// update is enough.
class CursorArea : public OvGUI::Window {
public:
	CursorArea(int type, char const* label) : type(type), label(label) {}

	void updateSelf() override
	{
		OvGUI::Window::updateSelf();
		OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
		// Cleared before the early return, so a box without a manager or pointer is drawn in its
		// plain shade.
		hovered = false;
		if (!manager || !manager->getMouseCursor())
			return;
		int const mx = manager->getMouseX();
		int const my = manager->getMouseY();
		// The left and top edges belong to the box, the right and bottom edges do not: a box from
		// 20 to 132 is hovered at x = 131 but not at 132.
		hovered = mx >= getLeft() && mx < getRight() && my >= getTop() && my < getBottom();
		if (hovered)
			manager->getMouseCursor()->setCursorType(type);
	}

	void draw() override
	{
		if (!isVisible() || !wasVisibleLastUpdate())
			return;
		OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
		// One number drives all three channels, so both states keep the same tint: 0.86 gives
		// about 0.86, 0.77 and 0.60.
		double const shade = hovered ? 0.98 : 0.86;
		shapes->drawFillRect(getLeft(), getTop(), getRight(), getBottom(), shade, shade * 0.9,
		                     shade * 0.7, getOpacity());
		shapes->drawRectEdge(getLeft(), getTop(), getRight(), getBottom(), kInkR, kInkG, kInkB,
		                     getOpacity());
		OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0);
		font->setColour(kInkR, kInkG, kInkB, getOpacity());
		// Half of the spare height goes above the text: a font 16 pixels high in a box of 40
		// starts 12 pixels down.
		font->drawStringCentered(label, getLeft(), getRight(),
		                         getTop() + (getPixHeight() - font->getHeightPix()) / 2);
		OvGUI::Window::draw();
	}

private:
	int type;
	str label;
	bool hovered = false;
};

// A sprite that shows a cell within a box of side pixels at most, keeping its proportions.
void fitCell(OvGUI::Sprite& sprite, OvGUI::ImageMapCellPair const& pair, int side)
{
	sprite.setImageMap(pair.getImageMap());
	sprite.setCell(pair.getCellIndex());
	OvGUI::ImageMap* map = pair.getImageMap();
	// The size calls below take no index and answer for the map's current cell, so the cell must
	// be chosen on the map as well as on the sprite.
	map->setCell(pair.getCellIndex());
	// At least 1, because both sizes are divisors below.
	int const cw = std::max(1, map->getCellWidth());
	int const ch = std::max(1, map->getCellHeight());
	// The 1.0 keeps small cells at their own size instead of enlarging them. With side 40, a cell
	// of 80 x 20 gets min(1, 0.5, 2) = 0.5 and so a width of 40.
	double const scale = std::min({1.0, double(side) / cw, double(side) / ch});
	sprite.setWidth(cw * scale);
}

} // namespace

DemoPicturesPage::DemoPicturesPage()
{
	setName("demopictures");
	setUseVirtCoordPos(true, true);
	setUseVirtCoordDim(true, true);
	setVirtSize(1, 1);
	// Sprite space = page pixels.
	setSpriteLeft(0);
	setSpriteTop(0);

	OvGUI::ImageMaps* maps = OvGUI::ImageMaps::instance();
	OvGUI::AnimationDefs* anims = OvGUI::AnimationDefs::instance();

	// A fixed choice of cells, so that the page looks the same however the atlas grows; a
	// name the atlas lacks is left out.
	int n = 0;
	for (char const* name : kGridCellNames) {
		OvGUI::ImageMapCellPair* pair = maps->getCell(name);
		// fitCell uses the map without a check, so a cell without one has to be dropped here.
		if (!pair || !pair->getImageMap())
			continue;
		auto sprite = std::make_unique<OvGUI::Sprite>(this);
		fitCell(*sprite, *pair, kGridBox - 4);
		// n counts the sprites placed, not the names read, so a skipped name leaves no gap. For n
		// = 9 the column and the row are both 1, which gives (496, 136), the middle of that box.
		sprite->setPos(OvGUI::Vector2d(kGridLeft + (n % kGridColumns) * kGridBox + kGridBox / 2,
		                               kGridTop + (n / kGridColumns) * kGridBox + kGridBox / 2));
		gridSprites.push_back(std::move(sprite));
		++n;
	}

	// Animations: a turning gem at its own size, and one that bobs and grows, blended.
	struct AnimSpec {
		char const* name;
		double x;
		double speed;
	};
	AnimSpec const animSpecs[] = {{"demo_gem_spin", 470, 1.0}, {"demo_gem_bob", 550, 1.0}};
	for (AnimSpec const& a : animSpecs) {
		auto sprite = std::make_unique<OvGUI::Sprite>(this);
		sprite->setNaturalSize();
		sprite->setPos(OvGUI::Vector2d(a.x, kAnimY));
		sprite->playAnimation(anims->get(a.name), a.speed, nullptr);
		animatedSprites.push_back(std::move(sprite));
	}
	// A fixed cell, turned, mirrored, doubled and highlighted.
	highlighted = std::make_unique<OvGUI::Sprite>(this);
	// The sprite exists even when the cell is not found, because draw uses it without a null
	// check.
	if (OvGUI::ImageMapCellPair* pair = maps->getCell("anim_gem_0")) {
		highlighted->setImageMap(pair->getImageMap());
		highlighted->setCell(pair->getCellIndex());
		// Selects the cell on its map first, so that the width doubled below is this cell's.
		pair->setCell();
		highlighted->setWidth(pair->getImageMap()->getCellWidth() * 2.0);
	}
	highlighted->setPos(OvGUI::Vector2d(640, kAnimY));
	highlighted->setAngle(30);
	highlighted->setFlip(true, false);
	highlighted->setBlitColour(1.0f, 0.8f, 0.6f, 1.0f);

	// cursorAreas is filled in type order, which lets getCursorArea use the type as its index.
	// Boxes start 128 pixels apart and are 112 wide, leaving gaps of 16; type 2 starts at x = 276.
	for (int type = 0; type < OvGUI::MouseCursor::kTypeCount; ++type) {
		auto area = std::make_unique<CursorArea>(type, kAreaLabels[type]);
		area->setName(kAreaLabels[type]);
		area->setPixSize(kAreaWidth, kAreaHeight);
		area->setPixAlPos(kMargin + type * kAreaPitch, kAreasTop);
		addWindow(area.get());
		cursorAreas.push_back(area.get());
		// Ownership moves last, since area is empty afterwards. The raw pointers given out above
		// stay good because the window itself does not move.
		ownedChildren.push_back(std::move(area));
	}

	// Two cells as graphic windows, each at its natural size.
	int graphicX = 700;
	for (char const* cellName : {"anim_gem_2", "gui_hand_cursor"}) {
		OvGUI::ImageMapCellPair* pair = maps->getCell(cellName);
		if (!pair)
			continue;
		auto graphic = std::make_unique<OvGUI::Graphic>();
		graphic->setGraphic(pair->getImageMap(), pair->getCellIndex());
		graphic->setPixAlPos(graphicX, kAnimY - 16);
		// Advanced only after a cell was found, so if the first is missing the second takes its
		// place at 700.
		graphicX += 44;
		addWindow(graphic.get());
		ownedChildren.push_back(std::move(graphic));
	}
}

DemoPicturesPage::~DemoPicturesPage()
{
	// The tree holds plain pointers to these windows. Taking them out before clear keeps it from
	// being left with pointers to deleted ones.
	for (auto it = ownedChildren.rbegin(); it != ownedChildren.rend(); ++it)
		removeWindow(it->get());
	ownedChildren.clear();
}

OvGUI::Window* DemoPicturesPage::getCursorArea(int type) const
{
	if (type < 0 || type >= int(cursorAreas.size()))
		return nullptr;
	return cursorAreas[size_t(type)];
}

void DemoPicturesPage::updateSelf()
{
	OvGUI::Window::updateSelf();
	// The page's sprite space follows the page.
	updateSpriteLeftTop();
	// The grid cells and the highlighted sprite are fixed pictures and need no step here.
	for (auto& sprite : animatedSprites)
		sprite->update();
}

void DemoPicturesPage::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	// Pictures first: the texts and the children's boxes come after them.
	for (auto& sprite : gridSprites)
		sprite->draw();
	for (auto& sprite : animatedSprites)
		sprite->draw();
	highlighted->drawHighlight(0.35f);

	OvGUI::Fonts* fonts = OvGUI::Fonts::instance();
	OvGUI::Font* title = fonts->getFont(3);
	// The fonts are shared with the cursor areas and other users, so ink and opacity are set again
	// before drawing rather than relied on from an earlier call.
	title->setColour(kInkR, kInkG, kInkB, getOpacity());
	title->drawStringFromLeft("Pictures", getLeft() + kMargin, getTop() + 12);

	int y = getTop() + kFontsTop;
	for (FontSample const& s : kFontSamples) {
		OvGUI::Font* font = fonts->getFont(s.font);
		font->setColour(kInkR, kInkG, kInkB, getOpacity());
		font->drawStringFromLeft(s.text, getLeft() + kMargin, y);
		// Each step uses the height of the font just drawn, so bigger faces do not run into the
		// next line: a height of 30 moves y by 40.
		y += font->getHeightPix() + 10;
	}

	OvGUI::Font* small = fonts->getFont(1);
	small->setColour(kInkR, kInkG, kInkB, getOpacity());
	small->drawStringFromLeft("Cells of the image maps", getLeft() + kGridLeft, getTop() + 48);
	small->drawStringFromLeft("Animations, a highlighted sprite, graphics",
	                          getLeft() + kGridLeft, getTop() + kAnimY - 52);
	fonts->getFont(0)->setColour(kInkR, kInkG, kInkB, getOpacity());
	fonts->getFont(0)->drawStringFromLeft("Move the pointer over a box to change it:",
	                                      getLeft() + kMargin, getTop() + kAreasTop - 28);

	OvGUI::Window::draw();
}
