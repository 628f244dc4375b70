#pragma once
// Synchronous signals: slots run in connection order on the emitting thread. A slot whose
// GuardedObject receiver is gone is skipped and dropped. Emission is re-entrant and survives
// disconnection and destruction of the signal from inside a slot.

#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "orvo/orvo_guardedobject.h"

namespace orvo {

class BasicSignal;

class BasicSlot : public RefCountedGuardedObject
{
public:
    BasicSlot() noexcept;
    ~BasicSlot() override;

    /// False once a guarded receiver has been destroyed; unguarded slots are always alive.
    bool isAlive() const noexcept
    {
        return m_receiver.isAlive();
    }
    GuardedObject* receiver() const noexcept
    {
        return m_receiver.get();
    }

protected:
    /// Guards the receiver; a null receiver leaves the slot unguarded.
    void setReceiver(GuardedObject* receiver);

private:
    GuardedPtr<GuardedObject> m_receiver;
};

/// The value every connect returns.
struct SignalConnectionTemporary
{
    BasicSignal* signal = nullptr;
    BasicSlot* slot = nullptr;
};

class BasicSignal : public GuardedObject
{
public:
    BasicSignal() noexcept = default;
    /// The copy holds the same slots, is not blocked and has no emission in progress.
    BasicSignal(const BasicSignal& other);
    BasicSignal& operator=(const BasicSignal&) = delete;
    ~BasicSignal() override;

    virtual void disconnect(BasicSlot* slot);
    virtual bool isConnected(BasicSlot* slot) const;
    void disconnect(const GuardedObject* receiver);

    SignalConnectionTemporary connect(const RefCountedGuardedPtr<BasicSlot>& slot);
    SignalConnectionTemporary connect(BasicSlot* slot);

    void block() noexcept
    {
        ++m_blocked;
    }
    void unblock() noexcept
    {
        if (m_blocked > 0)
            --m_blocked;
    }
    bool isBlocked() const noexcept
    {
        return m_blocked > 0;
    }
    /// Number of nodes in the slot list, dead ones included.
    std::size_t nodeCount() const noexcept;
    /// Some slot would run at an emission (its receiver, if any, still lives).
    bool hasLiveSlots() const noexcept;

protected:
    using Invoker = void (*)(BasicSlot& slot, void* args);
    void emitWith(Invoker invoker, void* args);

private:
    struct Node;
    struct Emission;
    Node* nextLive(Emission& e);
    void freeNode(Node* n) noexcept;

    Emission* m_emission = nullptr;
    std::int32_t m_blocked = 0;
    Node* m_slots = nullptr;
};

template <class... Args>
class SlotBase : public BasicSlot
{
public:
    virtual void invoke(std::add_lvalue_reference_t<Args>... args) = 0;
};

template <class... Args>
using Slot = RefCountedGuardedPtr<SlotBase<Args...>>;

template <std::size_t N>
struct Arity
{
    static constexpr std::size_t value = N;
};

namespace detail {
template <class T>
inline constexpr bool isRefCountedGuardedPtr = false;
template <class T>
inline constexpr bool isRefCountedGuardedPtr<RefCountedGuardedPtr<T>> = true;
template <class F>
inline constexpr bool isSlotLike = isRefCountedGuardedPtr<F> || std::is_convertible_v<F, BasicSlot*>;

template <class F, class Tuple, std::size_t... I>
void callPrefix(F& f, Tuple& args, std::index_sequence<I...>)
{
    f(std::get<I>(args)...);
}

// The largest N such that F accepts the first N of Args.
template <class F, class Tuple, std::size_t N>
constexpr std::size_t prefixArity()
{
    if constexpr (N == 0)
        return 0;
    else
    {
        constexpr auto test = []<std::size_t... I>(std::index_sequence<I...>) {
            return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
        };
        if constexpr (test(std::make_index_sequence<N>{}))
            return N;
        else
            return prefixArity<F, Tuple, N - 1>();
    }
}
} // namespace detail

/// A slot that calls a callable with the first N arguments of the signal.
template <class F, std::size_t N, class... Args>
class SlotImpl : public SlotBase<Args...>
{
public:
    explicit SlotImpl(F f, GuardedObject* receiver = nullptr) : m_f(std::move(f))
    {
        this->setReceiver(receiver);
    }
    void invoke(std::add_lvalue_reference_t<Args>... args) override
    {
        std::tuple<std::add_lvalue_reference_t<Args>...> t(args...);
        detail::callPrefix(m_f, t, std::make_index_sequence<N>{});
    }

private:
    F m_f;
};

/// Adapter: a slot without arguments connected to a signal with arguments. The wrapped slot
/// is called only while its own receiver is alive.
template <class... Args>
class SlotImpl<Slot<>, 0, Args...> : public SlotBase<Args...>
{
public:
    explicit SlotImpl(Slot<> wrapped) : m_wrapped(std::move(wrapped)) {}
    void invoke(std::add_lvalue_reference_t<Args>...) override
    {
        if (auto* s = m_wrapped.get(); s && s->isAlive())
            s->invoke();
    }

private:
    Slot<> m_wrapped;
};

template <class... Args>
class SignalImpl : public BasicSignal
{
public:
    void emit(std::add_lvalue_reference_t<Args>... args)
    {
        std::tuple<std::add_lvalue_reference_t<Args>...> t(args...);
        emitWith(&invokeOne, &t);
    }

private:
    static void invokeOne(BasicSlot& slot, void* args)
    {
        auto& t = *static_cast<std::tuple<std::add_lvalue_reference_t<Args>...>*>(args);
        std::apply([&slot](auto&... a) { static_cast<SlotBase<Args...>&>(slot).invoke(a...); }, t);
    }
};

template <class... Args>
class Signal
{
public:
    using Impl = SignalImpl<Args...>;

    Signal() : m_impl(std::make_shared<Impl>()) {}
    Signal(const Signal& other) : m_impl(std::make_shared<Impl>(*other.m_impl)) {}
    Signal& operator=(const Signal&) = delete;

    void emit(Args... args) const
    {
        m_impl->emit(args...);
    }
    void operator()(Args... args) const
    {
        m_impl->emit(args...);
    }

    SignalConnectionTemporary connect(const RefCountedGuardedPtr<BasicSlot>& slot) const
    {
        return m_impl->connect(slot);
    }
    SignalConnectionTemporary connect(BasicSlot* slot) const
    {
        return m_impl->connect(slot);
    }
    /// Connects a slot without arguments to a signal with arguments.
    template <class S>
    SignalConnectionTemporary connect(const S& slot) const
        requires(sizeof...(Args) > 0 && std::is_same_v<S, Slot<>>)
    {
        return m_impl->connect(new SlotImpl<Slot<>, 0, Args...>(slot));
    }
    template <class... A>
    SignalConnectionTemporary connect(const Slot<A...>& slot) const
        requires(std::is_same_v<Slot<A...>, Slot<Args...>>)
    {
        return m_impl->connect(static_cast<BasicSlot*>(slot.get()));
    }
    /// Connects a callable (unguarded) taking the first N arguments, N as large as it accepts.
    template <class F>
    SignalConnectionTemporary connect(F f) const
        requires(!detail::isSlotLike<F>)
    {
        using Refs = std::tuple<std::add_lvalue_reference_t<Args>...>;
        constexpr std::size_t n = detail::prefixArity<F, Refs, sizeof...(Args)>();
        static_assert(n > 0 || std::is_invocable_v<F&>, "callable does not fit the signal's arguments");
        return m_impl->connect(new SlotImpl<F, n, Args...>(std::move(f)));
    }
    /// Connects a member function taking the first N arguments; guarded when R is a GuardedObject.
    template <class R, class C, class Res, class... P>
    SignalConnectionTemporary connect(R* receiver, Res (C::*fn)(P...)) const
    {
        return connectN<sizeof...(P)>(receiver, fn);
    }
    template <class R, class C, class Res, class... P>
    SignalConnectionTemporary connect(R* receiver, Res (C::*fn)(P...) const) const
    {
        return connectN<sizeof...(P)>(receiver, fn);
    }
    template <std::size_t N, class R, class M>
    SignalConnectionTemporary connectN(R* receiver, M fn) const
    {
        static_assert(N <= sizeof...(Args));
        auto call = [receiver, fn](auto&... a) { (receiver->*fn)(a...); };
        return m_impl->connect(new SlotImpl<decltype(call), N, Args...>(call, receiverGuard(receiver)));
    }

    void disconnect(BasicSlot* slot) const
    {
        m_impl->disconnect(slot);
    }
    void disconnect(const SignalConnectionTemporary& c) const
    {
        m_impl->disconnect(c.slot);
    }
    template <class R>
    void disconnect(const R* receiver) const
        requires(std::is_base_of_v<GuardedObject, R> && !std::is_base_of_v<BasicSlot, R>)
    {
        m_impl->disconnect(static_cast<const GuardedObject*>(receiver));
    }
    bool isConnected(BasicSlot* slot) const
    {
        return m_impl->isConnected(slot);
    }
    bool isBlocked() const noexcept
    {
        return m_impl->isBlocked();
    }
    /// Some slot would run at an emission.
    bool hasSlots() const noexcept
    {
        return m_impl->hasLiveSlots();
    }

    const std::shared_ptr<Impl>& impl() const noexcept
    {
        return m_impl;
    }
    std::weak_ptr<Impl> weak() const noexcept
    {
        return m_impl;
    }

private:
    template <class R>
    static GuardedObject* receiverGuard(R* receiver)
    {
        if constexpr (std::is_base_of_v<GuardedObject, R>)
            return const_cast<GuardedObject*>(static_cast<const GuardedObject*>(receiver));
        else
            return nullptr;
    }

    std::shared_ptr<Impl> m_impl;
};

/// Connects member functions taking the first N arguments of the signal (Arity<N>).
template <class SignalT>
struct SlotConnector0
{
    template <std::size_t N, class R, class C, class Res, class... P>
    static SignalConnectionTemporary connectN(const SignalT& signal, R* receiver, Res (C::*fn)(P...))
    {
        return signal.template connectN<N>(receiver, fn);
    }
    template <std::size_t N, class R, class C, class Res, class... P>
    static SignalConnectionTemporary connectN(const SignalT& signal, Arity<N>, R* receiver, Res (C::*fn)(P...))
    {
        return signal.template connectN<N>(receiver, fn);
    }
};

template <class A>
using Signal1 = Signal<A>;
template <class A, class B>
using Signal2 = Signal<A, B>;

/// Calls a signal through a weak reference; does nothing once the signal is gone.
template <class SignalT, class... Args>
class SignalProxy
{
public:
    explicit SignalProxy(const SignalT& s) : m_impl(s.weak()) {}
    void operator()(Args... args) const
    {
        if (auto impl = m_impl.lock())
            impl->emit(args...);
    }
    bool expired() const noexcept
    {
        return m_impl.expired();
    }

private:
    std::weak_ptr<typename SignalT::Impl> m_impl;
};

template <class... Args>
SignalProxy<Signal<Args...>, Args...> makeSignalProxy(const Signal<Args...>& s)
{
    return SignalProxy<Signal<Args...>, Args...>(s);
}

/// Blocks a signal for its lifetime; does nothing at its end when the signal is gone.
class SignalBlocker
{
public:
    template <class... Args>
    explicit SignalBlocker(const Signal<Args...>& s) : SignalBlocker(std::weak_ptr<BasicSignal>(s.impl()))
    {
    }
    explicit SignalBlocker(std::weak_ptr<BasicSignal> impl);
    SignalBlocker(const SignalBlocker&) = delete;
    SignalBlocker& operator=(const SignalBlocker&) = delete;
    ~SignalBlocker();
    /// Ends the block now; later calls and the destructor do nothing.
    void unblock();

private:
    std::weak_ptr<BasicSignal> m_impl;
};

/// A scoped connection: disconnects at destruction while signal and slot are alive.
class SignalConnection
{
public:
    SignalConnection() noexcept = default;
    SignalConnection(const SignalConnectionTemporary& c);
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    SignalConnection(SignalConnection&& o) noexcept = default;
    SignalConnection& operator=(SignalConnection&& o) noexcept;
    ~SignalConnection();

    void disconnect();

private:
    GuardedPtr<BasicSignal> m_signal;
    GuardedPtr<BasicSlot> m_slot;
};

} // namespace orvo
