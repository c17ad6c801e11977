/*
 * Passes each viewer event down the list by wrapping the matching handler call in a lambda and
 * giving it to Offer, which skips null entries and stops at the first nonzero answer. The cursor
 * query uses the same walk but carries its result out through a captured variable.
 */
#include "tool/LcOpInputHandlerVector.h"

// Later handlers move down one place and keep their order. A handler added twice stays in the list
// once after one call.
void LcOpInputHandlerVector::RemoveHandler(LcOpInputHandler *handler)
{
    int i = Find(handler);
    if (i >= 0)
        Erase(Begin() + i);
}

// Any nonzero answer comes back as 1, so a handler's own value does not reach the viewer; the
// other event methods do the same.
int LcOpInputHandlerVector::MouseMove(LcOpKernelViewer *viewer, unsigned int modifiers, int x, int y,
                                      double time)
{
    return Offer([&](LcOpInputHandler *h) { return h->MouseMove(viewer, modifiers, x, y, time); });
}

int LcOpInputHandlerVector::MouseDown(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button,
                                      int x, int y, double time)
{
    return Offer([&](LcOpInputHandler *h) { return h->MouseDown(viewer, modifiers, button, x, y, time); });
}

int LcOpInputHandlerVector::MouseDrag(LcOpKernelViewer *viewer, unsigned int modifiers, int x, int y,
                                      double time)
{
    return Offer([&](LcOpInputHandler *h) { return h->MouseDrag(viewer, modifiers, x, y, time); });
}

int LcOpInputHandlerVector::MouseUp(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button,
                                    int x, int y, double time)
{
    return Offer([&](LcOpInputHandler *h) { return h->MouseUp(viewer, modifiers, button, x, y, time); });
}

int LcOpInputHandlerVector::KeyDown(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short key,
                                    double time)
{
    return Offer([&](LcOpInputHandler *h) { return h->KeyDown(viewer, modifiers, key, time); });
}

int LcOpInputHandlerVector::KeyDrag(LcOpKernelViewer *viewer, unsigned int modifiers, double time)
{
    return Offer([&](LcOpInputHandler *h) { return h->KeyDrag(viewer, modifiers, time); });
}

int LcOpInputHandlerVector::KeyUp(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short key,
                                  double time)
{
    return Offer([&](LcOpInputHandler *h) { return h->KeyUp(viewer, modifiers, key, time); });
}

int LcOpInputHandlerVector::WheelDrag(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button,
                                      double delta, double time)
{
    return Offer([&](LcOpInputHandler *h) { return h->WheelDrag(viewer, modifiers, button, delta, time); });
}

// Offer's return value is not needed, because the lambda leaves the answer in cursor. If three
// handlers would name 0, 10 and 6, the result is 10 and the third is not asked. With no opinion
// from any handler, or an empty list, it stays eCURSOR_NONE.
LcOpInputEnum::Cursor LcOpInputHandlerVector::GetCursor(LcOpKernelViewer *viewer, unsigned int modifiers)
{
    LcOpInputEnum::Cursor cursor = LcOpInputEnum::eCURSOR_NONE;
    Offer([&](LcOpInputHandler *h) {
        cursor = h->GetCursor(viewer, modifiers);
        return cursor != LcOpInputEnum::eCURSOR_NONE;
    });
    return cursor;
}
