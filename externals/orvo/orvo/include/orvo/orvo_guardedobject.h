#pragma once
// Objects that watch each other without owning each other. A watchable object derives from
// GuardedObject; a GuardedPtr to it yields the object only while it exists. The guard word
// (bit 31 alive, bits 0..30 the number of guarded pointers) outlives its object as long as any
// guarded pointer refers to it.

#include <atomic>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

namespace orvo {

using GuardWord = std::atomic<std::uint32_t>;

/// Thrown when a guard word already counts the largest number of guarded pointers.
class EBadGuardedPtr : public std::exception
{
public:
    const char* what() const noexcept override;
};

namespace detail {
inline constexpr std::uint32_t kGuardAlive = 0x80000000u;
inline constexpr std::uint32_t kGuardCountMask = 0x7FFFFFFFu;

/// The all-ones guard value: a target without a word, alive forever, never counted.
inline GuardWord* staticGuard() noexcept
{
    return reinterpret_cast<GuardWord*>(~std::uintptr_t(0));
}
inline bool isCountedGuard(const GuardWord* g) noexcept
{
    return g != nullptr && g != staticGuard();
}
void addGuardRef(GuardWord* g);        // throws EBadGuardedPtr at the limit
void releaseGuard(GuardWord* g) noexcept;
inline bool guardAlive(const GuardWord* g) noexcept
{
    if (g == staticGuard())
        return true;
    return g != nullptr && (g->load(std::memory_order_acquire) & kGuardAlive) != 0;
}
} // namespace detail

class GuardedObject
{
public:
    GuardedObject() noexcept = default;
    // A copy is a new object: it gets a word of its own when first watched.
    GuardedObject(const GuardedObject&) noexcept {}
    GuardedObject& operator=(const GuardedObject&) noexcept
    {
        return *this;
    }
    virtual ~GuardedObject();

    /// The object's guard word, created on first use; callable from any thread.
    GuardWord* guard() const;

private:
    mutable std::atomic<GuardWord*> m_guard{nullptr};
};

/// One counted reference on a guard word (the untyped half of every guarded pointer).
class GuardRef
{
public:
    GuardRef() noexcept = default;
    explicit GuardRef(GuardWord* g) : m_guard(g)
    {
        if (detail::isCountedGuard(g))
            detail::addGuardRef(g);
    }
    GuardRef(const GuardRef& o) : GuardRef(o.m_guard) {}
    GuardRef(GuardRef&& o) noexcept : m_guard(std::exchange(o.m_guard, nullptr)) {}
    ~GuardRef()
    {
        if (detail::isCountedGuard(m_guard))
            detail::releaseGuard(m_guard);
    }
    GuardRef& operator=(const GuardRef& o)
    {
        if (this != &o)
        {
            GuardRef tmp(o); // take the new word first so a refusal leaves this unchanged
            swap(tmp);
        }
        return *this;
    }
    GuardRef& operator=(GuardRef&& o) noexcept
    {
        GuardRef tmp(std::move(o));
        swap(tmp);
        return *this;
    }
    void swap(GuardRef& o) noexcept
    {
        std::swap(m_guard, o.m_guard);
    }
    void reset() noexcept
    {
        GuardRef tmp;
        swap(tmp);
    }
    bool isAlive() const noexcept
    {
        return detail::guardAlive(m_guard);
    }
    GuardWord* word() const noexcept
    {
        return m_guard;
    }

private:
    GuardWord* m_guard = nullptr;
};

namespace detail {
template <class T>
GuardWord* guardOf(T* p)
{
    if (p == nullptr)
        return nullptr;
    return static_cast<const GuardedObject*>(p)->guard();
}
} // namespace detail

struct StaticTarget
{
};

template <class T>
class GuardedPtr
{
public:
    GuardedPtr() noexcept = default;
    GuardedPtr(T* p) : m_guard(detail::guardOf(p)), m_target(p) {}
    /// A target without a guard word, treated as always alive.
    GuardedPtr(StaticTarget, T* p = nullptr) noexcept : m_target(p)
    {
        GuardRef tmp(detail::staticGuard());
        m_guard.swap(tmp);
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    GuardedPtr(const GuardedPtr<U>& o) : GuardedPtr(o.isAlive() ? static_cast<T*>(o.get()) : nullptr)
    {
    }
    GuardedPtr(const GuardedPtr&) = default;
    GuardedPtr(GuardedPtr&& o) noexcept : m_guard(std::move(o.m_guard)), m_target(std::exchange(o.m_target, nullptr)) {}
    GuardedPtr& operator=(const GuardedPtr& o)
    {
        if (this != &o)
        {
            m_guard = o.m_guard;
            m_target = o.m_target;
        }
        return *this;
    }
    GuardedPtr& operator=(GuardedPtr&& o) noexcept
    {
        m_guard = std::move(o.m_guard);
        m_target = std::exchange(o.m_target, nullptr);
        return *this;
    }
    GuardedPtr& operator=(T* p)
    {
        return *this = GuardedPtr(p);
    }

    bool isAlive() const noexcept
    {
        return m_guard.isAlive();
    }
    bool expired() const noexcept
    {
        return !isAlive();
    }
    T* get() const noexcept
    {
        return isAlive() ? m_target : nullptr;
    }
    T* operator->() const noexcept
    {
        return get();
    }
    T& operator*() const noexcept
    {
        return *get();
    }
    explicit operator bool() const noexcept
    {
        return isAlive();
    }
    void reset() noexcept
    {
        m_guard.reset();
        m_target = nullptr;
    }
    GuardWord* guardWord() const noexcept
    {
        return m_guard.word();
    }

private:
    GuardRef m_guard;
    T* m_target = nullptr;
};

/// Watched and owned by counted pointers; deleted when the count drops from 1 to 0.
class RefCountedGuardedObject : public GuardedObject
{
public:
    RefCountedGuardedObject() noexcept = default;
    RefCountedGuardedObject(const RefCountedGuardedObject&) noexcept : GuardedObject() {}
    RefCountedGuardedObject& operator=(const RefCountedGuardedObject&) noexcept
    {
        return *this;
    }

    void addRef() noexcept
    {
        m_refs.fetch_add(1, std::memory_order_relaxed);
    }
    void release() noexcept;
    std::uint32_t refCount() const noexcept
    {
        return m_refs.load(std::memory_order_relaxed);
    }

private:
    std::atomic<std::uint32_t> m_refs{0};
};

/// Guards its target and, while the target is alive, holds one reference through the
/// target's own addRef() and release().
template <class T>
class RefCountedGuardedPtr
{
public:
    RefCountedGuardedPtr() noexcept = default;
    RefCountedGuardedPtr(T* p) : m_guard(detail::guardOf(p)), m_target(p)
    {
        if (m_target && m_guard.isAlive())
            m_target->addRef();
    }
    RefCountedGuardedPtr(const RefCountedGuardedPtr& o) : RefCountedGuardedPtr(o.get()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefCountedGuardedPtr(const RefCountedGuardedPtr<U>& o) : RefCountedGuardedPtr(static_cast<T*>(o.get()))
    {
    }
    RefCountedGuardedPtr(RefCountedGuardedPtr&& o) noexcept
        : m_guard(std::move(o.m_guard)), m_target(std::exchange(o.m_target, nullptr))
    {
    }
    ~RefCountedGuardedPtr()
    {
        dropRef();
    }
    RefCountedGuardedPtr& operator=(const RefCountedGuardedPtr& o)
    {
        if (get() != o.get() || m_target != o.m_target)
        {
            RefCountedGuardedPtr tmp(o);
            swap(tmp);
        }
        return *this;
    }
    RefCountedGuardedPtr& operator=(RefCountedGuardedPtr&& o) noexcept
    {
        if (this != &o)
        {
            RefCountedGuardedPtr old(std::move(*this));
            swap(o);
        }
        return *this;
    }
    RefCountedGuardedPtr& operator=(T* p)
    {
        if (p != nullptr && p == get())
            return *this;
        return *this = RefCountedGuardedPtr(p);
    }
    void swap(RefCountedGuardedPtr& o) noexcept
    {
        m_guard.swap(o.m_guard);
        std::swap(m_target, o.m_target);
    }
    void reset() noexcept
    {
        dropRef();
        m_guard.reset();
        m_target = nullptr;
    }

    bool isAlive() const noexcept
    {
        return m_target != nullptr && m_guard.isAlive();
    }
    T* get() const noexcept
    {
        return isAlive() ? m_target : nullptr;
    }
    T* operator->() const noexcept
    {
        return get();
    }
    T& operator*() const noexcept
    {
        return *get();
    }
    explicit operator bool() const noexcept
    {
        return isAlive();
    }

private:
    void dropRef() noexcept
    {
        // Keep the guard until release() returns: it may destroy the target.
        if (isAlive())
            m_target->release();
    }

    GuardRef m_guard;
    T* m_target = nullptr;
};

} // namespace orvo
