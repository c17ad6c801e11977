#pragma once
// The module-wide state of a drag out of one of the module's panels: which
// mouse button started it and whether it left a module tree or a module
// list. The model drop zones read it to know where a dragged entity comes
// from (a right-button drag from a tree asks, on the drop, what to do).
//
// A press in a module tree or list begins it, rebuilding and switching on
// the session view's drop zones when the control knows the session view;
// the release (or a drop onto a module drop zone) ends it and switches the
// zones off again. Everything runs on the GUI thread.
class ZurenderSessionView;

// The drag button: 0 none, 1 left, 3 right.
int ZurenderGetDragButton();
// The drag source: 0 none, 1 a module tree, 2 a module list.
int ZurenderGetDragSource();
void ZurenderSetDragButton(int button);
void ZurenderSetDragSource(int source);

// Button values and source values of the state.
inline constexpr int kZurenderDragNone = 0, kZurenderDragLeft = 1, kZurenderDragRight = 3;
inline constexpr int kZurenderDragFromTree = 1, kZurenderDragFromList = 2;

// A press of button in a control of source: the view's drop zones (when
// there is a view) rebuilt and switched on, then the button and source set.
void ZurenderBeginPanelDrag(ZurenderSessionView *view, int button, int source);
// The release: the button and source cleared, then the view's drop zones
// (when there is a view) switched off.
void ZurenderEndPanelDrag(ZurenderSessionView *view);
