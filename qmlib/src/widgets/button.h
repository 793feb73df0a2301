#pragma once

#include "base/classid.h"
#include "base/color.h"
#include "widgets/layeredwindow.h"
#include "base/str.h"

#include <cstdint>
#include <memory>

class TLuaFunction;
class TSound;
class TTexture;

// The framework's clickable window: a layered window with four layers, each holding the
// image window of one visual state; the button switches layers as the mouse state and its on
// state change. Push buttons, toggles and radio buttons (one on per group of siblings) can
// play a sound on rollover and on press, restrict the clickable area with a mask image, run
// a command, close their modal window, and post kButtonPress named with the button each time
// they are activated. Modal windows also activate them from the keyboard (default, cancel
// and hotkey buttons), and text windows through links that name them.
//
// Style keys read by Init (the window's own keys, name and placement, come first):
//   "type"          0 push, 1 toggle, 2 radio (the low 4 bits are kept; other kinds never
//                   change layer)
//   "sound"         press sound        "rolloversound"  rollover sound
//   "mask"          click-mask image: pixels whose red, green and blue are all 19 or less
//                   are off the button
//   "scale"         scale of the state images, default 1
//   "sendToParent"  kButtonPress goes to the window below the top modal window
//   "beginGroup"    starts a new radio group among the siblings
//   "close"         activation closes the modal window; its name becomes "gReturnValue"
//   "default"       Enter activates it     "cancel"  Escape activates it
//   "on"            starts on
//   "graphics"      image names, one per layer (3 for push buttons, else 4); an empty entry
//                   reuses the image of the nearest earlier one
//   "hflip", "vflip", "rotate"   applied to the state images (only with "graphics")
//   "command"       a Lua function run on activation
//
// Layers per state: push 0 normal, 1 pressed, 2 rollover; toggle and radio when off the
// same, when on 1 normal, 0 pressed, 3 rollover.
class TButton : public TLayeredWindow {
	QM_CREATABLE_CLASS(TButton, TLayeredWindow)

public:
	enum EKind : uint8_t { kPush = 0, kToggle = 1, kRadio = 2 };

	enum EMouseState : uint8_t {
		kMouseNormal = 0,   // pointer away, not held
		kMousePressed = 1,  // went down on the button and is held
		kMouseRollover = 2, // pointer over the button
		kMouseClicked = 3,  // only passed to StateUpdate by Press; never stored
	};

	static constexpr uint32_t kLayerCount = 4;
	static constexpr int32_t kSoundCount = 3;

	// A command run on activation.
	class Action {
	public:
		virtual ~Action() = default;
		virtual void DoAction(TButton* button) = 0;
	};

	// A Lua function as a command: handed with a kCommandOnly message to the window script,
	// which runs it inside or beside its waiting coroutine.
	class LuaAction : public Action {
	public:
		explicit LuaAction(std::unique_ptr<TLuaFunction> function);
		~LuaAction() override;
		void DoAction(TButton* button) override;
		TLuaFunction* GetFunction() const { return mFunction.get(); }

	private:
		std::unique_ptr<TLuaFunction> mFunction;
	};

	// Where the button sounds go. Without a sink they are played on the sound system;
	// tests install a recording one.
	class TSoundSink {
	public:
		virtual ~TSoundSink() = default;
		virtual void PlayButtonSound(TButton* button, EMouseState state,
		                             std::shared_ptr<TSound> const& sound) = 0;
	};
	// Not owned; null goes back to the sound system.
	static void SetSoundSink(TSoundSink* sink);

	// Makes the class findable by type name and plugs the button into the modal windows'
	// hotkey, Enter and Escape handling. Idempotent; the window script and every button
	// constructor call it.
	static void Register();

	TButton();
	~TButton() override;

	bool OnNewParent() override;
	void Init(TStyleReader& style) override;
	void PostChildrenInit(TStyleReader& style) override;
	bool OnMouseDown(TPoint const& point) override;
	bool OnMouseUp(TPoint const& point) override;
	bool OnMouseMove(TPoint const& point) override;
	bool OnMouseLeave() override;

	// The activation with sound and toggling; false when the button no longer takes part
	// (its command closed the dialog or opened another one on top).
	virtual bool Press();
	// Plays the sound of a new state and selects the state's layer.
	virtual void StateUpdate(EMouseState newState, EMouseState oldState);
	virtual void SetState(EMouseState state);

	// The activation without sound and toggling: close message, command, kButtonPress.
	// True when the command took the button out of the window tree.
	bool DoCommand();
	void SetOn(bool on);
	bool IsOn() const { return mOn; }
	// An empty name removes the state's sound.
	void SetSound(EMouseState state, str name);
	// Keeps a private copy of the texture's pixels; an empty or unlockable texture leaves
	// the mask as it was.
	void SetClickMask(std::shared_ptr<TTexture> texture);
	// The earlier command is deleted.
	void SetCommand(std::unique_ptr<Action> action);
	// The text of the "label" text window inside the button; "" without one.
	str GetLabel();
	void SetLabel(str text);
	// Hit test in the button's own coordinates: true (after OnMouseLeave) when the point is
	// off the button or its mask.
	bool ReleaseCapture(TPoint const& point);

	uint8_t GetKind() const { return mKind; }
	EMouseState GetState() const { return EMouseState(mState); }
	bool SendsToParent() const { return mSendToParent; }
	bool IsClose() const { return mClose; }
	bool IsDefault() const { return mDefault; }
	bool IsCancel() const { return mCancel; }
	Action* GetCommand() const { return mCommand.get(); }
	std::shared_ptr<TSound> const& GetSound(EMouseState state) const;
	int32_t GetMaskWidth() const { return mMaskWidth; }
	int32_t GetMaskHeight() const { return mMaskHeight; }

	// The layer a kind shows in a state and on state; -1 leaves the layer as it is.
	static int32_t LayerFor(uint8_t kind, EMouseState state, bool on);

protected:
	// Visible, as is every ancestor up to its modal window, and it has one.
	bool IsButtonShowing() const;
	void PlaySound(EMouseState state);

	uint8_t mKind : 4;
	uint8_t mState : 3;
	uint8_t mSendToParent : 1;
	uint8_t mOn : 1;
	uint8_t mClose : 1;
	uint8_t mDefault : 1;
	uint8_t mCancel : 1;
	std::unique_ptr<Action> mCommand;
	std::shared_ptr<TSound> mSounds[kSoundCount];
	std::unique_ptr<TColor32[]> mMask;
	int32_t mMaskWidth = 0;
	int32_t mMaskHeight = 0;
};
