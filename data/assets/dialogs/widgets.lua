-- Helpers shared by the demo dialogs: fonts, a panel with a title, push buttons with hotkey
-- labels, check boxes, radio buttons, a close button and captions. A dialog file gets them
-- with  local W = ReadFile("dialogs/widgets.lua").
--
-- Labels start with "#" so that they are shown as written, not looked up in the string
-- table. The pictures are drawn by tools/mkwidgets into dialogs/gfx/.
local W = {}

W.gfx = "dialogs/gfx/"
W.click = "sounds/click.ogg"
W.font = { "fonts/ar.mvec", 16, Color(240, 236, 224) }
W.small = { "fonts/ar.mvec", 14, Color(200, 196, 184) }
W.title = { "fonts/br.mvec", 22, Color(255, 214, 130) }
W.ink = { "fonts/ar.mvec", 16, Color(24, 24, 36) }

local function Copy(from, to, skip)
  for key, value in pairs(from) do
    if type(key) ~= "number" and not skip[key] then
      to[key] = value
    end
  end
  return to
end

-- A 440 x 330 panel centred in the dialog, with a backdrop and a title; t's list elements
-- are its children.
function W.Panel(t)
  local panel = {
    name = t.name, x = kCenter, y = kCenter, w = 440, h = 330,
    Bitmap{ name = t.name .. "_backdrop", image = W.gfx .. "panel.png", alpha = true },
    Text{ name = t.name .. "_title", x = 0, y = 12, w = 440, h = 30, label = "#" .. t.title,
          font = W.title, flags = kHAlignCenter },
  }
  for _, child in ipairs(t) do
    panel[#panel + 1] = child
  end
  return Window(panel)
end

-- A caption at (x, y).
function W.Caption(name, text, x, y, w, font)
  return Text{ name = name, x = x, y = y, w = w or 200, h = 22, label = "#" .. text,
               font = font or W.font, flags = kVAlignCenter }
end

-- A push button; "caption" marks its hotkey with "&" ("&Play": P presses it, any
-- modifiers). The other fields are the button's own style keys.
function W.PushButton(t)
  local text, key = StripKeyFromLabel(t.caption)
  local button = Copy(t, {
    type = kPush, sound = W.click,
    graphics = { W.gfx .. "push_normal.png", W.gfx .. "push_pressed.png", W.gfx .. "push_rollover.png" },
  }, { caption = true })
  button[1] = Text{ name = "label", x = 0, y = 0, w = kMax, h = kMax, label = "#" .. TagHotKey(key, text),
                    font = W.font, flags = kPushButtonAlignment }
  return Group{ Button(button), function() RegisterHotkey(key, t.name) end }
end

-- A toggle (kind "check") or radio button (kind "radio") with its caption to the right;
-- clicking the caption counts too.
local function Choice(kind, type, t)
  local width = t.width or 120
  local button = Copy(t, {
    type = type, sound = W.click, w = 32 + width, h = 24,
    graphics = { W.gfx .. kind .. "_off.png", W.gfx .. kind .. "_on.png",
                 W.gfx .. kind .. "_off_roll.png", W.gfx .. kind .. "_on_roll.png" },
  }, { caption = true, width = true })
  button[1] = Text{ name = "label", x = 32, y = 0, w = width, h = 24, label = "#" .. t.caption,
                    font = W.font, flags = kVAlignCenter }
  return Button(button)
end

function W.CheckBox(t)
  return Choice("check", kToggle, t)
end

function W.Radio(t)
  return Choice("radio", kRadio, t)
end

-- The cross in the panel's top right corner: Escape presses it, and DoModal returns
-- "close".
function W.CloseButton()
  return Button{ name = "close", x = 404, y = 12, close = true, cancel = true, sound = W.click,
                 graphics = { W.gfx .. "close_normal.png", W.gfx .. "close_pressed.png",
                              W.gfx .. "close_rollover.png" } }
end

-- The OK button at the bottom: Enter presses it, and DoModal returns "ok".
function W.OkButton()
  return W.PushButton{ name = "ok", caption = "&OK", x = 156, y = 282, close = true, default = true }
end

return W
