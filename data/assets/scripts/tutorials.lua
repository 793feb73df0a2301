-- The demo story's tutorials: "tutorial_" functions named after each, started by the
-- tutorial manager with the tutorial's name and number. The last start-up file: the
-- session's managers register their functions after it has run.

-- The level-up window's two dialogues, once per game: before its stats grow and after.
function tutorial_levelup(name, number)
  setQuickInfoTag(getString("tutorial_levelup"))
end

function tutorial_levelupb(name, number)
  setQuickInfoTag(getString("tutorial_levelupb"))
end
gStartupFilesRun = true
