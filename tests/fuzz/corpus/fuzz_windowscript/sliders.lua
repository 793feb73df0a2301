-- The sliders demo: two horizontal sliders (one with a larger thumb and an offset across
-- the rail) and a vertical one. Each drag sends kSliderValChanged to the panel; DoModal
-- returns the name of the button that closed the dialog.
local W = ReadFile("dialogs/widgets.lua")

local function Rail(t)
  t.railtop = W.gfx .. "rail_top.png"
  t.railmid = W.gfx .. "rail_mid.png"
  t.railbot = W.gfx .. "rail_bot.png"
  t.sliderimage = W.gfx .. "thumb.png"
  t.sliderrollimage = W.gfx .. "thumb_roll.png"
  return Slider(t)
end

MakeDialog{
  W.Panel{ name = "sliders", title = "Sliders",
    W.Caption("musiccaption", "Music volume", 24, 56, 300),
    Rail{ name = "music", x = 24, y = 84, w = 300, h = 20, hslider = 1, value = 0.7 },
    W.Caption("effectscaption", "Effects volume (large thumb)", 24, 124, 300),
    Rail{ name = "effects", x = 24, y = 152, w = 300, h = 20, hslider = 1, value = 0.25, scale = 1.4,
          yoffset = 2 },
    W.Caption("speedcaption", "Scroll speed", 24, 200, 300),
    Rail{ name = "speed", x = 24, y = 228, w = 300, h = 20, value = 1 },
    Rail{ name = "vertical", x = 380, y = 56, w = 20, h = 200, value = 0.4 },
    W.OkButton(),
    W.CloseButton(),
  },
}
