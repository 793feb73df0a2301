-- The demo story's random encounters: each has "run_", "isdone_" and "finish_" functions
-- named after it. None yet.
gRandomEncounters = {}
