// scenes.cpp: the game's scene paths ("scenes/ui/hud") and the factories that build them.
