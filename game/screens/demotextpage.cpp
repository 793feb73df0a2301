#include "game/screens/demotextpage.h"

#include "toolkit/core/shapes.h"

#include "base/rect.h"
#include "text/textgraphic.h"
#include "base/vec.h"

#include <algorithm>

namespace {

// Space between the window's edge and the paper, and between the paper's edge and the text.
int const kOuterMargin = 24;
int const kInnerMargin = 16;

char const* const kBodyFont = "fonts/ar.mvec";
int const kBodyLineHeight = 20;

// The markup: "fonts/br.mvec" for the headings and the strong runs, "fonts/ar.mvec" for the
// body, the built-in face once. Every line advances by the body's line height, so a line
// with a larger run is followed by an empty one to make room; alignment tags end their lines.
char const* const kMarkup =
	"<center><font face='fonts/br.mvec' size='32' color='#7a1f1f'>"
	"<outline color='#f0d890' size='2'>The Road to Vellmoor</outline><br></font>"
	"<br><font size='15' color='#5a5040'><i>a page set in three faces with the framework's "
	"text graphics</i></font></center>"
	"<br>"
	"Rain had followed the <b>swordsman</b> since the ferry. By the time the road climbed "
	"out of the reeds, his coat was heavy as <i>chain mail</i>, and the lantern over the "
	"toll house swung in a wind that smelt of the sea. This paragraph is long on purpose: it "
	"wraps at the last blank that fits, whatever the width of the window, and a very long "
	"word such as <u>Vellmoorbr\xC3\xBC" "ckenzollhaus</u> still breaks where it must.<br><br>"
	"<font face='fonts/br.mvec' color='#1f4f7a'>A heavier face in blue, </font>"
	"<font color='#207020' size='24'>larger green, </font>"
	"<font color='#20602080'>faded ink, </font>"
	"<font face='__DEFAULT' color='#603080'>the built-in face.</font><br><br>"
	"<outline color='#202020' size='2'><font color='#ffe070'><b>Outlined and bold</b></font>"
	"</outline>, <outline color='#c04040' size='1'><i>outlined italic</i></outline>, and "
	"<a id='map' color='#2050d0'><u>a link to the old map</u></a> that turns blue under "
	"the mouse.<br><br>"
	"<font face='fonts/br.mvec' size='16'>Wares<tab pos='220'>Price<br></font>"
	"<font size='16'>A bay mare<tab pos='220'>1,200 francs<br>"
	"Oiled boots<tab pos='220'>35 francs<br>"
	"Ointment<tab pos='220'>12 francs<br></font><br>"
	"<right><font size='14' color='#5a5040'><i>from the chronicle of the river towns"
	"</i></font></right>";

} // namespace

DemoTextPage::DemoTextPage()
{
	setUseVirtCoordPos(true, true);
	setUseVirtCoordDim(true, true);
	setVirtSize(1, 1);
}

DemoTextPage::~DemoTextPage() = default;

char const* DemoTextPage::getMarkup()
{
	return kMarkup;
}

int DemoTextPage::textLeft()
{
	return kOuterMargin + kInnerMargin;
}

int DemoTextPage::textTop()
{
	return kOuterMargin + kInnerMargin;
}

void DemoTextPage::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	int const margin = kOuterMargin + kInnerMargin;
	int const width = std::max(getPixWidth() - 2 * margin, 1);
	int const height = std::max(getPixHeight() - 2 * margin, 1);
	if (!text)
		text = TTextGraphic::Create(kMarkup, unsigned(width), unsigned(height), 0, kBodyFont,
			kBodyLineHeight, TColor(0.16f, 0.13f, 0.10f, 1.0f));
	// Laid out again only when the parent's size changed.
	text->SetTextRect(unsigned(width), unsigned(height));

	double const alpha = getOpacity();
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	shapes->drawFillRect(getLeft() + kOuterMargin + 4, getTop() + kOuterMargin + 4,
		getRight() - kOuterMargin + 4, getBottom() - kOuterMargin + 4, 0.25, 0.20, 0.12,
		0.35 * alpha);
	shapes->drawFillRect(getLeft() + kOuterMargin, getTop() + kOuterMargin,
		getRight() - kOuterMargin, getBottom() - kOuterMargin, 0.99, 0.96, 0.88, alpha);
	text->Draw(TVec2(float(getLeft() + textLeft()), float(getTop() + textTop())),
		unsigned(height), 1.0f, 0, float(alpha));
	OvGUI::Window::draw();
}

void DemoTextPage::messageMouseMove(int x, int y, int button, bool moved)
{
	if (text) {
		TPoint const point(pixParToCurX(x) - textLeft(), pixParToCurY(y) - textTop());
		text->Rollover(&point, 0);
	}
	OvGUI::Window::messageMouseMove(x, y, button, moved);
}
