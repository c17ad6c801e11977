#pragma once
// The module's own widget types, registered with the widget framework once
// per start of the component "ZurenderWidgets": the entity list (1001), the
// entity tree (1002), the copy tree (1004), the preview (1005) and the drop
// zone (1003). Each
// type's create routine makes the framework's control of its kind with the
// module's additions and answers as the framework's create routines do.
class LcWidget;

inline constexpr unsigned short kZurenderListCtrlType = 1001, kZurenderTreeCtrlType = 1002,
                                kZurenderDropZoneCtrlType = 1003, kZurenderCopyTreeCtrlType = 1004,
                                kZurenderPreviewType = 1005;

// Counted start of the component; the first start registers the types
// with the framework's application object. The status of the last
// registration (0 on a later start).
unsigned ZurenderWidgetsInitialise();
// Counted end of the component; the types stay with the framework, which
// forgets them when it stops.
void ZurenderWidgetsTerminate();
// How many starts the component counts.
int ZurenderWidgetsInitCount();

// The create routines (the framework's signature): 0, 0x40000002 without a
// widget record, 0x40000006 without memory.
long ZurenderCreateListCtrl(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                            unsigned styleHigh, unsigned id);
long ZurenderCreateTreeCtrl(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                            unsigned styleHigh, unsigned id);
long ZurenderCreateCopyTreeCtrl(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);
long ZurenderCreatePreview(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                           unsigned styleHigh, unsigned id);
long ZurenderCreateDropZoneCtrl(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);
