#pragma once

// Everything a back end of the kit provides, in one list. The kit's core declares each item in
// the header named beside it and calls nothing else of a back end; a back end (kit/qt, kit/win)
// defines every item once, and a program links exactly one back end. Each back end's backend.cpp
// opens with its own checklist of this list and says where it differs from the other.
//
// Text and pictures (backend.h)
//   FontLineHeight, TextAdvance, MeasureText   text measured as the painter draws it
//   FindPicture, PreparePicture                the skin's pictures, decoded once and kept
//   ClipboardText, SetClipboardText            the clipboard's plain text
//
// Painting (painter.h)
//   a Painter over the back end's drawing surface: save/restore, setClip/intersectClip,
//   fillRect, drawPicture (of its own FindPicture's pictures), drawText (the kText flags),
//   strokeRoundedRect
//
// Windows and loops (window_backend.h)
//   CreateWindowBackend    a frameless top-level native window per layout window, a
//                          WindowBackend: title, sizes, showing, activation, enabling,
//                          geometry, coalesced repaints and layout passes, release()
//   EnsureWindowServices   posted window messages and window timers on the back end's loop
//   CreateNestedLoop       a nested loop for modal runs (NestedLoop)
//   QuitApplication        ends the outermost loop
//   ProgramFolder          where a window's skin folder is looked up
//   DriveRoot              a drive as a path's root, where the system has drives ("C:/")
//
// Timers (timer.h)
//   Timer                  the class's members over the back end's own timers (Timer::Native)
//
// The error box (error_box.h)
//   FailLayout             the box for a layout that cannot be built, then the end of the process
//
// What a back end adds for the program's own code of that system (a save dialog's owner, the
// main loop the modal runs nest in) is in its own folder: kit/qt/window.h, kit/win/window.h,
// kit/win/backend.h.
#include "kit/backend.h"
#include "kit/error_box.h"
#include "kit/painter.h"
#include "kit/timer.h"
#include "kit/window_backend.h"
