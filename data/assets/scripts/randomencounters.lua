-- The demo story's random encounters. An encounter named N has three functions:
--   run_N(level, x, y)  runs as a coroutine, resumed once a frame, from the moment the player
--                       walks into a spot that picked it (the spot's level and centre);
--   isdone_N()          asked after every resume; true ends the encounter;
--   finish_N()          runs once when it has ended.
-- Where the spots lie is written in the level descriptions (data-src/levels/*.txt).
gRandomEncounters = {}

-- The laundress has followed the hero out of town: she hurries up beside him, gazes at him
-- with hearts rising for a few seconds, and goes back to her linen by the inn.
gRandomEncounters.smittenlaundress = {done = false}

function run_smittenlaundress(level, x, y)
  local state = gRandomEncounters.smittenlaundress
  state.done = false
  local px, py = getCharacterPos("corvellin")
  placeCharacter("laundress", level, px + 70, py + 20)
  faceCharacter("laundress", "corvellin")
  addTimedHeartMaker("laundress", 6)
  wait(6)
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
