#pragma once
// A plain intrusive reference count and its pointer.

#include <atomic>
#include <cstdint>
#include <utility>

namespace orvo {

class RCObject
{
public:
    RCObject() noexcept = default;
    RCObject(const RCObject&) noexcept {}
    RCObject& operator=(const RCObject&) noexcept
    {
        return *this;
    }
    virtual ~RCObject();

    void addRef() noexcept
    {
        m_refs.fetch_add(1, std::memory_order_relaxed);
    }
    /// Drops one reference; the last one calls lastReference() and deletes the object.
    void release() noexcept;
    std::uint32_t refCount() const noexcept
    {
        return m_refs.load(std::memory_order_relaxed);
    }

protected:
    /// Called once when the count reaches 0, just before the object is deleted.
    virtual void lastReference() noexcept {}

private:
    std::atomic<std::uint32_t> m_refs{0};
};

/// A counted object that can refuse to be shared: while the flag is off, holders that would
/// share it take a copy instead (someone holds a changeable reference into it).
class RCObjectShareable : public RCObject
{
public:
    bool isShareable() const noexcept
    {
        return m_shareable;
    }
    void markUnshareable() noexcept
    {
        m_shareable = false;
    }

private:
    bool m_shareable = true;
};

template <class T>
class RCPtr
{
public:
    RCPtr() noexcept = default;
    RCPtr(T* p) noexcept : m_p(p)
    {
        if (m_p)
            base(m_p)->addRef();
    }
    RCPtr(const RCPtr& o) noexcept : RCPtr(o.m_p) {}
    RCPtr(RCPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ~RCPtr()
    {
        if (m_p)
            base(m_p)->release();
    }
    RCPtr& operator=(const RCPtr& o) noexcept
    {
        if (m_p != o.m_p)
        {
            T* old = std::exchange(m_p, o.m_p);
            if (m_p)
                base(m_p)->addRef();
            if (old)
                base(old)->release();
        }
        return *this;
    }
    RCPtr& operator=(RCPtr&& o) noexcept
    {
        if (this != &o)
        {
            T* old = std::exchange(m_p, std::exchange(o.m_p, nullptr));
            if (old)
                base(old)->release();
        }
        return *this;
    }
    RCPtr& operator=(T* p) noexcept
    {
        RCPtr tmp(p);
        return *this = tmp;
    }

    T* get() const noexcept
    {
        return m_p;
    }
    T* operator->() const noexcept
    {
        return m_p;
    }
    T& operator*() const noexcept
    {
        return *m_p;
    }
    explicit operator bool() const noexcept
    {
        return m_p != nullptr;
    }

private:
    static RCObject* base(T* p) noexcept
    {
        return static_cast<RCObject*>(p);
    }
    T* m_p = nullptr;
};

} // namespace orvo
