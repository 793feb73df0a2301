#pragma once

#include <memory>

// STAND-IN until the pre-rendered loading text exists: a singleton whose draw shows a short
// bar in the given colour in the middle of the screen where the text will be.
class InitialLoadingGraphic {
public:
	static InitialLoadingGraphic* instance();
	static void deleteInstance();

	void draw(float r, float g, float b);

private:
	InitialLoadingGraphic() = default;

	static std::unique_ptr<InitialLoadingGraphic> sInstance;
};
