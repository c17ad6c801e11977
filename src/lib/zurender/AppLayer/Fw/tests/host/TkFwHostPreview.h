#pragma once
// The preview control the test host opens for xdotool:
//   --preview    "Framework Preview": a preview widget (240 by 240) over a
//                session of its own showing the ball, rendered on the GUI
//                thread with the progress in a pop-up; prints "preview X Y"
//                (the centre on the screen) and "rendered 1 eye X Y Z" (the
//                kit view's eye) after the first render. A drag turns the
//                ball: the render that follows the release holds at the
//                kit's first interrupt poll after its pop-up opened, prints
//                "cancel X Y" (the pop-up's Cancel on the screen) and waits
//                for the user's Cancel; once that render has stopped it
//                prints "rendered 2 cancelled C answer A after P eye X Y Z"
//                (C 1 once the Cancel was seen, A the framework's answer to
//                that poll, P the polls the render made after it) and ends.
// Answers 0, or 1 when the display driver, the session or the widget
// could not be made.
int TkFwHostPreview();
