#pragma once

#include <memory>

// The loading message the profile and retry dialogs draw in the top-left corner while the
// game session is rebuilt: the text "ingameloading" in white over a dark blue shadow.
class LoadingDisplay {
public:
	static LoadingDisplay* instance();
	static void deleteInstance();

	void drawLoadingMessage();

private:
	LoadingDisplay() = default;

	static std::unique_ptr<LoadingDisplay> sInstance;
};
