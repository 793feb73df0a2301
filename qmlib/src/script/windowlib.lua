-- The window-script library: message and layout constants, the functions that turn nested
-- window tables into windows, the default styles, and the waits (modal dialogs, main windows,
-- splash screens, pauses). The window script runs it once, right after registering its own
-- operations, so that every dialog file and window script can use it. Every waiting function
-- must run inside the window script's coroutine.
--
-- Window tables (what dialog files are made of): a Lua table whose named fields are the
-- window's style keys (its "typename" set by the type's constructor, then "name", "x", "y",
-- "w", "h" and whatever the window class reads) and whose list elements 1..n are its
-- children: functions of no arguments, run in order once the window exists. Window
-- constructors (Window, Text, Button, Bitmap, Slider, TextEdit, ...) and SetStyle,
-- AppendStyle, BeginGroup, SelectLayer, Group, FitToChildren and SetDefault return such
-- functions. A dialog file, run by ReadFile from "assets/", builds its windows with
-- MakeDialog{ ... } and may read gDialogTable. Example:
--
--   MakeDialog{ SetStyle({font = "fonts/default.mvec"}),
--     Window{ name = "panel", w = 200, h = 100,
--       Button{ name = "ok", x = 10, y = 10, w = 50, h = 20 } } }

LUA_PATH = "?;../?;../../?"

kHAlignLeft = 0
kHAlignCenter = 1
kHAlignRight = 2
kVAlignTop = 0
kVAlignCenter = 4
kVAlignBottom = 8

kPush = 0
kToggle = 1
kRadio = 2

kAllLayers = -1
kCenter = 80000
kMax = 160000
kDefault = 128

kPushButtonAlignment = kHAlignCenter + kVAlignCenter
kRadioButtonAlignment = kHAlignLeft + kVAlignCenter
kToggleButtonAlignment = kHAlignCenter + kVAlignCenter

kGeneric = 0
kCloseWindow = kGeneric + 1
kDefaultAction = kCloseWindow + 1
kButtonPress = kDefaultAction + 1
kPressAnyKey = kButtonPress + 1
kQuitNow = kPressAnyKey + 1
kModalClosed = kQuitNow + 1
kTextEditChanged = kModalClosed + 1
kCommandOnly = kTextEditChanged + 1
kSliderValChanged = kCommandOnly + 1
kSliderMouseUp = kSliderValChanged + 1
kSliderPageUp = kSliderMouseUp + 1
kSliderPageDown = kSliderPageUp + 1
kUserMessageBase = 1000

kCmdLine = "cmdline"
kLevel = "level"
kSubLevel = "sublevel"
kPause = "pause"
kMute = "mute"
kBreakNow = "breaknow"
kScore = "score"
kGameMode = "gamemode"
kGameOver = "gameover"
kSystemMode = "systemmode"
kMaxLevel = "maxlevel"

gReturnValue = nil

kCheatMode = "cheatmode"
kComputerId = "computerid"
kGameName = "gamename"
kGameVersion = "version"
kEncryptionKey = "encryptionkey"
kHiscoreLocalOnly = "hiscorelocal"
kHiscoreAnonymous = "hiscoreanon"

idtable = {}
gParent = {}
gCurrentDefaultStyle = {}
gCurID = 100
gBeginGroup = 0
gClosedWindows = {}
gCommandQueue = {}
gMessageQueue = {}
gDialogTable = {}

-- The most tables a style lookup visits; a "parent" chain that leads back to a table seen
-- before ends the lookup as well.
local kMaxStyleDepth = 32

-- ---- colours and the window stack ----

function Color(r, g, b, a)
  return { r / 255, g / 255, b / 255, a and a / 255 or 1 }
end

function FColor(r, g, b, a)
  return { r, g, b, a or 1 }
end

function Push(window)
  table.insert(gParent, 1, window)
end

function Pop()
  table.remove(gParent, 1)
end

-- ---- building windows from tables ----

-- Creates one window and its children; every window constructor's result calls it.
function DoWindow(window)
  window.beginGroup = gBeginGroup
  gBeginGroup = 0
  GenericCreate(window)
  MakeDialog(window)
  PopWindow()
end

function DoDialogCommand(index, command)
  command()
end

-- Runs a window table's children; style changes they make end with the table.
function MakeDialog(t)
  local style = gCurrentDefaultStyle
  if t.name ~= nil and t.name ~= "" then
    SetWindowName(t.name)
  end
  for index, command in ipairs(t) do
    DoDialogCommand(index, command)
  end
  typename = t.typename
  gCurrentDefaultStyle = style
  if typename then
    PostCreate(t, typename)
  end
end

function Creating(name, t)
end

function SetBeginGroup(anything)
  gBeginGroup = 1
end

function BeginGroup()
  return function() SetBeginGroup() end
end

-- The style lookup: the table, then the current default style and its "parent" chain. A
-- table's own "parent" is not followed at the first step. False values count as missing.
function GetTag(t, key, traverse)
  if type(t) ~= "table" then
    return nil
  end
  local value = t[key]
  if value ~= nil and value ~= false then
    return value
  end
  local seen = { [t] = true }
  if traverse then
    t = t.parent
  else
    t = gCurrentDefaultStyle
    seen = {}
  end
  local depth = 0
  while type(t) == "table" and not seen[t] and depth < kMaxStyleDepth do
    seen[t] = true
    depth = depth + 1
    value = t[key]
    if value ~= nil and value ~= false then
      return value
    end
    t = t.parent
  end
  return nil
end

function SetDefaultStyle(style)
  gCurrentDefaultStyle = style
end

function SetStyle(style)
  return function() SetDefaultStyle(style) end
end

function AppendStyle(style)
  return function()
    if style ~= gCurrentDefaultStyle then
      style.parent = gCurrentDefaultStyle
    end
    SetDefaultStyle(style)
  end
end

function SetFocus(name)
  RealSetFocus(name)
end

function SetDefault(anything)
  return function() end
end

function DistributeX(n)
  local positions = {}
  for i = 1, n do
    positions[i] = i / (n + 1) * gDialogWidth
  end
  return positions
end

function DistributeY(n)
  local positions = {}
  for i = 1, n do
    positions[i] = i / (n + 1) * gDialogHeight
  end
  return positions
end

-- ---- waiting ----

-- Waits until the modal window with that id (as PushModal returns it) has closed; closings
-- of other windows seen meanwhile are kept for the waits further out.
function WaitForCloseMessage(id)
  while true do
    local message = WaitForMessage()
    if message ~= nil then
      gLastMessage = message
      if message.type == kModalClosed then
        if message.name == id then
          return
        end
        gClosedWindows[message.name] = true
      end
    end
    if gClosedWindows[id] then
      gClosedWindows[id] = nil
      return
    end
  end
end

function DoModal(file)
  local id = PushModal(file)
  ReadFile(file)
  DoFitToChildren()
  WaitForCloseMessage(id)
  local value = gReturnValue
  gReturnValue = nil
  return value
end

function DoMainWindow(file)
  PushModal(file)
  local depth = GetWindowDepth()
  ReadFile(file)
  DoFitToChildren()
  while true do
    local message = WaitForMessage()
    if message ~= nil then
      gLastMessage = message
      if GetWindowDepth() < depth then
        return
      end
    end
  end
end

function ModalReturn(value)
  gReturnValue = value
end

function DisplaySplash(movie, image, time)
  local id = PushModal("DisplaySplash")
  local translate = GetTag({}, "translate") or false
  local allowInput = GetTag({}, "allowInput") or false
  inMovie = StartMovie(movie, translate, allowInput)
  local movieStarted = inMovie
  local endTime = GetTimer() + time
  local disableAbort = GetTag({}, "disableAbort") or false

  if not inMovie then
    local overlay = GetTag({}, "splashoverlay")
    if overlay == nil then
      overlay = Group({})
    end
    if not image then
      PopModal(id)
      return
    end
    MakeDialog({ Bitmap({ name = "splashimage", image = image, autoscale = true, overlay }) })
    UpdateWindow()
    Pause(50)
    UpdateWindow()
    Pause(50)
  end

  if inMovie or ImageLoaded("splashimage") then
    while true do
      local message = WaitForMessage(1)
      if not IsMoviePlaying() and GetTimer() > endTime then
        break
      end
      if message ~= nil then
        if message.type == kCloseWindow then
          break
        elseif message.type == kModalClosed then
          if message.name == id then
            break
          end
          gClosedWindows[message.name] = true
        elseif message.type == kPressAnyKey and not disableAbort then
          break
        end
      end
      if movieStarted and not IsMoviePlaying() then
        break
      end
    end
  end
  if movieStarted then
    StopMovie()
  end
  PopModal(id)
end

function FlushMessages()
  while HandleGetMessage(1) ~= nil do
  end
  gCommandQueue = {}
  gMessageQueue = {}
end

-- The basic wait: a queued message (newest first) unless deferQueue is set, else the next
-- delivery or the end of the delay. A command that came with the message runs here; else
-- the newest queued command does. Its result goes back to the host as gYieldResult.
function WaitForMessage(delay, deferQueue)
  if not deferQueue and #gMessageQueue > 0 then
    return table.remove(gMessageQueue)
  end
  local message, command = HandleGetMessage(delay)
  if command then
    gYieldResult = command()
  elseif #gCommandQueue > 0 then
    local queued = table.remove(gCommandQueue)
    gYieldResult = queued()
  end
  return message
end

function Yield()
  return coroutine.yield()
end

function ReadFile(file)
  return dofile("assets/" .. file)
end

function CloseWindow(value)
  PostMessage(CreateCloseMessage())
  if value ~= nil and value ~= false then
    ModalReturn(value)
  end
end

function CustomCreator(anything)
end

function GetString(key, p1, p2, p3, p4, p5)
  return _GetString(key, p1 or "", p2 or "", p3 or "", p4 or "", p5 or "")
end

function SetBitmap(name, image, scale)
  _SetBitmap(name, image, scale or 1)
end

function PopModal(name)
  DoPopModal(name)
end

function SwapToModal(file)
  ClearModalChildren()
  ReadFile(file)
  DoFitToChildren()
end

function DisplayDialog(t)
  local script = t[1]
  if script == nil or script == false or script == "" then
    DebugOut("DisplayDialog called with empty script; aborting")
    return
  end
  local id = PushModal(script)
  gDialogTable = t
  ReadFile(script)
  WaitForCloseMessage(id)
  local value = gReturnValue
  gReturnValue = nil
  return value
end

function SelectLayer(layer)
  return function() DoSelectLayer(layer) end
end

function Group(t)
  return function() MakeDialog(t) end
end

function FitToChildren()
  return function() DoFitToChildren() end
end

-- Waits time milliseconds; commands still run, messages are kept for the next
-- WaitForMessage. With waitForKey a click or key press ends the pause and is consumed.
function Pause(time, waitForKey)
  local endTime = GetTimer() + time
  while GetTimer() < endTime do
    local message = WaitForMessage(endTime - GetTimer(), true)
    if message ~= nil then
      if waitForKey and message.type == kPressAnyKey then
        return
      end
      table.insert(gMessageQueue, message)
    end
  end
end

-- Numbers are passed as "%.14g", so 3.0 is "3".
local function StateText(value)
  if type(value) == "number" then
    return string.format("%.14g", value)
  end
  return tostring(value)
end

function SetState(key, value)
  if value == true then
    value = 1
  elseif value == false then
    value = 0
  end
  _SetState(StateText(key), StateText(value))
end

function RegisterHotkey(hotkey, button)
  if hotkey and button then
    _RegisterHotkey(hotkey, button)
  end
end
