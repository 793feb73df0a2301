/*
 * Builds a page of toolkit widgets and answers their events. The constructor sets up the widgets
 * and passes them to own, which places them, adds them to the window tree and keeps them alive,
 * while raw pointer members let the callbacks tell them apart. The callbacks change the options,
 * the display or the bars and then call setStatus, which rebuilds the status line from the
 * widgets' present values. ChequeredField draws the content of the scroll window.
 */
#include "game/screens/demogallerypage.h"

#include "app/platform.h"
#include "base/rect.h"
#include "render/renderer.h"
#include "game/levels/options.h"
#include "toolkit/widgets/checkbox.h"
#include "toolkit/widgets/fancywindow.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/widgets/graphicprogressbar.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/menubutton.h"
#include "toolkit/widgets/progressbar.h"
#include "toolkit/widgets/scrollable.h"
#include "toolkit/core/shapes.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/widgets/textbox.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/widgets/textinput.h"
#include "toolkit/widgets/textlink.h"
#include "toolkit/widgets/togglebuttongroup.h"
#include "toolkit/files/utils.h"

#include <algorithm>
#include <string>

namespace {

// Left edges of the two columns. The frame spans x 40 to 760, and the right column's widgets, 300
// wide, end at 720.
constexpr int kLeftColumn = 80;
constexpr int kRightColumn = 420;

char const* const kBoxText =
	"<b>The text box</b><br>"
	"A text box holds text longer than itself. Scroll it with the arrows, the wheel, a press "
	"on the track or by dragging the thumb: it always comes to rest on a line.<br><br>"
	"The road north leaves the harbour by the old customs house, climbs between the "
	"vineyards and reaches the ridge after an hour's walk. From there the whole bay lies "
	"below, with the fishing boats coming home in the evening light.<br><br>"
	"<i>Markup</i> works here as everywhere: <u>underlined</u>, "
	"<font color='#a02020'>coloured</font> and <b>bold</b> words.";

// Looked up by the toggle group's selected index, so the order must be that of the buttons; the
// clamp in setStatus counts on three entries.
char const* const kDifficulties[] = {"Easy", "Normal", "Hard"};

// A picture larger than its window: a chequered field of coloured squares drawn at the
// scroll position and cut to the view.
class ChequeredField : public OvGUI::Scrollable {
public:
	static constexpr int kSquare = 40;

	// With squares of 40 this makes 16 columns and 10 rows, more than the 300 by 150 window shows
	// in either direction.
	ChequeredField() { setContentSize(640, 400); }

	void draw() override
	{
		Scrollable::draw();
		if (!isVisible() || !wasVisibleLastUpdate())
			return;
		TRenderer* renderer = TRenderer::GetInstance();
		// The bounds below start from the clipping rectangle in force, so without one nothing is
		// drawn.
		if (renderer->GetClipDepth() == 0)
			return;
		int left = getLeft();
		int top = getTop();
		TURect clip = renderer->GetClippingRectangle();
		// Cuts the view to the current clip, so the squares stay inside both. The 0 matters
		// because TURect takes unsigned values: a negative edge would wrap to a huge one.
		int x1 = std::max({left, int(clip.left), 0});
		int y1 = std::max({top, int(clip.top), 0});
		int x2 = std::min(left + viewWidth, int(clip.right));
		int y2 = std::min(top + viewHeight, int(clip.bottom));
		// Leaves before the push when nothing overlaps. Past this point x2 and y2 are above zero
		// too, so the casts are sound.
		if (x2 <= x1 || y2 <= y1)
			return;
		renderer->PushClippingRectangle(
			TURect(uint32_t(x1), uint32_t(y1), uint32_t(x2), uint32_t(y2)));
		OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
		double a = getOpacity();
		for (int row = 0; row * kSquare < contentHeight; ++row) {
			for (int col = 0; col * kSquare < contentWidth; ++col) {
				// The squares move against the scroll position: with contentX at 100, column 2
				// starts at left - 100 + 80 = left - 20, so only its right half is in view.
				// Squares wholly outside are skipped, and the clip trims the rest.
				int x = left - contentX + col * kSquare;
				int y = top - contentY + row * kSquare;
				if (x + kSquare <= x1 || x >= x2 || y + kSquare <= y1 || y >= y2)
					continue;
				// Squares with an even sum of row and column are the lighter ones. Green grows
				// with the row and blue with the column; at row 9, column 15 they reach 0.85 *
				// 1.05 and 0.85 * 1.0, still below 1.
				double shade = (row + col) % 2 == 0 ? 0.85 : 0.55;
				shapes->drawFillRect(x, y, x + kSquare, y + kSquare, shade,
					shade * (0.6 + 0.05 * row), shade * (0.4 + 0.04 * col), a);
			}
		}
		// Pairs with the push above; without it, whatever is drawn next would be cut to this view.
		renderer->PopClippingRectangle();
	}
};

} // namespace

// Returns the widget with its concrete type, ready for a member. raw is taken first because w is
// empty after the move. When the vector grows only the unique_ptrs move, not the widgets, so the
// raw pointers stay valid until the destructor.
template <typename T>
T* DemoGalleryPage::own(std::unique_ptr<T> w, int x, int y)
{
	T* raw = w.get();
	raw->setPixAlPos(x, y);
	addWindow(raw);
	ownedChildren.push_back(std::move(w));
	return raw;
}

DemoGalleryPage::DemoGalleryPage()
{
	setName("demogallerypage");
	setUseVirtCoordPos(true, true);
	setUseVirtCoordDim(true, true);
	setVirtPos(0, 0);
	setVirtSize(1, 1);

	// Added first, so that every other widget lies on top of it.
	auto fancy = std::make_unique<OvGUI::FancyWindow>(true, "Widget gallery");
	fancy->setPixSize(720, 510);
	fancy->setUseTopMiddle(true);
	fancy->setUseBigOnTop(true);
	frame = own(std::move(fancy), 40, 60);

	auto button = std::make_unique<OvGUI::TextButton>();
	button->setText("Fill");
	button->setPixSize(150, 36);
	button->setListener(this);
	textButton = own(std::move(button), kLeftColumn, 130);

	auto pause = std::make_unique<OvGUI::GraphicButton>();
	pause->setGraphic("gui_pause_up", "gui_pause_down", "gui_pause_over", "gui_pause_up");
	pause->setListener(this);
	graphicButton = own(std::move(pause), kLeftColumn + 170, 130);

	auto group = std::make_unique<OvGUI::ToggleButtonGroup>();
	// Running left edge inside the group: each button starts 8 pixels after the one before it
	// ends.
	int x = 0;
	for (char const* name : kDifficulties) {
		auto item = std::make_unique<OvGUI::MenuButton>();
		item->setText(name);
		item->setPixAlPos(x, 0);
		x += item->getPixWidth() + 8;
		group->addButton(std::move(item));
	}
	group->setFitSize();
	// Index 1 is "Normal". It is set before the listener, so no itemSelected can reach the page
	// while status is still null; the check box and the slider follow the same order.
	group->setSelectedIndex(1);
	group->setListener(this);
	toggleGroup = own(std::move(group), kLeftColumn, 182);

	auto check = std::make_unique<OvGUI::CheckBox>();
	check->setText("Full screen");
	TPlatform* platform = TPlatform::GetInstance();
	// Without a platform the box starts unticked.
	check->setSelected(platform && platform->IsFullscreen());
	check->setListener(this);
	checkBox = own(std::move(check), kLeftColumn, 214);

	auto volumeLabel = std::make_unique<OvGUI::Label>();
	volumeLabel->setText("Music volume");
	own(std::move(volumeLabel), kLeftColumn, 250);
	auto volume = std::make_unique<OvGUI::Slider>();
	volume->setPixWidth(220);
	volume->setSliderValue(1.0);
	volume->setListener(this);
	slider = own(std::move(volume), kLeftColumn, 272);

	auto nameLabel = std::make_unique<OvGUI::Label>();
	nameLabel->setText("Your name");
	own(std::move(nameLabel), kLeftColumn, 306);
	auto name = std::make_unique<OvGUI::TextInput>();
	name->setPixWidth(220);
	name->setLettersOrNumbersOnly(true);
	name->setCharacterLimit(20);
	name->setListener(this);
	textInput = own(std::move(name), kLeftColumn, 328);

	auto link = std::make_unique<OvGUI::TextLink>();
	link->setText("Ask about the road north");
	link->setMaxWidth(260);
	link->setOverFormatting("<u>", "</u>");
	link->setDownFormatting("<u>", "</u>");
	link->setBulletPoint("gui_checkbox_selected", 22, 0, 0);
	link->setDownOffset(1, 1);
	link->setOverBackgroundColour(1.0f, 1.0f, 1.0f, 0.3f);
	link->setListener(this);
	link->varsAreSet();
	firstLink = own(std::move(link), kLeftColumn, 366);
	link = std::make_unique<OvGUI::TextLink>();
	link->setText("Say goodbye");
	link->setMaxWidth(260);
	link->setOverFormatting("<font color='#a02020'>", "</font>");
	link->setDownFormatting("<font color='#a02020'>", "</font>");
	link->setBulletPoint("gui_checkbox_selected", 22, 0, 0);
	link->setDownOffset(1, 1);
	link->setListener(this);
	link->varsAreSet();
	secondLink = own(std::move(link), kLeftColumn, 396);

	auto bar = std::make_unique<OvGUI::ProgressBar>();
	bar->setPixSize(220, 12);
	bar->setActualDisplayRatioFull(0.6);
	progressBar = own(std::move(bar), kLeftColumn, 436);
	auto health = std::make_unique<OvGUI::GraphicProgressBar>("gui_player_health_bar_left",
		"gui_player_health_bar_middle", "gui_player_health_bar_right",
		"gui_player_health_back_left", "gui_player_health_back_middle",
		"gui_player_health_back_right", 0, 0, 0);
	health->setPixSize(220, 20);
	// Same start as the bar above: buttonReleased reads the ratio from progressBar alone and
	// writes it to both.
	health->setActualDisplayRatioFull(0.6);
	healthBar = own(std::move(health), kLeftColumn, 458);

	auto box = std::make_unique<OvGUI::TextBox>();
	box->setPixSize(300, 180);
	box->setBackColour(1.0f, 1.0f, 1.0f, 0.35f);
	box->setText(kBoxText);
	textBox = own(std::move(box), kRightColumn, 130);

	auto field = std::make_unique<ChequeredField>();
	field->setPixSize(300, 150);
	scrollWindow = own(std::move(field), kRightColumn, 330);

	auto line = std::make_unique<OvGUI::Label>();
	status = own(std::move(line), kLeftColumn, 500);
	// Has to come last, since setStatus goes through slider, checkBox, toggleGroup, textInput and
	// status, which are null until made.
	setStatus("ready");
}

DemoGalleryPage::~DemoGalleryPage()
{
	// The members are destroyed before the Window base, so the children must leave the tree here,
	// or the base would be left with pointers to deleted widgets.
	for (auto& child : ownedChildren)
		removeWindow(child.get());
	ownedChildren.clear();
}

void DemoGalleryPage::setStatus(char const* what)
{
	// A slider at 0.75, an unticked box, "Normal" and no name give: Volume 75%, window, Normal,
	// name "": followed by what. The clamp keeps the lookup inside the table, so an index of -1
	// would read as "Easy".
	std::string line = "Volume " +
		std::to_string(OvGUI::roundToInt(slider->getSliderValue() * 100)) + "%, " +
		(checkBox->getSelected() ? "full screen" : "window") + ", " +
		kDifficulties[std::clamp(toggleGroup->getSelectedIndex(), 0, 2)] + ", name \"" +
		textInput->getText().c_str() + "\": " + what;
	status->setText(line.c_str());
}

void DemoGalleryPage::buttonReleased(OvGUI::Button* b)
{
	if (b == textButton || b == graphicButton) {
		double step = b == textButton ? 0.25 : -0.25;
		double ratio = progressBar->getActualRatioFull() + step;
		// Past either end the ratio wraps round: filling from 0.75 gives 1.0, and the next press
		// gives 1.25, which becomes 0. The small margin keeps a rounding error at exactly full or
		// empty from wrapping early.
		if (ratio > 1.0001)
			ratio = 0.0;
		if (ratio < -0.0001)
			ratio = 1.0;
		progressBar->setActualRatioFull(ratio);
		healthBar->setActualRatioFull(ratio);
		setStatus(b == textButton ? "filled" : "emptied");
	} else if (b == checkBox) {
		if (TPlatform* platform = TPlatform::GetInstance())
			platform->SetFullscreen(checkBox->getSelected());
		// The option has the opposite sense to the box, and it is stored even when there is no
		// platform to switch.
		Options::instance()->setWindowed(!checkBox->getSelected());
		setStatus("display switched");
	} else if (b == firstLink) {
		setStatus("asked about the road");
	} else if (b == secondLink) {
		setStatus("said goodbye");
	}
}

void DemoGalleryPage::textChanged(OvGUI::TextInput*)
{
	setStatus("typing");
}

void DemoGalleryPage::sliderValueChanged(OvGUI::Slider* s)
{
	// The music player reads it in its next frame.
	Options::instance()->setMusicVolume(s->getSliderValue());
	setStatus("volume set");
}

// The arguments go unused because setStatus asks the group for its index; textChanged works the
// same way with the text.
void DemoGalleryPage::itemSelected(OvGUI::Window*, int)
{
	setStatus("difficulty chosen");
}
