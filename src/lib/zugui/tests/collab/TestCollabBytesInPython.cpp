// The change and the starter pack as the collaborator writes them, read by
// a reader that shares no code with it: Python's struct and zlib modules
// take the bytes apart by the layout alone (little-endian 32-bit values,
// UTF-16LE names, Adler-32 checksums of the named files and of the image).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CollabTestSupport.h"
#include "TestQtApplication.h"
#include "TkTestRunProgram.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "viewer/ViewerTestSupport.h"
#include "views/LcOpAnonView.h"

using namespace collabtest;

namespace
{

// Reads a change and a starter pack by the layout; prints what it found, or
// fails with the field that does not fit.
const char *const kReader = R"PY(
import struct, sys, zlib

def change(path):
    data = open(path, 'rb').read()
    tag, kind, n = struct.unpack_from('<iii', data, 0)
    assert tag == 1, 'change tag %d' % tag
    assert kind == 0, 'change kind %d' % kind
    assert len(data) == 12 + n, 'change of %d bytes says n = %d' % (len(data), n)
    print('change n=%d' % n)

def pack(path):
    data = open(path, 'rb').read()
    tag, count = struct.unpack_from('<ii', data, 0)
    assert tag == 1, 'pack tag %d' % tag
    assert count >= 0, 'pack N %d' % count
    at = 8
    for i in range(count):
        (length,) = struct.unpack_from('<i', data, at)
        at += 4
        name = data[at:at + 2 * length].decode('utf-16-le')
        at += 2 * length
        (checksum,) = struct.unpack_from('<I', data, at)
        at += 4
        local = zlib.adler32(open(name, 'rb').read()) & 0xffffffff
        assert checksum == local, '%s: sent %08x, file %08x' % (name, checksum, local)
        print('entry %s %08x' % (name, checksum))
    # The archive: its configuration line, then binary values on 4-byte
    # boundaries of the block, the first closing the (empty) table of
    # stream extensions with -1.
    block = data[at:]
    at = (block.index(b'\n') + 1 + 3) & ~3
    (extensions,) = struct.unpack_from('<i', block, at)
    assert extensions == -1, 'extension table ends with %d' % extensions
    m, s = struct.unpack_from('<iI', block, at + 4)
    image = block[at + 12:at + 12 + m]
    assert m > 0 and len(image) == m, 'image of %d bytes says M = %d' % (len(image), m)
    assert zlib.adler32(image) & 0xffffffff == s, 'image checksum %08x' % s
    print('image M=%d S=%08x' % (m, s))

try:
    change(sys.argv[1])
    pack(sys.argv[2])
except AssertionError as failure:
    print('fail: %s' % failure)
    sys.exit(1)
)PY";

// Truncates, so the damaged pack written later replaces the good one at the same path. The stream
// closes on return, which puts the bytes in the file before Python opens it.
void WriteBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

class CollabBytes : public viewertest::ViewerFixture
{
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        TestQtApplication();
        ASSERT_FALSE(m_folder.Path().empty());
        m_plant = m_folder.Path() + "/plant.tkd";
        ASSERT_EQ(viewertest::WritePlant(m_plant, 2000), "");
        m_kernel = std::make_unique<LcOmWin32KernelEx>();
        // Each char is widened to one UTF-16 unit, which holds for an ASCII path.
        const std::u16string name(m_plant.begin(), m_plant.end());
        const int status =
            m_kernel->LoadFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr);
        // Only bits 6 to 15 are looked at, so a status with nothing but its low six bits set, such
        // as 0x3f, still passes. When an ASSERT fails here, gtest skips the test body.
        ASSERT_EQ(status & 0xffc0, 0) << "load status " << status;
        m_collaborator = std::make_unique<OpenCollaborator>(m_kernel.get(), &m_facade);
        // The facade fills its messages through m_sink and records ok as 0 while that is null. The
        // test makes no Join, so the sink is set by hand.
        m_facade.m_sink = m_collaborator.get();
    }
    void TearDown() override
    {
        // The collaborator was built with the kernel's pointer, so it goes first.
        m_collaborator.reset();
        m_kernel.reset();
        ViewerFixture::TearDown();
    }

    viewertest::ScratchFolder m_folder;
    std::string m_plant;
    RecordingFacade m_facade;
    std::unique_ptr<LcOmWin32KernelEx> m_kernel;
    std::unique_ptr<OpenCollaborator> m_collaborator;
};

TEST_F(CollabBytes, PythonReadsTheChangeAndThePackByTheLayout)
{
    LcOpAnonView view;
    LcNvCamera camera = view.GetViewPoint().GetCamera();
    camera.SetPosition(LcLPos3f(1.5, -2.0, 30.0));
    view.EditViewPoint()->SetCamera(camera);
    // The facade has the collaborator fill a buffer and keeps the bytes for the test. The kind
    // passed is 0, the value the script insists on in the second field.
    m_facade.SendChange(0, 0, &view);
    ASSERT_EQ(m_facade.m_changes.size(), 1u);
    ASSERT_EQ(m_facade.m_changes[0].ok, 1);
    ASSERT_EQ(m_facade.SendStarterPack(0), 1);
    const std::string script = m_folder.Path() + "/read_messages.py";
    const std::string change = m_folder.Path() + "/change.bin", pack = m_folder.Path() + "/pack.bin";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python runs.
    std::ofstream(script) << kReader;
    WriteBytes(change, m_facade.m_changes[0].bytes);
    WriteBytes(pack, m_facade.m_packs[0].bytes);
    std::string out;
    ASSERT_EQ(TkTestRunProgram({"python3", script, change, pack}, &out), 0) << out;
    // The 12 bytes are the three 32-bit fields tag, kind and n, so a message of 112 bytes says n =
    // 100. The subtraction cannot wrap, as the script would already have failed on a shorter
    // change.
    const std::size_t n = m_facade.m_changes[0].bytes.size() - 12;
    EXPECT_NE(out.find("change n=" + std::to_string(n) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("entry " + m_plant + " "), std::string::npos) << out;
    EXPECT_NE(out.find("image M="), std::string::npos) << out;

    // A byte of the image changed in the message: Python's check fails on
    // the image's checksum.
    std::vector<std::uint8_t> damaged = m_facade.m_packs[0].bytes;
    // XOR with a nonzero value always changes the byte, and one changed byte always changes an
    // Adler-32 sum. The middle byte falls in the image as long as the parts before and after the
    // image are each shorter than half the pack.
    damaged[damaged.size() / 2] ^= 0x5a;
    WriteBytes(pack, damaged);
    // The change file is untouched and passes again, so the failure comes from the pack. The
    // printed text is checked as well, since a nonzero exit alone could have another cause.
    EXPECT_NE(TkTestRunProgram({"python3", script, change, pack}, &out), 0);
    EXPECT_NE(out.find("image checksum"), std::string::npos) << out;
}

} // namespace
