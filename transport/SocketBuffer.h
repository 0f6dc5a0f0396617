// One block of a socket's send queue: bytes written in, then handed to the network in order.
#pragma once

#include <memory>

class TSocketBuffer {
public:
    static constexpr int DefaultSize = 1514;

    // A size of 0 or less gives DefaultSize.
    explicit TSocketBuffer(int size);
    virtual ~TSocketBuffer() = default;

    // Copies as much of data as fits; returns the count taken.
    int Write(const char* data, int len);
    // The unsent bytes: returns their count and points data at them.
    int Peek(const char*& data) const;
    // Marks count bytes as sent; an emptied block is reset for reuse.
    void Remove(int count);

    int BufSize() const { return m_bufSize; }
    int WrCount() const { return m_wrCount; }
    int RdCount() const { return m_rdCount; }
    int Free() const { return m_bufSize - m_wrCount; }

private:
    std::unique_ptr<char[]> m_data;
    int m_bufSize;
    int m_wrCount = 0;
    int m_rdCount = 0;
};
