// What a recipient address must be before the relay sends anything anywhere: no control
// characters, blanks, "<" or ">", exactly one "@", a local part of 1 to 64 ASCII bytes and a
// domain that can be asked for (sent in its ASCII form).
#pragma once

#include <QString>
#include <optional>

struct CheckedRecipient {
    QString address; // local part "@" ASCII domain
    QString domain;  // ASCII domain
};

std::optional<CheckedRecipient> CheckRecipient(const QString& address);
