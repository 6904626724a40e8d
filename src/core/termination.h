#pragma once

// The end signals (SIGTERM, SIGINT, SIGHUP) turned into an event.

#include "core/tobject.h"

#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into an event on the thread that made this
// object, so that the program can end in order (children stopped, unfinished
// outputs removed) instead of dying where it stands. One instance at a time;
// the signals' default handling comes back when it goes.
class TTerminationSignals : public TObject
{
public:
    TTerminationSignals();
    ~TTerminationSignals() override;

    // Signal: the number of the signal that arrived.
    TEvent<int /*Signal*/> OnSignal;
    // The first signal that arrived, or 0.
    int Received() const { return FReceived; }
    // Raises OnSignal now for signals that arrived but whose event is still
    // on its way: a child that the same signal ended may be seen first.
    void Poll();

private:
    void Read();

    std::unique_ptr<QSocketNotifier> FNotifier;
    int FReceived = 0;
};
