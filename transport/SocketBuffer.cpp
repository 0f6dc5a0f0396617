#include "SocketBuffer.h"

#include <algorithm>
#include <cstring>

TSocketBuffer::TSocketBuffer(int size) : m_bufSize(size > 0 ? size : DefaultSize) {
    m_data = std::make_unique<char[]>(static_cast<size_t>(m_bufSize));
}

int TSocketBuffer::Write(const char* data, int len) {
    const int taken = std::clamp(len, 0, Free());
    if (taken > 0) {
        std::memcpy(m_data.get() + m_wrCount, data, static_cast<size_t>(taken));
        m_wrCount += taken;
    }
    return taken;
}

int TSocketBuffer::Peek(const char*& data) const {
    data = m_data.get() + m_rdCount;
    return m_wrCount - m_rdCount;
}

void TSocketBuffer::Remove(int count) {
    m_rdCount += std::clamp(count, 0, m_wrCount - m_rdCount);
    if (m_rdCount >= m_wrCount) {
        m_rdCount = 0;
        m_wrCount = 0;
    }
}
