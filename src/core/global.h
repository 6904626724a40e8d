#pragma once

// The owner of a process-wide instance (a G… pointer).

#include <utility>

// Owns the one instance of T that a process-wide pointer names: Make creates
// it and points the pointer at it; Reset, or the owner's end, frees it and
// clears the pointer. Owners declared one after the other free their
// instances in the reverse order, in one place.
template<typename T> class TGlobalInstance
{
public:
    explicit TGlobalInstance(T*& Pointer)
        : FPointer(Pointer)
    {
    }
    ~TGlobalInstance() { Reset(); }
    TGlobalInstance(const TGlobalInstance&) = delete;
    TGlobalInstance& operator=(const TGlobalInstance&) = delete;

    template<typename... Args> T& Make(Args&&... Arguments)
    {
        Reset();
        FOwned = new T(std::forward<Args>(Arguments)...);
        FPointer = FOwned;
        return *FOwned;
    }

    // The pointer names the instance while it is freed, as its users expect.
    void Reset()
    {
        if (!FOwned)
            return;
        T* owned = FOwned;
        FOwned = nullptr;
        delete owned;
        if (FPointer == owned)
            FPointer = nullptr;
    }

private:
    T*& FPointer;
    T* FOwned = nullptr;
};
