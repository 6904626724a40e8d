#pragma once

// The GUI timer (TTimer).

#include "core/tobject.h"

#include <memory>

class QTimer;

// The GUI timer: raises OnTimer every Interval milliseconds while enabled.
// Made enabled with an interval of 1000 ms.
class TTimer : public TObject
{
public:
    TTimer();
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    int Interval() const { return FInterval; }

    TNotifyEvent OnTimer;

private:
    void Update();

    std::unique_ptr<QTimer> FTimer;
    bool FEnabled = true;
    int FInterval = 1000;
};
