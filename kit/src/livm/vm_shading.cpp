// The window of the shading globals record in a machine's arena: byte code
// reaches the point being shaded through the field numbers it was compiled
// against, never through a host address.
#include "livm.h"
#include "sh_pipe.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace
{

// Copies the point being shaded from the host into a fixed window of the machine's arena before a
// run, and back out after it. ShadingIn and ShadingOut both walk the one field table, so they
// agree on where each value lies. Plain fields keep the offset they have in the host record. A
// field that is a pointer gets 24 bytes behind the record, and its place in the window holds an
// arena address instead of the host's. The vertex record set by SetVertexRecord travels the same
// way through a window of its own, whether or not there is a shading record.
struct Field
{
    uint32_t offset;
    uint32_t bytes;
    bool pointer; // points at three doubles of its own
};

// Offset, size and pointer test come from the record's own declaration, so the table follows a
// change of its layout; only the order of the entries is fixed by hand.
#define RL_VM_FIELD(member)                                                                                  \
    Field                                                                                                    \
    {                                                                                                        \
        static_cast<uint32_t>(offsetof(RlShaderGlobals, member)),                                            \
            static_cast<uint32_t>(sizeof(RlShaderGlobals::member)),                                          \
            std::is_pointer_v<decltype(RlShaderGlobals::member)>                                             \
    }

// By field number, the globals byte code is compiled against; field 50 is
// the word that follows "glob_kt".
const Field kFields[51] = {
    RL_VM_FIELD(Ci),
    RL_VM_FIELD(Co),
    RL_VM_FIELD(Cb),
    RL_VM_FIELD(Ti),
    RL_VM_FIELD(To),
    RL_VM_FIELD(Pw),
    RL_VM_FIELD(P),
    RL_VM_FIELD(E),
    RL_VM_FIELD(Ng),
    RL_VM_FIELD(N),
    RL_VM_FIELD(I),
    RL_VM_FIELD(s),
    RL_VM_FIELD(t),
    RL_VM_FIELD(dPds),
    RL_VM_FIELD(dPdt),
    RL_VM_FIELD(xi),
    RL_VM_FIELD(yi),
    RL_VM_FIELD(xp),
    RL_VM_FIELD(yp),
    RL_VM_FIELD(unitI),
    RL_VM_FIELD(modI),
    RL_VM_FIELD(reverse),
    RL_VM_FIELD(alpha),
    RL_VM_FIELD(u),
    RL_VM_FIELD(v),
    RL_VM_FIELD(dPdu),
    RL_VM_FIELD(dPdv),
    RL_VM_FIELD(du),
    RL_VM_FIELD(dv),
    RL_VM_FIELD(ds),
    RL_VM_FIELD(dt),
    RL_VM_FIELD(phong_power),
    RL_VM_FIELD(specular_power),
    RL_VM_FIELD(kgauss),
    RL_VM_FIELD(kmean),
    RL_VM_FIELD(kabs),
    RL_VM_FIELD(kmin),
    RL_VM_FIELD(kmax),
    RL_VM_FIELD(xf),
    RL_VM_FIELD(yf),
    RL_VM_FIELD(Fwidth),
    RL_VM_FIELD(Fheight),
    RL_VM_FIELD(Bi),
    RL_VM_FIELD(Bo),
    RL_VM_FIELD(xs),
    RL_VM_FIELD(ys),
    RL_VM_FIELD(inside_solid),
    RL_VM_FIELD(inside_shadow),
    RL_VM_FIELD(glob_kt),
    RL_VM_FIELD(sample_type),
    {static_cast<uint32_t>(offsetof(RlShaderGlobals, Pm)), 8, false},
};
#undef RL_VM_FIELD

// Rounded up to a multiple of 8 so that the doubles stored behind the record are aligned: 1001
// bytes would become 1008.
constexpr uint32_t kRecordBytes = (sizeof(RlShaderGlobals) + 7) & ~size_t(7);
constexpr uint32_t kPointees = 9;
// ShadingIn clears everything up to the vertex window and fills this space from the front, so
// record and pointees together must end before that window starts.
static_assert(kRlVmShadingWindow + kRecordBytes + kPointees * 24 <= kRlVmVertexWindow,
              "the shading window is too small");

} // namespace

bool RlVmMachine::SetVertexRecord(void *record, uint32_t bytes)
{
    // Without a record the run has none: no window left from an earlier run.
    m_vertexHost = nullptr;
    m_vertexBytes = 0;
    m_vertex = 0;
    // Tested after the reset, so a record that is too large leaves the machine with none, not with
    // the previous one.
    if (bytes > kRlVmVertexWindowBytes)
        return false;
    m_vertexHost = static_cast<uint8_t *>(record);
    m_vertexBytes = record ? bytes : 0;
    return true;
}

uint32_t RlVmMachine::ShadingFieldAddress(uint32_t field)
{
    // A number past 50 gets the start of the window, so the table is not read beyond its end.
    return field <= 50 ? kRlVmShadingWindow + kFields[field].offset : kRlVmShadingWindow;
}

void RlVmMachine::ShadingIn()
{
    if (m_vertexHost) {
        // The whole window is cleared, not just the record's length, so bytes behind a short
        // record read as zero and not as an earlier run's data.
        std::memset(m_arena.data() + kRlVmVertexWindow, 0, kRlVmVertexWindowBytes);
        std::memcpy(m_arena.data() + kRlVmVertexWindow, m_vertexHost, m_vertexBytes);
        m_vertex = kRlVmVertexWindow;
    }
    if (!m_shadingHost)
        return;
    uint8_t *window = m_arena.data() + kRlVmShadingWindow;
    const uint8_t *host = reinterpret_cast<const uint8_t *>(m_shadingHost);
    // The clearing also gives null pointers their value: a pointer field skipped below reads as
    // address 0.
    std::memset(window, 0, kRlVmVertexWindow - kRlVmShadingWindow);
    uint32_t pointee = kRecordBytes;
    for (const Field &field : kFields) {
        if (!field.pointer) {
            std::memcpy(window + field.offset, host + field.offset, field.bytes);
            continue;
        }
        const double *target;
        // The pointer is copied out as bytes because the record is handled here as a plain byte
        // array.
        std::memcpy(&target, host + field.offset, sizeof target);
        if (target) {
            std::memcpy(window + pointee, target, 24);
            uint32_t address = kRlVmShadingWindow + pointee;
            // An arena address is 4 bytes wide, less than a 64-bit host pointer; the rest of the
            // field stays zero from the clearing above.
            std::memcpy(window + field.offset, &address, 4);
        }
        // Advances for null pointers too, so a field's 24 bytes lie at the same place in each run
        // and ShadingOut finds them by the same count.
        pointee += 24;
    }
    m_shading = kRlVmShadingWindow;
    m_shadingFields.resize(51);
    for (uint32_t number = 0; number <= 50; ++number)
        m_shadingFields[number] = ShadingFieldAddress(number);
}

void RlVmMachine::ShadingOut()
{
    if (m_vertexHost)
        std::memcpy(m_vertexHost, m_arena.data() + kRlVmVertexWindow, m_vertexBytes);
    if (!m_shadingHost)
        return;
    const uint8_t *window = m_arena.data() + kRlVmShadingWindow;
    uint8_t *host = reinterpret_cast<uint8_t *>(m_shadingHost);
    uint32_t pointee = kRecordBytes;
    for (const Field &field : kFields) {
        if (!field.pointer) {
            // Goes field by field, so bytes of the host record that no table entry covers are left
            // alone.
            std::memcpy(host + field.offset, window + field.offset, field.bytes);
            continue;
        }
        // The host keeps its own pointer; what it points at takes byte
        // code's writes.
        double *target;
        // Read from the host and not from the window, where the field holds an arena address that
        // byte code may have overwritten.
        std::memcpy(&target, host + field.offset, sizeof target);
        if (target)
            std::memcpy(target, window + pointee, 24);
        pointee += 24;
    }
}
