#include "Clock.h"

namespace Clock {
namespace {
std::function<QDateTime()>& source() {
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime now() {
    return source() ? source()() : QDateTime::currentDateTime();
}

QDate today() {
    return now().date();
}

void setSource(std::function<QDateTime()> s) {
    source() = std::move(s);
}

ScopedFixed::ScopedFixed(const QDateTime& at) {
    setSource([at] { return at; });
}

ScopedFixed::~ScopedFixed() {
    setSource({});
}

} // namespace Clock
