// Carries the shipped formula database as the resource :/STORM.
