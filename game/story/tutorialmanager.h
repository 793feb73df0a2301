#pragma once

// STAND-IN until the tutorials are built: a tutorial manager that never has a dialogue open;
// its frame update and drawing do nothing.
class TutorialManager {
public:
	static TutorialManager* instance();
	static void deleteInstance();

	void update() { ++updates; }
	void draw() {}
	bool hasActiveTutorialDialogue() const { return false; }

	int getUpdateCount() const { return updates; }

private:
	TutorialManager() = default;

	static TutorialManager* singleton;

	int updates = 0;
};
