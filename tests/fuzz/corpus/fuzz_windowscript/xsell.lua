-- The cross-sell demo: three entries from "xsell/xsell.xml", each a description with an
-- underlined link and a button that opens the entry's web address; the remaining four
-- entries are hidden by SetupXSell. Each entry's button is placed at its centre point
-- (SetupXSell moves every button so that its top left corner becomes its centre).
-- DoModal returns the name of the button that closed the dialog.
local W = ReadFile("dialogs/widgets.lua")

local function Entry(n, y)
  return Group{
    Text{ name = "descrip" .. n, x = 92, y = y, w = 324, h = 58, font = W.small, padding = 1 },
    Button{ name = "xsellbutton" .. n, x = 52, y = y + 28, sound = W.click,
            graphics = { W.gfx .. "gem_normal.png", W.gfx .. "gem_pressed.png", W.gfx .. "gem_rollover.png" },
            mask = W.gfx .. "gem_mask.png",
            command = function() LaunchGameLink(n) end },
  }
end

local entries = { name = "xsell", config = "xsell/xsell.xml", autoexpand = true, x = 0, y = 0, w = 440, h = 330,
  Text{ name = "centertext1", x = 24, y = 44, w = 392, h = 20, font = W.small, flags = kHAlignCenter },
  Text{ name = "centertext2", x = 24, y = 256, w = 392, h = 20, font = W.small, flags = kHAlignCenter },
}
for n = 1, 7 do
  entries[#entries + 1] = Entry(n, 64 + (n - 1) * 64)
end

MakeDialog{
  W.Panel{ name = "morepanel", title = "More games",
    XSellWindow(entries),
    function() SetupXSell() end,
    W.OkButton(),
    W.CloseButton(),
  },
}
