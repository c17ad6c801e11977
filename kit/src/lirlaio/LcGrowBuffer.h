// A growable byte buffer read from its read position and written at its
// end; it owns its block. The binary headers are built in one, and memory
// sources keep their bytes in one.
#pragma once

#include "LcRLObject.h"

class LcGrowBuffer : public LcReadBuffer, public LcWriteBuffer, public LcRLObject
{
public:
    explicit LcGrowBuffer(LtNat32 initialSize = 0, LtNat32 growthStep = 0);
    ~LcGrowBuffer() override;
    LtStatus Write(const void *bytes, LtNat32 length) override;
    // Reads what is left when fewer bytes remain; 0x20000000 when none do.
    LtStatus Read(void *bytes, LtNat32 length) override;
    int AtEnd() const override { return m_position >= m_length; }
    uint64_t ReadPosition() const override { return m_position; }
    LtStatus Attach(const void *data, LtNat32 length);
    LtStatus Detach();
    void FreeData();
    const unsigned char *Data() const { return m_data; }
    LtNat32 Length() const { return m_length; }
    // Moves the read position; past the length it stops there with 0x20000000.
    LtStatus SetReadPosition(uint64_t position);

private:
    unsigned char *m_data = nullptr;
    LtNat32 m_length = 0;
    LtNat32 m_capacity = 0;
    LtNat32 m_position = 0;
    LtNat32 m_initialSize;
    LtNat32 m_growthStep;
};
