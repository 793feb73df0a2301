/*
 * Builds one text graphic on first use and afterwards draws it in whatever colour the caller
 * passes, until deleteInstance frees it.
 */
#include "game/screens/initialloadinggraphic.h"

#include "base/color.h"
#include "base/vec.h"
#include "game/levels/options.h"
#include "text/textgraphic.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/stringtable.h"

std::unique_ptr<InitialLoadingGraphic> InitialLoadingGraphic::sInstance;

InitialLoadingGraphic* InitialLoadingGraphic::instance()
{
	if (!sInstance)
		sInstance.reset(new InitialLoadingGraphic());
	return sInstance.get();
}

void InitialLoadingGraphic::deleteInstance()
{
	sInstance.reset();
}

InitialLoadingGraphic::InitialLoadingGraphic()
{
	str const text = OvGUI::StringTable::instance()->getString("startgameloading");
	// With no text the graphic stays null, and draw then returns early.
	if (text.length() == 0)
		return;
	str const font = OvGUI::Pathnames::instance()->getFonts() + str("br.mvec");
	graphic = TTextGraphic::Create(text, 800, 800, TTextGraphic::kCenter, font.c_str(), 43,
		TColor(1, 1, 1, 1));
}

InitialLoadingGraphic::~InitialLoadingGraphic() = default;

void InitialLoadingGraphic::draw(float r, float g, float b)
{
	if (!graphic)
		return;
	Options* options = Options::instance();
	graphic->SetColor(TColor(r, g, b, 1));
	// The 800-pixel box is centred and its top set 90 pixels above the bottom edge: a 1024 x 768
	// screen gives (112, 678).
	float const x = float((options->getWidth() - 800) / 2);
	float const y = float(options->getHeight() - 90);
	graphic->Draw(TVec2(x, y), 200, 1.0f, 0, 1.0f);
}
