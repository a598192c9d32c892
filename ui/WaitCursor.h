#pragma once
// The hourglass for as long as the object lives; the normal cursor comes back
// on every way out, also when an error passes.

#include <QApplication>
#include <QCursor>

namespace kvistra {

class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace kvistra
