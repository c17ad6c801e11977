#pragma once
// What the archive manager and the library browser share when they close
// an archive: finding the archive an entity lies in, and asking the user
// about unsaved changes before the archive (and the changes) go.
#include <initializer_list>

class QWidget;
struct _LtEntity;

// Archive flags of entity variable 28: unsaved changes; write-protected
// (0x4, and the kit's own 0x1 on an archive it may not write).
constexpr unsigned kLfArchiveModified = 0x2, kLfArchiveProtected = 0x5;
// Texts of the question and its answers.
constexpr int kLfUnsavedQuestionText = 8780, kLfSaveText = 8781, kLfDiscardText = 8782, kLfCancelText = 8783;

// The archive flags of entity (of the archive it lies in); 0 for none.
unsigned LfArchiveFlags(_LtEntity *entity);
// The archive entity (kit type 5) that entity is, or that stands, among the
// children of the containers, for the loaded tree entity lies in; null when
// there is none.
_LtEntity *LfArchiveHolding(_LtEntity *entity, std::initializer_list<_LtEntity *> containers);
// Writes an archive's tree to its own file (the kit replaces the file
// through a synced temporary); the kit's status.
unsigned LfSaveArchive(_LtEntity *archive);
// An archive without unsaved changes may close. For one with changes the
// user is asked through the framework's yes-to-all dialog (run through the
// prompter) with the answers Save, Discard and Cancel: true after a save
// that worked or a discard, false on Cancel (also Escape and the close
// box) and when the save failed, so the archive stays open and modified.
bool LfMayCloseArchive(QWidget *window, _LtEntity *archive);
