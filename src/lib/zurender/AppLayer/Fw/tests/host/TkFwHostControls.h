#pragma once
// The framework controls the test host opens for xdotool: each shows one
// control in a window of its own, prints where its parts are on the screen
// and what the user's input did, and ends once the road it waits for is
// done.
//   --buttons    "Framework Buttons": four buttons in a cross (Up 1, Right
//                2, Down 3, Left 4); prints "button NAME X Y" for each and
//                "command ID" per press; ends after Left.
//   --tree-list  "Framework Tree List": two columns over a small shelf
//                ("woods" holding "oak" with "acorn", and "ash"; "stone");
//                prints "item COLUMN NAME X Y" for every item shown and
//                "columns A | B" after every change; ends once oak opened
//                in the last column has shifted the columns.
//   --explorer   "Framework Explorer": the tree and the list over the same
//                shelf; prints "tree NAME X Y" per tree row and "list
//                NAMES" when the list changes; ends once it lists oak.
//   --name       "Framework Name": the name control over "Walnut"; prints
//                "edit X Y" and "renamed NAME" when the name changes; ends
//                after the first rename.
//   --library a|b  "Framework Library A" (at 0, 0) or "B" (at 400, 0): the
//                tree of a library, its root hidden ("a" holds "brick",
//                "glass" and "woods" with "oak"; "b" holds "stone"), inside
//                a window that agrees to every entity command and files what
//                is pasted or dropped into the library; prints "item NAME X
//                Y" per top-level row and "empty X Y" below the rows, then
//                "children NAMES" whenever the library's children change,
//                "cut N" when the count of dimmed cut items changes,
//                "drag N" for the N-th move of a drag over the tree, and
//                "menu N COMMAND X Y" for each entry of the N-th
//                right-click menu while it is open; ends on Control+Q.
// Each answers 0, or 1 when its window could not be made.
int TkFwHostButtons();
int TkFwHostTreeList();
int TkFwHostExplorer();
int TkFwHostName();
int TkFwHostLibrary(const char *name);
