// The orientation page of the scene property sheet.

#include "options/LcOmOrientationOpts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "options/LcOmDataExchange.h"
#include "options/LcOmScenePropertySheet.h"
#include "partition/LcOaPartition.h"
#include "shadow/LcOpShadOrientationElement.h"
#include "state/LcOpState.h"
#include "text/LcOmString.h"
#include "vector/LcLVecTypes.h"

const LcOmPageClass LcOmOrientationOpts::kClass("LcOmOrientationOpts", &LcOmScenePropertyPage::kClass,
                                                nullptr);

namespace
{

// Indexed like the vectors, 0 to 2 for x, y and z, so one loop counter serves both a control and
// its component.
const int kUp[3] = {LcOmOrientationOpts::eIDC_UP_X, LcOmOrientationOpts::eIDC_UP_Y,
                    LcOmOrientationOpts::eIDC_UP_Z};
const int kNorth[3] = {LcOmOrientationOpts::eIDC_NORTH_X, LcOmOrientationOpts::eIDC_NORTH_Y,
                       LcOmOrientationOpts::eIDC_NORTH_Z};

} // namespace

LcOmOrientationOpts::LcOmOrientationOpts() : LcOmScenePropertyPage(eTEMPLATE, 0)
{
    setWindowTitle(QStringLiteral("Orientation"));
}

LcOmOrientationOpts::~LcOmOrientationOpts()
{
    // Covers a page destroyed while it still holds its lock; after an earlier UnlockState or
    // Revoke this does nothing.
    UnlockState();
}

// Has to run before RestoreState, which writes back whatever these two members hold. Without a
// partition they keep their previous contents.
void LcOmOrientationOpts::SaveState()
{
    if (LcOaPartition *partition = GetPartition()) {
        m_saved_up = partition->GetUpVector();
        m_saved_north = partition->GetNorthVector();
    }
}

void LcOmOrientationOpts::RestoreState()
{
    if (LcOaPartition *partition = GetPartition()) {
        // The saved pair goes back exactly as it was read, with no step that makes north
        // orthogonal, so Cancel does not alter vectors the user never edited.
        partition->SetUpVector(m_saved_up);
        partition->SetNorthVector(m_saved_north);
    }
}

int LcOmOrientationOpts::LockState()
{
    // Asking again while the lock is held succeeds without taking a second one, so a single
    // UnlockState is enough.
    if (m_lock)
        return 1;
    LcOpState *state = GetState();
    if (!state)
        return 0;
    // The page passes itself as the party to notify, which is how a later Revoke reaches it.
    m_lock = state->Lock(LcOpShadOrientationElement::GetClass(), LcOpPluginEnum::eACCESS_WRITE, this, 0);
    return m_lock ? 1 : 0;
}

void LcOmOrientationOpts::UpdateState()
{
    if (m_lock && GetState())
        GetState()->Update(m_lock, LcOpPluginEnum::ePART_NONE);
}

void LcOmOrientationOpts::UnlockState()
{
    if (!m_lock)
        return;
    LcOpLock *held = m_lock;
    // The member is cleared before the state is called, so a Revoke or a second UnlockState
    // arriving during the call finds no lock and cannot release it twice.
    m_lock = nullptr;
    if (GetState())
        GetState()->Unlock(held);
}

void LcOmOrientationOpts::Revoke(LcOpLock *lock)
{
    // A revoked lock is only forgotten, not unlocked. UpdateState then does nothing, and LockState
    // may ask for a new one.
    if (lock == m_lock)
        m_lock = nullptr;
}

void LcOmOrientationOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("x"), this), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("y"), this), 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("z"), this), 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("&Up:"), this), 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("&North:"), this), 2, 0);
    for (int i = 0; i < 3; ++i) {
        // Column 0 holds the row labels, so component i sits in column 1 + i; kNorth[2], the z of
        // north, lands in row 2, column 3.
        layout->addWidget(LcOmWithId(new QLineEdit(this), kUp[i]), 1, 1 + i);
        layout->addWidget(LcOmWithId(new QLineEdit(this), kNorth[i]), 2, 1 + i);
    }
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("&Defaults"), this), eIDC_DEFAULTS);
    layout->addWidget(defaults, 3, 3);
    layout->setRowStretch(4, 1);
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
}

void LcOmOrientationOpts::Show(const LcLVec3f &up, const LcLVec3f &north)
{
    for (int i = 0; i < 3; ++i) {
        LcOmString::WriteLocaleValue(up[i], GetDlgItem(kUp[i]));
        LcOmString::WriteLocaleValue(north[i], GetDlgItem(kNorth[i]));
    }
}

// The edits are filled here directly because DoDataExchange of this page works only in the saving
// direction.
int LcOmOrientationOpts::OnInitDialog()
{
    if (LcOaPartition *partition = GetPartition())
        Show(partition->GetUpVector(), partition->GetNorthVector());
    return 1;
}

void LcOmOrientationOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    if (!exchange->IsSaving())
        return;
    LcOaPartition *partition = GetPartition();
    if (!partition)
        return;
    // All six numbers are read into locals before the partition is touched, so one bad edit leaves
    // both vectors unchanged.
    double up[3], north[3];
    // Up and north are read in turn for each component, which decides the failure reported: with
    // both north x and up y unreadable, north x is named.
    for (int i = 0; i < 3; ++i) {
        if (!LcOmString::ReadLocaleValue(&up[i], GetDlgItem(kUp[i]))) {
            exchange->Fail(kUp[i], LcOmDataExchange::NumberText());
            return;
        }
        if (!LcOmString::ReadLocaleValue(&north[i], GetDlgItem(kNorth[i]))) {
            exchange->Fail(kNorth[i], LcOmDataExchange::NumberText());
            return;
        }
    }
    // These are copies, needed because the setters below overwrite the partition's vectors before
    // the comparison.
    const LcLVec3f oldUp = partition->GetUpVector(), oldNorth = partition->GetNorthVector();
    // A vector read is a direction: it is normalised.
    partition->SetUpVector(LcLUnitVec3f(up[0], up[1], up[2]));
    partition->SetNorthVector(LcLUnitVec3f(north[0], north[1], north[2]));
    // Comes after both setters, since north has to be fitted to the new up and not to the old one.
    partition->MakeNorthVectorOrthogonalToUp();
    // Leaving the page untouched is no change to apply or put back.
    bool changed = false;
    // The comparison uses the stored result, not the typed text. With an up of (0, 1, 0), typing
    // (0, 2, 0) is normalised back to the same vector and does not count as a change of up.
    for (int i = 0; i < 3; ++i)
        changed = changed || partition->GetUpVector()[i] != oldUp[i] ||
                  partition->GetNorthVector()[i] != oldNorth[i];
    if (changed)
        SetPageModified(0, 0);
}

int LcOmOrientationOpts::OnKillActive()
{
    // The vectors reach the partition here. An edit without a number gives 0 and the page is not
    // left; otherwise the sheet is told to apply, even if nothing changed.
    if (!UpdateData(1))
        return 0;
    if (GetSheet())
        GetSheet()->OnApplySheet();
    return 1;
}

void LcOmOrientationOpts::OnDefaults()
{
    // Only the edits are filled; the partition gets these vectors when the page is next read. The
    // page is marked modified by hand because no exchange has compared anything yet.
    Show(LcLVec3f(0, 1, 0), LcLVec3f(0, 0, -1));
    SetPageModified(0, 0);
}
