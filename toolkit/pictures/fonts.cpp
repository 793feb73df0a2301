/*
 * Builds the toolkit's fixed set of fonts on the first call of instance() and hands them out by
 * number or by style name. The set owns the fonts, so pointers from getFont end with
 * deleteInstance, after which instance() would build a new set.
 */
#include "toolkit/pictures/fonts.h"

#include "base/debug.h"
#include "toolkit/files/pathnames.h"

namespace OvGUI {

namespace {

struct FontSpec {
	char const* file;
	int heightPix;
};

// The order gives the font numbers that both getFont overloads rely on.
constexpr FontSpec kFontSpecs[Fonts::kFontCount] = {
	{"ar.mvec", 17}, {"ar.mvec", 14}, {"ar.mvec", 20},
	{"br.mvec", 43}, {"br.mvec", 30}, {"br.mvec", 20},
};

} // namespace

std::unique_ptr<Fonts> Fonts::sInstance;

Fonts* Fonts::instance()
{
	if (!sInstance)
		sInstance.reset(new Fonts());
	return sInstance.get();
}

void Fonts::deleteInstance()
{
	sInstance.reset();
}

Fonts::Fonts()
{
	str const folder = Pathnames::instance()->getFonts();
	for (FontSpec const& spec : kFontSpecs) {
		auto font = std::make_unique<Font>();
		// The height is only read while loading, and a colour set before loading is ignored.
		font->setHeightPix(spec.heightPix);
		font->loadVellumkitFont(folder + spec.file);
		font->setColour(0, 0, 0, 1);
		fonts.push_back(std::move(font));
	}
}

Fonts::~Fonts() = default;

Font* Fonts::getFont(int index)
{
	if (index < 0 || index >= int(fonts.size())) {
		WriteDbgWarning("Fonts::getFont: no font %d, using font 0", index);
		return fonts[0].get();
	}
	return fonts[size_t(index)].get();
}

Font* Fonts::getFont(str name)
{
	if (name == "smaller")
		return fonts[1].get();
	if (name == "bigger")
		return fonts[2].get();
	if (name == "title_font" || name == "button_font")
		return fonts[3].get();
	if (name == "subtitle_font")
		return fonts[4].get();
	return fonts[0].get();
}

} // namespace OvGUI
