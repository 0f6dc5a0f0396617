// Today's date and time for everything that depends on it; tests inject a fixed clock.
#pragma once

#include <QDateTime>
#include <functional>

namespace Clock {

QDateTime Now();
QDate Today();

// Replaces the clock (an empty function restores the system clock).
void SetSource(std::function<QDateTime()> source);

// Sets a fixed time for the life of the object, restoring the system clock afterwards.
class ScopedFixed {
public:
    explicit ScopedFixed(const QDateTime& at);
    ~ScopedFixed();
    ScopedFixed(const ScopedFixed&) = delete;
    ScopedFixed& operator=(const ScopedFixed&) = delete;
};

} // namespace Clock
