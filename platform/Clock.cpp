/*
 * Now() calls the injected source when one is set, else the system clock. ScopedFixed installs a
 * constant time, and its destructor clears the source rather than restoring an earlier one.
 */
#include "Clock.h"

namespace Clock {
namespace {
std::function<QDateTime()>& Source() {
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime Now() {
    return Source() ? Source()() : QDateTime::currentDateTime();
}

QDate Today() {
    return Now().date();
}

void SetSource(std::function<QDateTime()> s) {
    Source() = std::move(s);
}

ScopedFixed::ScopedFixed(const QDateTime& at) {
    SetSource([at] { return at; });
}

ScopedFixed::~ScopedFixed() {
    SetSource({});
}

} // namespace Clock
