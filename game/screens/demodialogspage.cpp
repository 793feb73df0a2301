#include "game/screens/demodialogspage.h"

#include "game/screens/demodialogs.h"
#include "toolkit/core/input.h"
#include "toolkit/widgets/label.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/ovevent.h"

#include <cctype>
#include <cstring>

namespace {

int const kLeft = 60;

} // namespace

DemoDialogsPage::DemoDialogsPage()
{
	setUseVirtCoordPos(true, true);
	setUseVirtCoordDim(true, true);
	setVirtSize(1, 1);

	auto title = std::make_unique<OvGUI::Label>();
	title->setText("Dialogs of the framework's widget windows");
	addLabel(std::move(title), kLeft, 60);
	auto hint = std::make_unique<OvGUI::Label>();
	hint->setText("Type a letter to open one; close it with its buttons, Enter or Escape.");
	addLabel(std::move(hint), kLeft, 100);

	int y = 150;
	for (char const* const* name = kDemoDialogNames; *name; ++name, y += 36) {
		auto line = std::make_unique<OvGUI::Label>();
		line->setText(str::getFormatted("%c    %s", std::toupper(static_cast<unsigned char>(**name)),
			*name));
		addLabel(std::move(line), kLeft + 20, y);
	}
	auto result = std::make_unique<OvGUI::Label>();
	result->setText("No dialog opened yet.");
	resultLabel = result.get();
	addLabel(std::move(result), kLeft, y + 30);
}

DemoDialogsPage::~DemoDialogsPage()
{
	for (auto& label : labels)
		removeWindow(label.get());
}

void DemoDialogsPage::addLabel(std::unique_ptr<OvGUI::Label> label, int x, int y)
{
	label->setColour(0.25, 0.16, 0.06, 1.0);
	label->setPixAlPos(x, y);
	addWindow(label.get());
	labels.push_back(std::move(label));
}

char const* DemoDialogsPage::dialogForCharacter(char c)
{
	char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	for (char const* const* name = kDemoDialogNames; *name; ++name)
		if ((*name)[0] == lower)
			return *name;
	return nullptr;
}

void DemoDialogsPage::messageCallback(OvGUI::OvEvent& e)
{
	OvGUI::Window::messageCallback(e);
	if (e.type != OvGUI::OvEvent::kCharTyped || !isVisible())
		return;
	char const* name = dialogForCharacter(e.character);
	if (!name)
		return;
	lastResult = RunDemoDialog(name);
	// The dialog's own event loop took the input meanwhile: the toolkit never heard the
	// release of this letter's key nor of the keys used in the dialog, so none may read as
	// held any more.
	OvGUI::Input::instance()->messageAllUp();
	if (lastResult == kQuitResult) {
		// The quit was taken by the dialog's loop; the game's loop must still end.
		if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
			manager->exit();
		return;
	}
	resultLabel->setText(str::getFormatted("\"%s\" closed with \"%s\".", name,
		lastResult.c_str()));
}
