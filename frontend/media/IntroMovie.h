#pragma once
#include <cstdint>

class DisplaySurface;

// The intro movie "intro.avi" after the intro picture: each pass shows the
// frame due at the movie's own time, stretched to 640 x 480 at the menu
// origin, while its sound plays through the game's sound output. Declared
// for the main loop in frontend/Screens.h:
//   OpenIntroMovie (1 when ready), RenderIntroMovie (1 while it plays),
//   StopIntroMovie (ends picture and sound), CloseIntroMovie (safe with
//   nothing open).

// Tests: the clock the movie plays against (null: the tick count) and where
// it draws (null: the display's back buffer).
using MovieClock = uint32_t (*)();
void SetIntroMovieClock(MovieClock clock);
void SetIntroMovieTarget(DisplaySurface* target);
// The movie's frame on screen after the last pass (-1 before any), and
// whether its sound plays.
int IntroMovieFrame();
bool IntroMovieSoundPlaying();
