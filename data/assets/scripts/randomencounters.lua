-- The demo story's random encounters. An encounter named N has three functions:
--   run_N(level, x, y)  runs as a coroutine, resumed once a frame, from the moment the player
--                       walks into a spot that picked it (the spot's level and centre);
--   isdone_N()          asked after every resume; true ends the encounter;
--   finish_N()          runs once when it has ended.
-- Where the spots lie is written in the level descriptions (data-src/levels/*.txt).
gRandomEncounters = {}

-- The laundress has followed the hero out of town: she hurries up beside him, gazes at him
-- with hearts rising for a few seconds, sighs, and goes back to her linen by the inn.
gRandomEncounters.smittenlaundress = {done = false}

function run_smittenlaundress(level, x, y)
  local state = gRandomEncounters.smittenlaundress
  state.done = false
  local px, py = getCharacterPos("corvellin")
  placeCharacter("laundress", level, px + 70, py + 20)
  faceCharacter("laundress", "corvellin")
  addTimedHeartMaker("laundress", 6)
  wait(5)
  sayFor("laundress", 3, getString("demo_laundress_sigh"))
  wait(1)
  state.done = true
end

function isdone_smittenlaundress()
  return gRandomEncounters.smittenlaundress.done
end

function finish_smittenlaundress()
  removeHeartMaker("laundress")
  local home = gCharacterSpots.laundress
  placeCharacter("laundress", "france", home[1], home[2])
  setBaseFaceDirection("laundress", -1, 0)
end

-- The harbour's watchman challenges a Frenchman who lands with a letter (the spot covers the
-- quay of "england" while the letter's mission is active): he steps up to the hero and asks
-- his business while the whole harbour holds still (the encounter freezes the game), and
-- goes back to his rounds with the answer. Once per game. A frozen game never ends an
-- encounter, so he lets go of the freeze before he is done.
gRandomEncounters.watchmanchallenge = {done = false}

function run_watchmanchallenge(level, x, y)
  local state = gRandomEncounters.watchmanchallenge
  state.done = false
  if getBoolean("demo_watchman_met") then
    state.done = true
    return
  end
  setBoolean("demo_watchman_met", true)
  -- He waits until the hero has stepped off the gangway.
  waitUntil(function() return getCharacterLevel("corvellin") == level end)
  wait(0.5)
  setEncounterFreezeGame("watchmanchallenge", true)
  clearGoals("watchman")
  local px, py = getCharacterPos("corvellin")
  placeCharacter("watchman", level, px + 60, py - 30)
  faceCharacter("watchman", "corvellin")
  faceCharacter("corvellin", "watchman")
  local answer = ask("watchman", getString("demo_watchman_halt"),
    getString("demo_watchman_letter"), getString("demo_watchman_weather"))
  setEncounterFreezeGame("watchmanchallenge", false)
  if answer == 0 then
    sayFor("watchman", 5, getString("demo_watchman_letter_reply"))
  else
    sayFor("watchman", 5, getString("demo_watchman_weather_reply"))
  end
  wait(2)
  state.done = true
end

function isdone_watchmanchallenge()
  return gRandomEncounters.watchmanchallenge.done
end

function finish_watchmanchallenge()
  resetCharacterAI("watchman")
end
