// What the send window shows for one recipient's result (`SendResult`: the relay's own codes,
// SMTP reply codes and socket error numbers), in the language of the window.
#pragma once

#include "Language.h"
#include "SendResult.h"

#include <QString>

// "Enviada" / "Delivered" for a delivered message, "Sem confirmação: ..." / "Unconfirmed: ..."
// for one that may have been, else a "Falha: ..." / "Failed: ..." text.
QString SendResultText(SendResult result, Language language);
// An address the relay would refuse is never handed to it and shows this instead.
QString InvalidAddressText(Language language);
// The row of a recipient whose message is being sent.
QString SendingText(Language language);
// A run the relay refused to start, told from the relay's own text.
QString RelayRefusalText(const QString& relayText, Language language);
