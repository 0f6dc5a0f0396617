// The SMTP reply reader on arbitrary server output, cut into packets as the first byte says:
// lines come out whole, the buffer never grows past its size, and codes are checked.
#include "SmtpReply.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t chunk = data[0] % 64 + 1;
    SmtpReply::Reader reader;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    size_t left = size - 1;
    while (left > 0) {
        const int n = int(left < chunk ? left : chunk);
        const int taken = reader.Append(bytes, n);
        bytes += taken;
        left -= size_t(taken);
        QByteArray line;
        while (reader.TakeLine(line)) {
            if (line.contains("\r\n"))
                std::abort();
            const SmtpReply::Code code = SmtpReply::ParseCode(line);
            if (code.valid && (code.code < 200 || code.code > 599))
                std::abort();
        }
        if (reader.Fill() > SmtpReply::BufferSize)
            std::abort();
        if (reader.Overflowed() || taken == 0)
            reader.Clear(); // the client fails the request and closes here
    }
    return 0;
}
