/*
 * Counts milliseconds from its first call, which starts the clock.
 */
#include "core/tickcount.h"

#include <QElapsedTimer>

uint32_t GetTickCount()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<uint32_t>(clock.elapsed());
}
