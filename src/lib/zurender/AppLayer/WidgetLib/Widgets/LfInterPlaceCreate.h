#pragma once
// The create routine the two light placement views share: the view made
// as a plain child of parent, given its memory image and its caption,
// named and handed to the widget.
class LcInterPlaceView;
class LcWidget;
class QWidget;

long LfInterPlaceCreate(LcWidget *widget, LcInterPlaceView *(*make)(QWidget *parent), void *parent,
                        const char *title);
