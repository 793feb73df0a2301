-- The text edits demo: a UTF-8 name field, a password field (shown as stars) and a code
-- field that drops hyphens. Tab moves between the fields, Enter presses OK; DoModal returns
-- the name of the button that closed the dialog.
local W = ReadFile("dialogs/widgets.lua")

local function Field(name, caption, y, keys)
  local edit = { name = name, x = 28, y = y + 26, w = 256, h = 24, font = W.ink }
  for key, value in pairs(keys) do
    edit[key] = value
  end
  return Group{
    W.Caption(name .. "caption", caption, 24, y, 392),
    Bitmap{ name = name .. "field", image = W.gfx .. "field.png", x = 24, y = y + 24, alpha = true },
    TextEdit(edit),
  }
end

MakeDialog{
  W.Panel{ name = "edits", title = "Text edits",
    Field("player", "Name (any letters, up to 20)", 50, { utf8 = true, length = 20, label = "Ærøskøbing" }),
    Field("password", "Password (up to 11 bytes)", 118, { password = true, length = 12, label = "sesame" }),
    Field("code", "Code (digits; hyphens are dropped)", 186, { length = 10, ignore = "-" }),
    W.OkButton(),
    W.CloseButton(),
  },
}
SetFocus("player")
