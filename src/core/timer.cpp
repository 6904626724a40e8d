#include "core/timer.h"

#include <QTimer>

TTimer::TTimer()
    : FTimer(std::make_unique<QTimer>())
{
    QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] { Raise(OnTimer, this); });
    Update();
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    Update();
}

void TTimer::Update()
{
    // A timer without an interval does not run, as on the system.
    if (FEnabled && FInterval > 0)
        FTimer->start(FInterval);
    else
        FTimer->stop();
}
