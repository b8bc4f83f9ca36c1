#pragma once

// Ownership of an engine interface for the classes of this layer.

#include <utility>

namespace platform::db::fb {

// Holds one reference to an engine interface and lets go of it when it leaves scope: release() for
// the reference-counted interfaces, dispose() for the disposable ones (the parameter buffers).
// The engine calls that end an object (close, free, detach, commit, rollback) release it
// themselves when they succeed: after such a call succeeds, disown() the holder; when it throws,
// the holder still owns the interface and releases it.
template<typename T>
class FbRef
{
public:
    FbRef() = default;
    explicit FbRef(T* pointer) : m_pointer(pointer) {}
    ~FbRef() { reset(); }
    FbRef(const FbRef&) = delete;
    FbRef& operator=(const FbRef&) = delete;
    FbRef(FbRef&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
    FbRef& operator=(FbRef&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_pointer, nullptr));
        return *this;
    }

    T* get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

    void reset(T* pointer = nullptr)
    {
        T* old = std::exchange(m_pointer, pointer);
        if (!old)
            return;
        if constexpr (requires { old->release(); })
            old->release();
        else
            old->dispose();
    }
    // The interface is no longer ours (an ending call released it, or it moves to another owner).
    T* disown() { return std::exchange(m_pointer, nullptr); }

private:
    T* m_pointer = nullptr;
};

} // namespace platform::db::fb
