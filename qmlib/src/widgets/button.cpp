/*
 * Drives a clickable window whose look is the current layer of a layered window. Mouse handlers
 * move mState between normal, pressed and rollover through SetState, which calls StateUpdate to
 * play a sound and pick the layer from kind, state and mOn. A release while pressed runs Press,
 * which adds sound and toggling around DoCommand; Enter and Escape reach DoCommand directly
 * through the hook that Register installs. The mouse handlers keep one pairing: the button is
 * added as a mouse listener when it leaves the normal state and removed when it returns, so the
 * state must be read before it is reset.
 */
#include "widgets/button.h"

#include "widgets/image.h"
#include "script/luabind.h"
#include "script/luafunction.h"
#include "script/luatable.h"
#include "window/message.h"
#include "window/modalwindow.h"
#include "app/platform.h"
#include "sound/sound.h"
#include "window/stylereader.h"
#include "widgets/text.h"
#include "render/texture.h"
#include "window/windowmanager.h"
#include "script/windowscript.h"
#include "window/windowspider.h"
#include "base/debug.h"

#include <lua.hpp>

#include <cmath>
#include <limits>

namespace {

// Shared by every button and not owned, so the sink must outlive its installation; null selects
// the sound system in PlaySound.
TButton::TSoundSink* sSoundSink = nullptr;

// Mask images larger than this are not copied (a mask has the size of a button).
constexpr uint32_t kMaxMaskSide = 16384;

bool IsButton(TWindow* window)
{
	return window && window->IsKindOf(TButton::ClassId());
}

// The hotkey press of a modal window.
void PressFromHotkey(TWindow* window)
{
	if (IsButton(window))
		static_cast<TButton*>(window)->Press();
}

// Finds the showing default and cancel buttons of a modal window, front to back; a list
// walk ends as soon as both are known.
class FindDefault : public TWindowSpider {
public:
	bool Process(TWindow* window) override
	{
		// A window that is not a button is only a container here: its children are searched, and
		// the walk goes on with its next sibling whatever they yielded.
		if (!IsButton(window)) {
			window->ForEachChild(this, false);
			return true;
		}
		auto* button = static_cast<TButton*>(window);
		bool showing = button->IsShowing() && button->FindParentModal() != nullptr;
		// A later match overwrites an earlier one, so with several showing default buttons the
		// last one visited before the walk stops is used. One button may fill both roles.
		if (showing && button->IsDefault())
			mDefault = button;
		if (showing && button->IsCancel())
			mCancel = button;
		if (mDefault && mCancel)
			return false;
		window->ForEachChild(this, false);
		return true;
	}

	TButton* mDefault = nullptr;
	TButton* mCancel = nullptr;
};

// Enter (enter true) or Escape in a modal window.
bool DefaultButton(TModalWindow* modal, bool enter)
{
	FindDefault spider;
	modal->ForEachChild(&spider, false);
	TButton* button = enter ? spider.mDefault : spider.mCancel;
	// DoCommand rather than Press, so the keyboard route plays no sound and does not flip a
	// toggle. The result is true only when the command took the button out of the window tree.
	return button && button->DoCommand();
}

// Turns off the other radio buttons of a button's group among its siblings, oldest first.
// The first pass finds where the group starts (the last group-begin sibling at or before
// the button); the second turns off every button from there to the next group start.
class TRadioButtonSpider : public TWindowSpider {
public:
	explicit TRadioButtonSpider(TButton* button) : mButton(button) {}

	bool Process(TWindow* window) override
	{
		// Example with siblings A (begins), B, C (begins), D and button B: pass 0 records A and
		// stops at B; pass 1 starts at A, turns A off, skips B and stops at C. For button D the
		// recorded start is C, so A and B keep their state.
		bool begins = window->HasFlag(TWindow::kClassFlag8);
		if (mPass == 0) {
			if (begins)
				mGroupStart = window;
			return window != mButton;
		}
		// Tested before the start is matched, so the group's own first window does not end the
		// walk; only the next window with the flag does.
		if (mStarted && begins)
			return false;
		if (window == mGroupStart)
			mStarted = true;
		// Any kind of button in the range is turned off, not just radio buttons. SetOn(false)
		// starts no group walk of its own, so this does not recurse.
		if (mStarted && window != mButton && IsButton(window))
			static_cast<TButton*>(window)->SetOn(false);
		return true;
	}

	int32_t mPass = 0;
	bool mStarted = false;
	TWindow* mGroupStart = nullptr;
	TButton* mButton;
};

TWindowManager* Manager()
{
	return TWindowManager::GetInstance();
}

} // namespace

// ---- commands ----

TButton::LuaAction::LuaAction(std::unique_ptr<TLuaFunction> function)
    : mFunction(std::move(function))
{
}

TButton::LuaAction::~LuaAction() = default;

void TButton::LuaAction::DoAction(TButton* button)
{
	// The message is allocated before the manager is looked up, so the path without a manager has
	// to delete it. The function stays owned by this action, which lends it out as a raw pointer
	// and can therefore run again on the next press.
	auto* message = new TMessage(TMessage::kCommandOnly, str("LuaAction:") + button->GetName());
	TWindowManager* manager = Manager();
	if (!manager) {
		delete message;
		return;
	}
	// The command asks which button ran it through "GetButtonName"; the name reaches Lua as
	// a value, never as program text.
	if (auto* script = dynamic_cast<TWindowScript*>(manager->GetScript()))
		script->SetButtonName(button->GetName());
	manager->OnScriptMessage(message, mFunction.get());
}

// ---- class set-up ----

void TButton::SetSoundSink(TSoundSink* sink)
{
	sSoundSink = sink;
}

void TButton::Register()
{
	ClassId();
	TModalWindow::SetButtonHooks(&PressFromHotkey, &DefaultButton);
}

TButton::TButton()
	: TLayeredWindow(kLayerCount), mKind(kPush), mState(kMouseNormal), mSendToParent(0), mOn(0),
	  mClose(0), mDefault(0), mCancel(0)
{
	Register();
}

TButton::~TButton()
{
	// The listener must go while mState still tells that one was added; SetState below clears that
	// evidence. In a destructor the virtual call resolves to TButton's own version, not to an
	// override in a derived class.
	if (mState != kMouseNormal)
		if (TWindowManager* manager = Manager())
			manager->RemoveMouseListener(this);
	SetState(kMouseNormal);
	mCommand.reset();
}

// ---- set-up from a style ----

bool TButton::OnNewParent()
{
	SetState(kMouseNormal);
	return true;
}

void TButton::Init(TStyleReader& style)
{
	TWindow::Init(style);

	str sound = style.GetString("sound", str());
	str rolloverSound = style.GetString("rolloversound", str());
	str mask = style.GetString("mask", str());
	int32_t type = LuaBind::ToInt32(style.GetNumber("type", 0));
	// The kind must be known before SetOn below, which uses it to decide on the radio group walk
	// and on the layer.
	mKind = uint8_t(uint32_t(type) & 0xF);
	float scale = float(style.GetNumber("scale", 1.0));
	bool sendToParent = style.GetBool("sendToParent", false);
	bool beginGroup = style.GetBool("beginGroup", false);
	bool close = style.GetBool("close", false);
	bool isDefault = style.GetBool("default", false);
	bool cancel = style.GetBool("cancel", false);

	// Also set ahead of SetOn, because the group walk reads this flag from the button itself.
	if (beginGroup)
		mFlags |= kClassFlag8;
	mSendToParent = sendToParent;
	mClose = close;
	mDefault = isDefault;
	mCancel = cancel;

	if (style.GetBool("on", false))
		SetOn(true);

	if (sound.length() != 0)
		SetSound(kMousePressed, sound);
	if (rolloverSound.length() != 0)
		SetSound(kMouseRollover, rolloverSound);
	if (mask.length() != 0)
		SetClickMask(TTexture::Get(mask, 0));

	// With entries "a", "", "b" the image of "a" is adopted into layers 0 and 1 and "b" into layer
	// 2. An empty first entry leaves layer 0 without an image, as there is nothing earlier to
	// reuse. Lua tables count from 1, hence i + 1.
	if (std::unique_ptr<TLuaTable> graphics{style.GetTable("graphics")}) {
		int32_t count = type == 0 ? 3 : 4;
		uint32_t flags = 0;
		if (style.GetBool("hflip", false))
			flags |= TImage::kMirrorX;
		if (style.GetBool("vflip", false))
			flags |= TImage::kMirrorY;
		bool rotate = style.GetBool("rotate", false);
		TImage* image = nullptr;
		for (int32_t i = 0; i < count; ++i) {
			str entry = graphics->GetString(double(i + 1), str());
			bool fresh = entry.length() != 0;
			if (fresh) {
				image = new TImage(true);
				image->SetTexture(TTexture::Get(entry, 0), scale);
				image->SetName(str::getFormatted("image%d", int(i)));
				image->SetDrawFlags(flags);
				image->SetRotate(rotate);
			}
			SetCurrentLayer(i);
			// An empty entry shows the image of the nearest earlier one in this layer too. A
			// new image that is refused belongs nowhere yet and goes at once.
			if (image && !AdoptChild(image, true) && fresh) {
				delete image;
				image = nullptr;
			}
		}
		FitToChildren();
	}

	if (std::unique_ptr<TLuaFunction> command{style.GetFunction("command")}) {
		// The value is pushed only to check its type and popped again, leaving the Lua stack as it
		// was. Anything but a function is dropped and the button keeps no command.
		lua_State* L = command->GetState();
		lua_checkstack(L, 1);
		command->Push();
		bool isFunction = lua_isfunction(L, -1);
		lua_pop(L, 1);
		if (isFunction)
			SetCommand(std::make_unique<LuaAction>(std::move(command)));
	}

	// Windows the script makes inside the button (its label) belong to every layer.
	SetCurrentLayer(kAllLayers);
}

void TButton::PostChildrenInit(TStyleReader& style)
{
	TWindow::PostChildrenInit(style);
	// Init leaves kAllLayers selected so that child windows land in every layer; this selects the
	// single layer of the normal state once they exist.
	SetState(kMouseNormal);
}

// ---- state ----

int32_t TButton::LayerFor(uint8_t kind, EMouseState state, bool on)
{
	// kMouseClicked is above kMouseRollover and gives -1, which also keeps it from indexing the
	// three-entry tables.
	if (kind > kRadio || state > kMouseRollover)
		return -1;
	if (kind == kPush || !on) {
		static constexpr int32_t kOff[] = {0, 1, 2};
		return kOff[state];
	}
	// Indexed by state, as above: a toggle that is on shows layer 1 at rest and layer 0 while
	// held.
	static constexpr int32_t kOn[] = {1, 0, 3};
	return kOn[state];
}

void TButton::SetState(EMouseState state)
{
	EMouseState previous = EMouseState(mState);
	// Stored before StateUpdate runs, so an override that asks GetState sees the new state.
	mState = state & 0x7;
	StateUpdate(state, previous);
}

void TButton::StateUpdate(EMouseState newState, EMouseState oldState)
{
	// Press sounds are left to Press, so moving from rollover to pressed is silent here while
	// normal to rollover plays. An unchanged state is silent too, which lets SetOn call SetState
	// just to refresh the layer.
	if (newState != oldState && newState != kMousePressed && oldState != kMouseClicked &&
	    newState < kSoundCount && mSounds[newState] && HasFlag(kVisibleFlag))
		PlaySound(newState);
	int32_t layer = LayerFor(mKind, newState, mOn);
	if (layer >= 0)
		SetCurrentLayer(layer);
}

void TButton::PlaySound(EMouseState state)
{
	std::shared_ptr<TSound> const& sound = mSounds[state];
	if (!sound)
		return;
	if (sSoundSink)
		sSoundSink->PlayButtonSound(this, state, sound);
	else
		sound->Play(false);
}

bool TButton::IsButtonShowing() const
{
	return IsShowing() && FindParentModal() != nullptr;
}

void TButton::SetOn(bool on)
{
	// Two walks are needed because the group's start is known only once the first has reached this
	// button. Without a parent there are no siblings to turn off.
	if (on && mKind == kRadio && mParent) {
		TRadioButtonSpider spider(this);
		mParent->ForEachChild(&spider, true);
		spider.mPass = 1;
		mParent->ForEachChild(&spider, true);
	}
	mOn = on;
	SetState(EMouseState(mState));
	InvalidateScreen();
}

void TButton::SetSound(EMouseState state, str name)
{
	if (state >= kSoundCount)
		return;
	mSounds[state] = TSound::Get(name, true, 0);
}

std::shared_ptr<TSound> const& TButton::GetSound(EMouseState state) const
{
	// A static empty pointer, so that the returned reference stays valid for a state that has no
	// sound slot.
	static std::shared_ptr<TSound> const kNone;
	return state < kSoundCount ? mSounds[state] : kNone;
}

void TButton::SetClickMask(std::shared_ptr<TTexture> texture)
{
	if (!texture)
		return;
	uint32_t width = texture->GetWidth();
	uint32_t height = texture->GetHeight();
	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	// After a successful Lock every path below must Unlock, including the rejected one. The pitch
	// counts pixels, not bytes, as the copy indexes with it.
	if (!texture->Lock(&pixels, &pitch))
		return;
	// A surface narrower than the image, or an image too large to be a mask, is not read.
	if (!pixels || pitch < width || width > kMaxMaskSide || height > kMaxMaskSide) {
		WriteDbgError("TButton::SetClickMask: unusable mask surface for '%s'", GetName().c_str());
		texture->Unlock();
		return;
	}
	// Rows are packed to the image's width, dropping the padding of the pitch; ReleaseCapture
	// relies on this when it indexes by mMaskWidth. The members change only after the copy is
	// complete, so a failed call keeps the earlier mask.
	auto mask = std::make_unique<TColor32[]>(size_t(width) * height);
	for (uint32_t y = 0; y < height; ++y)
		for (uint32_t x = 0; x < width; ++x)
			mask[size_t(y) * width + x] = pixels[size_t(y) * pitch + x];
	texture->Unlock();
	mMask = std::move(mask);
	mMaskWidth = int32_t(width);
	mMaskHeight = int32_t(height);
}

void TButton::SetCommand(std::unique_ptr<Action> action)
{
	mCommand = std::move(action);
}

str TButton::GetLabel()
{
	TWindow* label = GetChildWindow("label", -1);
	if (label && label->IsKindOf(TText::ClassId()))
		return static_cast<TText*>(label)->GetText();
	return str();
}

void TButton::SetLabel(str text)
{
	TWindow* label = GetChildWindow("label", -1);
	if (label && label->IsKindOf(TText::ClassId()))
		static_cast<TText*>(label)->SetText(text);
}

// ---- hit test and mouse ----

bool TButton::ReleaseCapture(TPoint const& point)
{
	// The last pixel counts as inside: a button 100 wide accepts x from 0 to 99.
	if (point.x < 0 || point.y < 0 || point.x > GetWindowWidth() - 1 ||
	    point.y > GetWindowHeight() - 1) {
		OnMouseLeave();
		return true;
	}
	if (!mMask || mMaskWidth < 1 || mMaskHeight < 1)
		return false;
	float sx = float(GetWindowWidth()) / float(mMaskWidth);
	float sy = float(GetWindowHeight()) / float(mMaskHeight);
	float fx;
	float fy;
	if (TPlatform::GetConfig(TPlatform::kFixButtonMaskScaling, "0").to_int() != 0) {
		fx = float(point.x) / sx;
		fy = float(point.y) / sy;
	} else {
		fx = float(point.x) * sx;
		fy = float(point.y) * sy;
	}
	// Anything outside the mask, however far, is off the button.
	if (!(fx < float(mMaskWidth)) || !(fy < float(mMaskHeight)) || fx < 0 || fy < 0) {
		OnMouseLeave();
		return true;
	}
	// Converted only after the range check, since turning a float beyond the range of int32_t into
	// an integer is undefined.
	int32_t mx = int32_t(fx);
	int32_t my = int32_t(fy);
	TColor32 pixel = mMask[size_t(my) * size_t(mMaskWidth) + size_t(mx)];
	// All three channels must be dark: (19, 19, 19) is off the button, (20, 0, 0) is on it.
	if (pixel.Red() <= 19 && pixel.Green() <= 19 && pixel.Blue() <= 19) {
		OnMouseLeave();
		return true;
	}
	return false;
}

bool TButton::OnMouseDown(TPoint const& point)
{
	if (mState == kMouseNormal)
		if (TWindowManager* manager = Manager())
			manager->AddMouseListener(this);
	SetState(kMousePressed);
	// Comes after the listener and the state are set: if the point is off the mask, OnMouseLeave
	// sees a state other than normal and undoes both.
	ReleaseCapture(point);
	return true;
}

bool TButton::OnMouseMove(TPoint const& point)
{
	if (ReleaseCapture(point))
		return false;
	// A held button stays pressed while the pointer moves over it; only a normal one turns to
	// rollover.
	if (mState != kMouseNormal)
		return true;
	SetState(kMouseRollover);
	if (TWindowManager* manager = Manager())
		manager->AddMouseListener(this);
	return true;
}

bool TButton::OnMouseUp(TPoint const& point)
{
	if (mState == kMouseNormal || ReleaseCapture(point))
		return true;
	// When Press answers false it has already called OnMouseLeave, so the state must not be set to
	// rollover again. A release in the rollover state does not activate the button.
	if (mState == kMousePressed && !Press())
		return true;
	if (IsButtonShowing())
		SetState(kMouseRollover);
	else
		OnMouseLeave();
	return true;
}

bool TButton::OnMouseLeave()
{
	if (mState != kMouseNormal)
		if (TWindowManager* manager = Manager())
			manager->RemoveMouseListener(this);
	SetState(kMouseNormal);
	return true;
}

// ---- activation ----

bool TButton::Press()
{
	// For this class the call changes nothing, as kMouseClicked has neither sound nor layer; it
	// lets an override of StateUpdate notice the click.
	StateUpdate(kMouseClicked, kMousePressed);
	if (mSounds[kMousePressed] && IsButtonShowing())
		PlaySound(kMousePressed);
	// Runs before the on state changes, so a command that asks IsOn gets the value from before the
	// press. If the command removed the button, the toggle does not happen at all.
	if (DoCommand()) {
		OnMouseLeave();
		return false;
	}
	if (mKind == kRadio) {
		SetOn(true);
	} else if (mKind == kToggle) {
		mOn = !mOn;
		SetState(EMouseState(mState));
	}
	TWindowManager* manager = Manager();
	TModalWindow* modal = FindParentModal();
	// Looked up after the command, which may have opened another dialog; a button no longer in the
	// top modal window gives up its pressed state.
	if (modal && manager && modal == manager->GetTopModalWindow())
		return true;
	OnMouseLeave();
	return false;
}

bool TButton::DoCommand()
{
	TWindowManager* manager = Manager();
	TModalWindow* modal = FindParentModal();
	if (mClose && modal && manager) {
		// Posted ahead of the command and of kButtonPress.
		manager->PostWindowMessage(new TMessage(TMessage::kCloseWindow, modal->GetIdText()));
		if (auto* script = dynamic_cast<TScript*>(manager->GetScript()))
			script->SetGlobalString("gReturnValue", GetName());
	}

	// The target is settled before the command runs, because the command may change which modal
	// window is on top.
	TWindow* target = mParent;
	if (mSendToParent) {
		TModalWindow* top = manager ? manager->GetTopModalWindow() : nullptr;
		target = top ? top->GetParent() : nullptr;
	}
	auto* message = new TMessage(TMessage::kButtonPress, GetName(), target);
	auto post = [manager](TMessage* m) {
		if (manager)
			manager->PostWindowMessage(m);
		else
			delete m;
	};
	if (!mCommand) {
		post(message);
		return false;
	}
	mCommand->DoAction(this);

	// The command may have closed the dialog: the button is then out of the window tree.
	bool inTree = false;
	if (manager && !manager->GetModalStack().empty()) {
		// Climbs from the button through its parents to the bottom modal window. A dialog the
		// command opened on top does not matter here; only a button cut off from that root counts
		// as removed.
		TWindow* bottom = manager->GetModalStack().front();
		for (TWindow* w = this; w; w = w->GetParent())
			if (w == bottom) {
				inTree = true;
				break;
			}
	}
	if (inTree) {
		post(message);
		return false;
	}
	// The button's own parent may be gone with the dialog, so a message aimed at it is dropped.
	// One sent to the window below the dialog is still posted.
	if (mSendToParent)
		post(message);
	else
		delete message;
	return true;
}
