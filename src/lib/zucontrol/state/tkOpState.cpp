// The state object: binding, its ItkBase differences, the enumeration and
// standard-name look-ups and the connection point container.
#include "state/tkOpState.h"

#include "constants/ScriptConstantTable.h"
#include "kernelex/LcOpKernelEx.h"
#include "lock/LcOcomLockSet.h"
#include "name/LcOaName.h"
#include "string/LcUWideStringBuffer.h"
#include "values/tkLVec3f.h"

// Accepts the five earlier state interface ids; ItkOpState6 is not among them.
bool tkOpState::AnswersBase(REFIID iid)
{
    return iid == IID_ItkOpState5 || iid == IID_ItkOpState4 || iid == IID_ItkOpState3 ||
           iid == IID_ItkOpState2 || iid == IID_ItkOpState;
}

tkOpState::tkOpState()
    : Base(Table()), m_events(static_cast<ItkOpState6 *>(this), DIID__ItkOpStateEvents), m_container(this),
      m_error_info(this), m_watcher(this)
{}

tkOpState::~tkOpState()
{
    // The kernel revokes every watch when it goes, which leaves the watcher
    // without a state; ending the watch is then a no-op.
    if (m_watcher.m_begun)
        m_watcher.EndWatch();
    if (m_background_cache)
        m_background_cache->Release();
    if (m_ambient_cache)
        m_ambient_cache->Release();
    // Unbound before the wrapper base goes, so that nothing treats the state
    // as an object this wrapper might free.
    Bind(nullptr);
}

// Drops the old binding first, then attaches with ownership off and sets the wanted ownership
// through SetOwn. The answer is true on every normal return.
bool tkOpState::Attach(LcOpState *state, const LcOcomLockRef &lock, bool own)
{
    Bind(nullptr);
    Base::Attach(state, lock, false);
    SetOwn(own);
    return true;
}

// Makes sure the state has its lock set and adopts that set's permanent lock, without binding the
// state yet. When no set is found, the lock reference stays as it was.
void tkOpState::PreAttach(LcOpState *state)
{
    InstallLockSet(state);
    if (LcOcomLockSet *set = LcOcomLockSet::Of(state))
        SetLockRef(set->GetPermanent());
}

void tkOpState::Init(LcOpState *state)
{
    PreAttach(state);
    // Attach takes the lock by reference and unbinds before using it, so it gets a copy rather
    // than this wrapper's own lock reference.
    LcOcomLockRef permanent(GetLockRef());
    Attach(state, permanent, false);
}

LcOpState *tkOpState::GetState() const
{
    // A refused read check throws here, before the kernel pointer is looked at.
    GetLockRef().Check(LcOcomLock::eCHECK_READ);
    LcOpState *state = GetKernel();
    // A state that went away leaves its locks without one: the pointer kept
    // here must not be followed then.
    if (!state || GetLockRef().GetState() != state)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    return state;
}

// The same liveness test as GetState, but without the lock check or the throw: a state that is
// gone gives null, which callers must test for.
LcOpState *tkOpState::LiveState() const
{
    LcOpState *state = GetKernel();
    return state && GetLockRef().GetState() == state ? state : nullptr;
}

// Never answers null: it throws when the state is gone or has no kernel extension, so COM methods
// should call it inside Guard or a try block.
LcOpKernelEx *tkOpState::GetKernelEx() const
{
    LcOpKernelEx *kernel = LcOpKernelEx::FromState(GetState());
    if (!kernel)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return kernel;
}

const LcOaPartition *tkOpState::GetPartition() const
{
    const LcOaPartition *partition = GetState()->GetPartition();
    if (!partition)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return partition;
}

// Both objects are members of this wrapper and forward their reference counting to it, so a client
// holding either one keeps the whole wrapper alive.
void *tkOpState::QueryOtherInterface(REFIID iid)
{
    if (iid == IID_IConnectionPointContainer)
        return static_cast<IConnectionPointContainer *>(&m_container);
    if (iid == IID_ISupportErrorInfo)
        return static_cast<ISupportErrorInfo *>(&m_error_info);
    return Base::QueryOtherInterface(iid);
}

// Makes no lock check, so it can still answer after the state has gone, when GetState would throw.
HRESULT tkOpState::get_tkInvalidated(VARIANT_BOOL *result)
{
    if (!result)
        return E_FAIL;
    const LcOcomLock *lock = GetLockRef().GetLock();
    // The tests run left to right: the lock is known to be non-null before it is asked anything,
    // and a lock that now belongs to another state, or to none, also counts as gone.
    bool gone = !GetKernel() || !lock || !lock->IsValid() || lock->GetState() != GetKernel();
    *result = gone ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Binds this wrapper to the state found under a numeric key. The key arrives signed and is looked
// up unsigned, so -2 becomes 4294967294. The second argument is ignored.
HRESULT tkOpState::tkInit(std::int32_t tk_ptr, std::int32_t)
{
    try {
        // Only the key of a state that a state object under its permanent
        // lock is bound to finds one.
        auto *state =
            static_cast<LcOpState *>(FindObject(static_cast<std::uint32_t>(tk_ptr), kKernelType, true));
        // Cleared before the result is tested, so a failed look-up returns a bare E_FAIL without
        // leftover error information.
        LcAuSetErrorInfo(nullptr);
        if (!state)
            return E_FAIL;
        Init(state);
        return S_OK;
    } catch (...) {
        LcAuSetErrorInfo(nullptr);
        return E_FAIL;
    }
}

// Unbinds only this wrapper. Afterwards LiveState gives null and get_tkInvalidated reports true.
HRESULT tkOpState::tkInvalidate()
{
    return Guard([&] {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        Bind(nullptr);
        return S_OK;
    });
}

HRESULT tkOpState::ObjectFactory(std::int32_t eType, VARIANT, VARIANT, VARIANT *result)
{
    return Guard([&] {
        VariantInit(result);
        // The write lock is scoped to this lambda, so it covers the making of the object and ends
        // on every way out, throws included.
        LcOcomScopedLockRef write(GetLockRef());
        write.Check(LcOcomLock::eCHECK_WRITE);
        // Called only for its throw: nothing is made once the state is gone.
        GetState();
        IUnknown *made = MakeObject(eType);
        if (!made)
            return E_FAIL;
        // The reference MakeObject returned passes to the variant without another AddRef; the
        // caller gives it up by clearing the variant.
        result->vt = VT_UNKNOWN;
        result->punkVal = made;
        return S_OK;
    });
}

// Needs only the read check, as the look-up uses a static table and not the state. A refused check
// leaves the result unwritten.
HRESULT tkOpState::GetEnum(BSTR sName, std::int32_t *result)
{
    return Guard([&] {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        *result = ScriptConstantTable::GetEnum(sName);
        return S_OK;
    });
}

HRESULT tkOpState::StdName(std::int32_t Type, VARIANT_BOOL user_name, BSTR *result)
{
    return Guard([&] {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        // The kinds a script may ask for; anything else would index the
        // name tables out of range.
        if (Type < 0 || Type > 8)
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        // Type is now between 0 and 8, so the cast stays within the accepted kinds.
        auto which = static_cast<LcOaName::StandardNameEnum>(Type);
        BSTR text = nullptr;
        // Only VARIANT_TRUE, which is -1, selects the user name; a caller passing 1 gets the
        // internal name.
        if (user_name == VARIANT_TRUE) {
            LcUWideStringBuffer name;
            LcOaName::StandardUserName(which, &name);
            if (name.GetLength() <= 0)
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
            text = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(name.GetString()),
                                     static_cast<unsigned>(name.GetLength()));
        } else {
            const char *name = LcOaName::StandardInternalName(which);
            if (!name || !*name || !LcAuUtf8ToBstr(name, std::char_traits<char>::length(name), &text))
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        // Catches a failed string allocation in the user name branch. The result is written only
        // after this test, so a failure leaves it untouched.
        if (!text)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        *result = text;
        return S_OK;
    });
}

// Forwarded to the wrapper, so that a query through the container reaches the same interfaces and
// the same COM identity.
HRESULT tkOpState::Container::QueryInterface(REFIID iid, void **out)
{
    return m_owner->QueryInterface(iid, out);
}

std::uint32_t tkOpState::Container::AddRef()
{
    return m_owner->AddRef();
}

std::uint32_t tkOpState::Container::Release()
{
    return m_owner->Release();
}

// Offers a single connection point, the state events. Any other id leaves null in the output, and
// the point handed out carries a reference the caller must release.
HRESULT tkOpState::Container::FindConnectionPoint(REFIID iid, IConnectionPoint **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != DIID__ItkOpStateEvents)
        return CONNECT_E_NOCONNECTION;
    *out = &m_owner->m_events;
    (*out)->AddRef();
    return S_OK;
}

HRESULT tkOpState::ErrorInfoSupport::QueryInterface(REFIID iid, void **out)
{
    return m_owner->QueryInterface(iid, out);
}

std::uint32_t tkOpState::ErrorInfoSupport::AddRef()
{
    return m_owner->AddRef();
}

std::uint32_t tkOpState::ErrorInfoSupport::Release()
{
    return m_owner->Release();
}

// Answers S_OK for the newest interface only; the earlier ones that AnswersBase accepts get
// S_FALSE.
HRESULT tkOpState::ErrorInfoSupport::InterfaceSupportsErrorInfo(REFIID iid)
{
    return iid == IID_ItkOpState6 ? S_OK : S_FALSE;
}
