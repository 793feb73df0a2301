-- Facing and chat: the facing words, and the mission functions that need the mission.

local words = {
  {1, 0, "right"}, {1, 1, "right_down"}, {0, 1, "down"}, {-1, 1, "left_down"},
  {-1, 0, "left"}, {-1, -1, "left_up"}, {0, -1, "up"}, {1, -1, "right_up"},
}
for _, w in ipairs(words) do
  faceDirection("margaux", w[1], w[2])
  expect("facing " .. w[3], getFacingDirection("margaux"), w[3])
end
expect("facing unknown", getFacingDirection("nobody"), "none")

-- An unknown mission changes nothing; the known one leaves the base chat as it is.
setMissionChatString("nomission", "vastro", "lost words")
setMissionFaceCharacter("nomission", "vastro", "selvio")
setMissionFaceCharacter("missiontarbes1", "vastro", "nobody")
setMissionFaceDirection("nomission", "vastro", 0, 1)
setMissionChatNone("nomission", "vastro")
setMissionFaceNone("nomission", "vastro")
setBaseChatNone("nobody")
setBaseFaceNone("nobody")
