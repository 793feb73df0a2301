-- The text demo: a paragraph with markup (bold, italic, underline, colours, an outline) and
-- a link whose id names the "more" button, so clicking the link presses it. DoModal returns
-- the name of the button that closed the dialog.
local W = ReadFile("dialogs/widgets.lua")

-- Usage metrics: each opening is counted and reported as one status block. Only with
-- "previsk" set to 1 in "settings.xml" does a handler listen: it appends the block to
-- "metrics.txt" in the preferences folder; otherwise these are plain stored states.
if _SetState then
  SetState("userdatadir", "user:")
  SetState("++textdialogopens", "")
  SetState("begin-status", "textdialog")
  SetState("add-value", "opened")
  SetState("add-state", "textdialogopens")
  SetState("end-status", "")
end

local function More()
  SetLabel("status", "The link pressed the button '" .. GetButtonName() .. "'.")
end

MakeDialog{
  W.Panel{ name = "text", title = "Text",
    Text{ name = "story", x = 24, y = 52, w = 392, h = 150, font = W.font, padding = 2,
          label = "#The <b>harbour</b> of <i>Quillmoor</i> wakes before the gulls. "
               .. "<font color='ffc860'>Lanterns</font> sway over the <u>quay</u>, and the "
               .. "<outline color='c04020' size='2'>ferry bell</outline> rings twice.<br>"
               .. "<center>Follow <font color='80c0ff'><u><a id='more'>this link</a></u></font> to press a button.</center>" },
    W.PushButton{ name = "more", caption = "&More", x = 24, y = 206, command = More },
    Text{ name = "status", x = 24, y = 244, w = 392, h = 24, label = "#", font = W.small,
          flags = kHAlignCenter + kVAlignCenter },
    W.OkButton(),
    W.CloseButton(),
  },
}
