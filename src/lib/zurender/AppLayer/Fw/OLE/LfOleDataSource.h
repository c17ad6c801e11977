#pragma once
// The framework's clipboard entity set and the helpers around it: the
// entities of the last cut or copy, kept as kit reference entities so that
// they stay identifiable while the user has not pasted; cut, copy and the
// questions paste and the controls ask (is the set a cut, is an entity
// cut); reading entity data from the clipboard or any data object. The
// set is rendered on demand by LcOleMimeData.
//
// The clipboard watcher: when another program puts something on the
// clipboard, the set is released and the listeners hear of it, so cut
// items stop being dimmed. Our own sets are not taken for another's.
#include "OLE/LcObject.h"

#include <functional>

class QMimeData;
class QWidget;
struct _LtEntity;
struct _LtEntityRef;

// A new data object for the entities (null when there are none and keep
// is 0). put places it on the clipboard (which then owns it); otherwise
// the caller owns it, for a drag. keep leaves the current set as it is.
QMimeData *LfCopyEntitiesToClipboard(_LtEntityRef *list, int put, int keep);
// A copy onto the clipboard that marks the set as cut.
QMimeData *LfCutEntitiesToClipboard(_LtEntityRef *list);
int LfIsClipboardCut();
// The entities of the set's reference entities (those still live), in
// order. The caller destroys the nodes (not the entities) with
// LiEntityRefDestroy.
_LtEntityRef *LfClipboardSetTargets();

// The first object of the clipboard's full or header format; 0 when there
// is none (the full form reports message 8003 then).
int LfGetClipboardEntities(LcObject::Read *out);
int LfGetClipboardEntityHeaders(LcObject::Read *out);

// Whether the entity is one of the set's, while our formats are on the
// clipboard. A set entity that is gone empties the clipboard.
int LfIsEntityCut(_LtEntity *entity, QWidget *window);
void LfEmptyClipboard(QWidget *window);
int LfReleaseCutEntities();

// Reading any data object: whether it offers a format, and its first
// object (the error says why nothing was read).
int LfIsDataFormatAvailable(const QMimeData *data, const char *format);
LcObject::Error LfReadDataObjects(const QMimeData *data, const char *format, LcObject::Read *out);

// Renders the set into one format (used by LcOleMimeData): 0 without a
// set or when nothing could be written.
int LfRenderClipboardSet(bool headers, QByteArray *out);

// Called whenever the set is released or changes, so controls can undim
// cut items. Returns an id for LfRemoveClipboardListener.
int LfAddClipboardListener(std::function<void()> listener);
void LfRemoveClipboardListener(int id);
