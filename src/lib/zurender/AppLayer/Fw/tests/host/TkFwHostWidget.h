#pragma once
// A widget of the editor widget library that the test host opens by its
// type number for xdotool:
//   --widget TYPE [FIXTURE]  registers the library, makes the widget of
//                TYPE in a modal framework dialog ("Widget TYPE", 420 by
//                420, OK and Cancel) over a kit shader entity FIXTURE
//                ("plastic", the default, the plastic material; "sky" the
//                sky light), prints "box ARG X Y" (the centre on the
//                screen) for each numeric argument's value box with the
//                argument it edits, then "ready"; whenever the widget
//                reports its entity changed it prints "value ARG V" for
//                each of those arguments as the kit then holds it. OK,
//                Cancel or Escape ends the dialog with "closed".
// Answers 0, 1 when the library, the fixture or the widget could not be
// made, 2 for an unknown fixture.
int TkFwHostWidget(unsigned type, const char *fixture);
