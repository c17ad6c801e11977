// What the driver module keeps of each image beside its public record, and
// the per-thread image state: the list of live images in creation order
// and the 32-bit depth switch.
#pragma once

#include "lidriver.h"

struct RlCollection;

struct RlImageNode
{
    _LtImage image;
    RlImageNode *prev;
    RlImageNode *next;
    // The attribute set "img attr", made on first use.
    RlCollection *attributes;
    // The block this module allocated; a `data` that differs from it was
    // put there by a caller and is never freed here.
    unsigned char *owned;
};

struct RlImageState
{
    RlImageNode *head = nullptr;
    RlImageNode *tail = nullptr;
    bool allow32 = false;
};

// The calling thread's image state. The driver framework keeps it in the
// module's context record once it runs; until then each thread has its own.
RlImageState &RlImageStateGet();
// Moves the calling thread's own images (made before the driver framework
// ran) into the framework's state.
void RlImageStateAdopt(RlImageState &into);
// Frees every image of the state (a kit context that ends).
void RlImageStateRelease(RlImageState &state);

// The node of an image of this thread's list, or none.
RlImageNode *RlImageFind(LtImage image);

// A new image of the kind (depth from the kind), appended to the list.
// A display kind takes its depth from the utility kind; an unknown utility
// kind posts 637 and makes an RGB image.
LtImage RlImageCreateKind(LtNat32 kind, LtInt32 utilityKind = 0);

// Frees the attribute set and everything its attributes own.
void RlImageAttributesFree(RlImageNode *node);

// Posts a diagnostic of the module with no items.
void RlImageDiagnostic(LtStatus status, LtNat32 message);

// What the display probe needs of the driver framework, which fills it
// when it starts: whether the display's parameters are known (after the
// display driver's DisplayBegin and DisplayEnd where needed) with the
// image-utility kind, and the drawing of an image's rows into another
// through the image-drawing driver. Without it there is no display driver.
struct RlImageDisplayPort
{
    // 0 and the kind when known; 638 when there is no display driver; 639
    // when the display driver gave no parameters (its name in `driverName`).
    LtStatus (*probe)(LtInt32 *utilityKind, const char **driverName);
    // The combined status of drawing every row of source into target.
    LtStatus (*draw)(LtImage source, LtImage target);
};
void RlImageSetDisplayPort(const RlImageDisplayPort *port);
const RlImageDisplayPort *RlImageGetDisplayPort();

// What reading image files needs of the driver framework, which fills it
// when it starts: the drivers that may read files (every driver but the
// built-in three), in list order, newest first. Positions stay put while a
// read runs. Without it no driver reads files.
struct RlImageReadPort
{
    LtNat32 (*count)(void);
    // The driver's answer to its file suffix control, or none.
    const char *(*suffix)(LtNat32 at);
    // 0 when the driver reads the image's file; it fills width, height and
    // depth.
    LtStatus (*inputTest)(LtNat32 at, LtImage image);
    // Reads the pixels into the allocated image: 0 on success.
    LtStatus (*inputData)(LtNat32 at, LtImage image);
};
void RlImageSetReadPort(const RlImageReadPort *port);
