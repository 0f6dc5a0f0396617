// What the send window shows for one recipient's result: the relay's own codes (0, -1 to -10),
// SMTP reply codes and socket error numbers, in the language of the window.
#pragma once

#include "Language.h"

#include <QString>

// "Enviada" / "Delivered" for 0, else a "Falha: ..." / "Failed: ..." text.
QString SendResultText(int code, Language language);
// An address the relay would refuse is never handed to it and shows this instead.
QString InvalidAddressText(Language language);
// The row of a recipient whose message is being sent.
QString SendingText(Language language);
// A run the relay refused to start, told from the relay's own text.
QString RelayRefusalText(const QString& relayText, Language language);
