-- The demo story's tutorials: "tutorial_" functions named after each. None yet. The last
-- start-up file: the session's managers register their functions after it has run.
gStartupFilesRun = true
