// The DNS reply reader on arbitrary datagrams: it must stay inside the bytes it is given and
// keep at most 50 answers, whatever the counts and pointers say.
#include "DnsPacket.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > DnsPacket::MaxDatagram)
        return 0;
    // A copy of the exact size, so reading past it is caught.
    auto* copy = static_cast<quint8*>(std::malloc(size ? size : 1));
    for (size_t i = 0; i < size; ++i)
        copy[i] = data[i];
    DnsPacket::Reply reply;
    if (DnsPacket::ParseReply(copy, int(size), reply) == DnsPacket::Status::Ok) {
        if (reply.answers.size() > DnsPacket::MaxAnswers ||
            reply.exchanges.size() > DnsPacket::MaxAnswers)
            std::abort();
        for (const auto& x : reply.exchanges)
            if (x.name.size() > DnsPacket::MaxNameLength)
                std::abort();
    }
    int pos = size > 12 ? 12 : 0;
    QString name;
    DnsPacket::ReadName(copy, int(size), pos, name);
    std::free(copy);
    return 0;
}
