#pragma once

#include "base/str.h"
#include "game/screens/screenconventions.h"
#include "toolkit/widgets/fancywindow.h"
#include "toolkit/core/listener.h"

#include <memory>

namespace OvGUI {
class Label;
class TextButton;
class TextInput;
} // namespace OvGUI

// The dialog ("enternamewindow") over the change-player window in which the player types a
// profile name: a new player (add mode) or a new name for the selected one (edit mode). A
// name that is listed, or whose saved files exist for this installation, is refused with a
// notice; an accepted one is added or renamed behind the loading message, and the dialog
// returns to the refreshed change-player window. The field takes ASCII letters, digits and
// spaces, as many as fit its width.
class EnterNameWindow : public screens::ModalDialog<OvGUI::FancyWindow>, public OvGUI::Listener {
public:
	static constexpr int kModeAdd = 0;
	static constexpr int kModeEdit = 1;

	EnterNameWindow();
	~EnterNameWindow() override;

	void setFromButton(int m) { mode = m; }
	int getMode() const { return mode; }
	// The profile's name before the rename (edit mode).
	void setEditingName(str name) { editingName = name; }
	// Puts the text into the field, the cursor at its end, and hides the name-taken notice.
	void setPlayerName(str name);
	// The field holds at least one character.
	bool okAvailable() const;
	// Accepts the field's name (a rename or an add is requested) or shows the notice.
	void okAction();

	bool isRenameRequested() const { return rename.isRequested(); }
	bool isAddRequested() const { return add.isRequested(); }
	OvGUI::TextButton* getOkButton() { return okButton.get(); }
	OvGUI::TextButton* getCancelButton() { return cancelButton.get(); }
	OvGUI::TextInput* getNameField() { return nameField.get(); }
	OvGUI::Label* getNameTakenLabel() { return nameTakenLabel.get(); }

	// ---- Window ----
	void updateSelf() override;
	void draw() override;
	void messageActivate() override { FancyWindow::messageActivate(); }
	// Enter confirms the name, when there is one and the tutorial allows a general action.
	void messageCallback(OvGUI::OvEvent& e) override;

	// ---- Listener ----
	void buttonReleased(OvGUI::Button* b) override;
	void textChanged(OvGUI::TextInput* input) override;

private:
	void close();

	std::unique_ptr<OvGUI::TextButton> okButton;
	std::unique_ptr<OvGUI::TextButton> cancelButton;
	std::unique_ptr<OvGUI::TextInput> nameField;
	std::unique_ptr<OvGUI::Label> promptLabel;
	std::unique_ptr<OvGUI::Label> nameTakenLabel;
	int mode = kModeAdd;
	str editingName;
	screens::DeferredAction rename;
	screens::DeferredAction add;
};
