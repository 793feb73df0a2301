-- The buttons demo: push buttons with hotkeys (the underlined letter presses them), check
-- boxes, two radio groups, a round button whose click mask makes only its disc clickable,
-- and the OK (Enter) and close (Escape) buttons. DoModal returns the name of the button
-- that closed the dialog.
local W = ReadFile("dialogs/widgets.lua")

local function Report()
  SetLabel("status", "Pressed: " .. GetButtonName())
end

MakeDialog{
  W.Panel{ name = "buttons", title = "Buttons",
    W.PushButton{ name = "play", caption = "&Play", x = 24, y = 56, command = Report },
    W.PushButton{ name = "load", caption = "&Load", x = 24, y = 96, command = Report },
    Button{ name = "gem", x = 56, y = 140, mask = W.gfx .. "gem_mask.png", sound = W.click,
            graphics = { W.gfx .. "gem_normal.png", W.gfx .. "gem_pressed.png", W.gfx .. "gem_rollover.png" },
            command = Report },
    W.CheckBox{ name = "music", caption = "Music", x = 176, y = 56, on = true, command = Report },
    W.CheckBox{ name = "effects", caption = "Sound effects", x = 176, y = 86, command = Report },
    W.Caption("difficulty", "Difficulty", 176, 120, 120, W.small),
    BeginGroup(),
    W.Radio{ name = "easy", caption = "Easy", x = 176, y = 146, width = 96 },
    W.Radio{ name = "normal", caption = "Normal", x = 176, y = 174, width = 96, on = true },
    W.Radio{ name = "hard", caption = "Hard", x = 176, y = 202, width = 96 },
    W.Caption("display", "Display", 310, 120, 120, W.small),
    BeginGroup(),
    W.Radio{ name = "windowed", caption = "Window", x = 310, y = 146, width = 96, on = true },
    W.Radio{ name = "fullscreen", caption = "Full", x = 310, y = 174, width = 96 },
    Text{ name = "status", x = 24, y = 240, w = 392, h = 24, label = "#Press a button, or P, L or O.",
          font = W.small, flags = kHAlignCenter + kVAlignCenter },
    W.OkButton(),
    W.CloseButton(),
  },
}
