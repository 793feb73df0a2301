#pragma once

#include <memory>

#include "game/screens/screenconventions.h"
#include "toolkit/widgets/fancywindow.h"
#include "toolkit/core/listener.h"

class TQmHiscores;

namespace OvGUI {
class CheckBox;
class Label;
class TextBox;
class TextButton;
class TextInput;
} // namespace OvGUI

// The dialog that sends the player's medals to the online high-score service: the account's
// name and password, whether to remember them, submit and cancel. It owns the high-score
// client, so the client reads its files at every start. Nothing in the game opens it; when
// opened it leads to the result window ("medalsubmitresult") or back to the options window.
class MedalSubmitWindow : public screens::ModalDialog<OvGUI::FancyWindow>, public OvGUI::Listener {
public:
	MedalSubmitWindow();
	~MedalSubmitWindow() override;

	// The medal entries sent inside the service's medal document: none in this game.
	str getFinalMedalString();
	void submit();
	void transitionToResults(bool started);
	void transitionToOptions();

	void updateSelf() override;
	void draw() override;
	void messageCallback(OvGUI::OvEvent& e) override;
	void buttonReleased(OvGUI::Button* button) override;
	void textChanged(OvGUI::TextInput*) override {}

	OvGUI::TextButton* getSubmitButton() const { return submitButton.get(); }
	OvGUI::TextButton* getCancelButton() const { return cancelButton.get(); }
	OvGUI::TextInput* getNameEntry() const { return nameEntry.get(); }
	OvGUI::TextInput* getPasswordEntry() const { return passwordEntry.get(); }
	OvGUI::CheckBox* getRememberBox() const { return rememberBox.get(); }
	TQmHiscores* getClient() const { return client.get(); }

private:
	std::unique_ptr<OvGUI::TextButton> submitButton;
	std::unique_ptr<OvGUI::TextButton> cancelButton;
	std::unique_ptr<OvGUI::TextBox> description;
	std::unique_ptr<OvGUI::Label> nameLabel;
	std::unique_ptr<OvGUI::TextInput> nameEntry;
	std::unique_ptr<OvGUI::Label> passwordLabel;
	std::unique_ptr<OvGUI::TextInput> passwordEntry;
	std::unique_ptr<OvGUI::CheckBox> rememberBox;
	std::unique_ptr<TQmHiscores> client;
};

// Shows the progress of a medal submission (the text of "submittingmedals" with 0 to 5
// growing dots) and then its outcome, with an OK button that leads back to the options window.
class MedalSubmitResult : public screens::ModalDialog<OvGUI::FancyWindow>, public OvGUI::Listener {
public:
	MedalSubmitResult();
	~MedalSubmitResult() override;

	// A submission that was started (true) or refused at once (false); the client is not owned.
	void initFields(TQmHiscores* client, bool started);
	void setMedalsSubmitted();
	void transitionToOptions();

	void updateSelf() override;
	void draw() override;
	void buttonReleased(OvGUI::Button* button) override;

	bool isWaiting() const { return waiting; }
	str getMessage() const;
	OvGUI::TextButton* getOkButton() const { return okButton.get(); }

private:
	std::unique_ptr<OvGUI::TextButton> okButton;
	std::unique_ptr<OvGUI::TextBox> message;
	TQmHiscores* client = nullptr;
	bool waiting = false;
	double dotTimer = 0;
	int dotCount = 0;
};
