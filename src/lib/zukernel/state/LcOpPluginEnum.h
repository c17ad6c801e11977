// LcOpPluginEnum: the enumerations that the review state, its lock holders
// and the review elements share: the part mask a lock covers, the kinds of
// lock, the element class flags and the outcome of a save.
#pragma once

class LcOpPluginEnum
{
public:
    // What a lock covers, as a set of bits. Bits 0x8, 0x40 and 0x80 are no part.
    enum Part : unsigned
    {
        ePART_NONE = 0,
        ePART_SAVED_VIEWS = 0x1,
        ePART_BACKGROUND = 0x2,
        ePART_HEADLIGHT = 0x4,
        ePART_SPEED = 0x10,
        ePART_CULLING = 0x20,
        ePART_CURRENT_VIEW = 0x100,
        ePART_PLAN_VIEW = 0x200,
        ePART_SECTION_VIEW = 0x400,
        ePART_CURRENT_ANIMATION = 0x800,
        // Not parts. In a request: no undo record for this lock (UNDO); in
        // a notification: the change was made by an undo or a redo.
        ePART_UNDO = 0x1000,
        ePART_REDO = 0x2000,
        ePART_GLOBAL_PROPS = 0x4000,
        // Written only by the kernel itself (load, save).
        ePART_15 = 0x8000,
        ePART_16 = 0x10000,
        ePART_17 = 0x20000,
        ePART_SELECTION = 0x40000,
        ePART_SCENE_LIGHTS = 0x80000,
        ePART_NODE_20 = 0x100000,
        ePART_NODE_OVERRIDES = 0x200000,
        ePART_FRAG_22 = 0x400000,
        ePART_FRAG_23 = 0x800000,
        ePART_FRAG_MATERIAL = 0x1000000,
        ePART_FRAG_25 = 0x2000000,
        ePART_FRAG_TRANSFORM = 0x4000000,
        ePART_NODE_27 = 0x8000000,
        ePART_NODE_28 = 0x10000000,
        ePART_29 = 0x20000000,
        ePART_30 = 0x40000000,
        ePART_EVENT = 0x80000000u,

        // The undo and redo bits together.
        ePART_UNDO_REDO = 0x3000,
        // The parts only the kernel's own write locks may name.
        ePART_KERNEL_ONLY = 0x38000,
        // The kernel's full write mask for loading a document.
        ePART_LOAD_ALL = 0x3FFF8F37,
        // Bits a node or fragment lock may not name.
        ePART_NOT_NODE = 0xE7CFCFFF,
        ePART_NOT_FRAGMENT = 0xF83FCFFF
    };

    // What a lock or a notification is for (LcOpState::Access).
    enum Access
    {
        eACCESS_NOTIFY = 0,      // a watch lock told of changes; a change notification
        eACCESS_READ = 1,        // a read lock
        eACCESS_WRITE = 2,       // a write lock
        eACCESS_BEGIN_WRITE = 3, // a watch told when a write lock is taken
        eACCESS_END_WRITE = 4    // a watch told when a write lock is released
    };

    enum LockType
    {
        eLOCK_PARTS = 0,
        eLOCK_NODE = 1,
        eLOCK_FRAGMENT = 2,
        eLOCK_ELEMENT = 3,
        eLOCK_EVENT = 4
    };

    // Element class flags.
    enum ElementFlags : unsigned
    {
        eELEMENT_UNDO = 0x1,
        eELEMENT_UNDO_OPTION = 0x2,
        eELEMENT_UNDO_OFF = 0x4,
        eELEMENT_TKD = 0x10,
        eELEMENT_TKD_OPTION = 0x20,
        eELEMENT_TKD_OFF = 0x40,
        eELEMENT_TKF = 0x100,
        eELEMENT_TKF_OPTION = 0x200,
        eELEMENT_TKF_OFF = 0x400,
        eELEMENT_MODIFIES = 0x1000,
        eELEMENT_UNDO_ONCE = 0x2000,
        eELEMENT_SHADOW = 0x4000,
        eELEMENT_DELTA = 0x8000,
        eELEMENT_COPY = 0x10000,
        eELEMENT_OVERLAY = 0x20000,
        eELEMENT_OVERLAY_NEW = 0x40000
    };

    enum SaveStatus
    {
        eSAVE_OK = 0,
        eSAVE_FAILED = 1,
        eSAVE_CANCELLED = 2
    };

    // What an export answers: 0 done; 4 not done (nothing implements it, or
    // no export plug-in of the name asked for exists).
    enum ExportStatus
    {
        eEXPORT_OK = 0,
        eEXPORT_CANT_OPEN = 1,
        eEXPORT_NO_ROOM = 2,
        eEXPORT_FAIL = 3,
        eEXPORT_UNIMPLEMENTED = 4,
        eEXPORT_CANCELED = 5,
        eEXPORT_NA = 6
    };

protected:
    LcOpPluginEnum() = default;
};
