-- The demo story's start-up scripts, first file: helpers every other script uses.
-- Top-level code here can call only what exists before the session's managers do: the
-- free functions, the singletons' functions, the script variables and the console.

-- Waits the given number of seconds of game time, a frame at a time.
function wait(seconds)
  local left = seconds
  while left > 0 do
    coroutine.yield()
    left = left - getDeltaT()
  end
end

-- Waits until test() answers true, checking once a frame.
function waitUntil(test)
  while not test() do
    coroutine.yield()
  end
end

-- Shows the title picture over the game and fades it out over the given seconds of game
-- time, a frame at a time.
function fadeOutTitle(seconds)
  local left = seconds
  setTitleOpacity(1)
  while left > 0 do
    coroutine.yield()
    left = left - getDeltaT()
    setTitleOpacity(left / seconds)
  end
end

-- An amount of money as the player reads it ("1,250 francs").
function francsText(amount)
  return intToFrancs(amount)
end

-- The speaker says the text in a bubble (shown for the seconds, or until clicked when 0) and
-- the caller waits until the bubble is done.
function sayInBubbleAndWait(speaker, seconds, width, text)
  local bubble = characterSay(speaker, true, seconds, width, true, text)
  if bubble < 0 then
    return
  end
  waitUntil(function() return bubbleDone(bubble) end)
  deleteBubble(bubble)
end

-- A character's one-line chat: the speaker says the text in a bubble that closes itself,
-- and the chat ends once the bubble is done.
function oneLineChat(speaker, partner, text)
  faceCharacter(speaker, partner)
  sayInBubbleAndWait(speaker, 4, 300, text)
end

-- A number the story shows grouped, made once per session.
gLargestPurse = intToCommaString(1000000)

-- ---- the session's own set-up ----

-- What the levels' files and the saved progress do not keep (locks, trigger areas, weather,
-- the visibility of groups, script-made sprites) the story makes again in every session,
-- once its levels and progress are in: each start-up file hands its part to onSessionStart,
-- and the session's first call of visElUpdateChange runs them in the order given. Parts
-- handed to onStoryChange run at that call too and again whenever a mission changes.
local sessionStartParts = {}
local storyChangeParts = {}
local sessionStarted = false

function onSessionStart(part)
  table.insert(sessionStartParts, part)
end

function onStoryChange(part)
  table.insert(storyChangeParts, part)
end

function visElUpdateChange()
  if not sessionStarted then
    sessionStarted = true
    for _, part in ipairs(sessionStartParts) do
      part()
    end
  end
  for _, part in ipairs(storyChangeParts) do
    part()
  end
end

-- What a chest or crate of that name gives besides its loot: the story's files add a
-- function of the container's click-object id under its name (clickobjects.lua calls it
-- once the container is open).
gContainerHooks = {}

-- ---- speech ----

-- The speaker says the text in a bubble that closes itself after the seconds given of game
-- time, and not before: a click does not take it away (nor a click that reaches the game
-- late, from a screen the player has just closed, on a busy machine), and the hero walking
-- off does not end it; the player's clicks go on to the game meanwhile. The bubble's id.
function sayFor(speaker, seconds, text)
  local bubble = characterSay(speaker, false, seconds, 0, true, text)
  autoDeleteBubble(bubble)
  return bubble
end

-- The speaker says the text in a bubble that stays until the player clicks it; the caller
-- waits until then.
function sayAndWait(speaker, text)
  sayInBubbleAndWait(speaker, 0, 0, text)
end

-- The speaker asks, offering the answers; the index of the answer clicked (0 for the first),
-- or -1 when the bubble went without one.
function ask(speaker, question, ...)
  local bubble = characterSay(speaker, false, 0, 0, true, question, ...)
  if bubble < 0 then
    return -1
  end
  waitUntil(function() return bubbleDone(bubble) end)
  local answer = bubbleOptionPressed(bubble)
  deleteBubble(bubble)
  return answer
end

-- The hero's thought, in a cloud that fades after a few seconds.
function heroThinks(text)
  autoDeleteBubble(characterThink("corvellin", true, 5, 0, true, text))
end

-- Whether the character stands within the distance of the point, in that level.
function characterNear(name, level, x, y, distance)
  if getCharacterLevel(name) ~= level then
    return false
  end
  local cx, cy = getCharacterPos(name)
  return distanceBetweenPoints(cx, cy, x, y) <= distance
end
