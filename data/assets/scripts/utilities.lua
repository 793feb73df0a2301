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

-- A character's one-line chat: the speaker says the text in a bubble that closes itself,
-- and the chat ends once the bubble is done.
function oneLineChat(speaker, partner, text)
  faceCharacter(speaker, partner)
  local bubble = characterSay(speaker, true, 4, 300, true, text)
  if bubble < 0 then
    return
  end
  waitUntil(function() return bubbleDone(bubble) end)
  deleteBubble(bubble)
end

-- A number the story shows grouped, made once per session.
gLargestPurse = intToCommaString(1000000)
