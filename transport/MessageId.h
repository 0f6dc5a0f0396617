// The Message-ID of a message the transport sends (RFC 5322 asks for one, and receivers' filters
// count its absence against the mail): unique per message, on a domain of the sender's.
#pragma once

#include <QByteArray>
#include <QString>

// "<unique@domain>": the domain of the From header's address, else of the envelope sender,
// else the HELO name, in ASCII form and when it is a host name with a dot; else
// "localhost.localdomain" (never the machine's own name).
QByteArray NewMessageId(const QString& headerFrom, const QString& envelopeFrom,
                        const QString& signOn);
