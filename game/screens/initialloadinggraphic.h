#pragma once

#include <memory>

class TTextGraphic;

// The loading text under the start-up load bar: the string-table text "startgameloading" in
// the vector font "br.mvec", 43 pixels a line, laid out once in an 800 x 800 box and drawn
// centred at the bottom of the screen. An empty text draws nothing. The toolkit's host window
// draws it on every frame of the load bar; the main loop deletes it when it starts.
class InitialLoadingGraphic {
public:
	static InitialLoadingGraphic* instance();
	static void deleteInstance();
	~InitialLoadingGraphic();

	void draw(float r, float g, float b);
	bool hasGraphic() const { return graphic != nullptr; }

private:
	InitialLoadingGraphic();

	static std::unique_ptr<InitialLoadingGraphic> sInstance;
	std::unique_ptr<TTextGraphic> graphic;
};
