#pragma once

// The root class outside Qt's object tree, and the event slots.

#include <functional>
#include <utility>

// Root of the classes that stand outside Qt's object tree.
class TObject
{
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// An event slot: filled in by the owner after construction; raising an empty
// slot does nothing. The first argument of every event is the sender.
template<typename... Args> using TEvent = std::function<void(TObject* Sender, Args...)>;

using TNotifyEvent = TEvent<>;

template<typename... Args, typename... Given> void Raise(const TEvent<Args...>& event, TObject* sender, Given&&... args)
{
    if (event)
        event(sender, std::forward<Given>(args)...);
}
