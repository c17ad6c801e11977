#include "CWidgets/LfArchiveClosing.h"

#include "Api/LcPrompter.h"
#include "Dialogs/LcYesToAllDialog.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfEntityHelpers.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_arciv.h"

#include <QPushButton>

namespace
{
constexpr LtNat32 kArchiveType = 5, kFlagsVariable = 0x1C, kTreeTopVariable = 7, kFollowedVariable = 6;

_LtEntity *Pointer(_LtEntity *entity, LtNat32 code)
{
    LtData d{};
    if (!entity || (LiEntityGetVariable(entity, code, &d) & 2))
        return nullptr;
    return static_cast<_LtEntity *>(d.value.ptr);
}

LtNat32 Type(_LtEntity *entity)
{
    // The entity's own class: an archive answers the class of the tree it
    // stands for, and its own number as the link type.
    LtNat32 link = 0;
    const LtNat32 type = entity ? LiEntityGetType(entity, &link) : 0;
    return link ? link : type;
}
} // namespace

unsigned LfArchiveFlags(_LtEntity *entity)
{
    LtData d{};
    if (!entity || (LiEntityGetVariable(entity, kFlagsVariable, &d) & 2))
        return 0;
    return d.value.n32;
}

_LtEntity *LfArchiveHolding(_LtEntity *entity, std::initializer_list<_LtEntity *> containers)
{
    if (!entity)
        return nullptr;
    if (Type(entity) == kArchiveType)
        return entity;
    // The kit answers the loaded tree's top entity; the archive is the
    // entity that stands for that tree.
    _LtEntity *top = Pointer(entity, kTreeTopVariable);
    if (!top)
        return nullptr;
    for (_LtEntity *container : containers)
        for (_LtEntity *child : LfEntityChildren(container))
            if (Type(child) == kArchiveType && Pointer(child, kFollowedVariable) == top)
                return child;
    return nullptr;
}

unsigned LfSaveArchive(_LtEntity *archive)
{
    return archive ? RlArchiveSave(archive, nullptr) : 2;
}

bool LfMayCloseArchive(QWidget *window, _LtEntity *archive)
{
    if (!(LfArchiveFlags(archive) & kLfArchiveModified))
        return true;
    LcResourceScope scope;
    QString question = LfNotifyText(kLfUnsavedQuestionText);
    question.replace(QStringLiteral("%s"), QString::fromStdString(LfEntityName(archive)));
    int answer = LcYesToAllDialog::kNo;
    LcYesToAllDialog dialog(window, question, window ? window->windowTitle() : QString(), &answer);
    // Yes saves, "yes to all" discards, No keeps the archive open.
    dialog.YesButton()->setText(LfNotifyText(kLfSaveText));
    dialog.YesToAllButton()->setText(LfNotifyText(kLfDiscardText));
    dialog.NoButton()->setText(LfNotifyText(kLfCancelText));
    LcPrompter::Get().RunModal(&dialog);
    if (answer == LcYesToAllDialog::kYes)
        return !(LfSaveArchive(archive) & 2);
    return answer == LcYesToAllDialog::kYesToAll;
}
