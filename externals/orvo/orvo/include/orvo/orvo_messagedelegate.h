#pragma once
// A call packed for another thread: the message delegate server runs it on the GUI thread.

#include <tuple>
#include <utility>

namespace orvo {

class MessageDelegate
{
public:
    virtual ~MessageDelegate();
    /// Performs the carried call.
    virtual void invoke() = 0;
    virtual MessageDelegate* clone() const = 0;
};

namespace detail {
template <class F, class... A>
class MessageDelegateN : public MessageDelegate
{
public:
    explicit MessageDelegateN(F f, A... args) : m_f(std::move(f)), m_args(std::move(args)...) {}
    void invoke() override
    {
        std::apply(m_f, m_args);
    }

protected:
    F m_f;
    std::tuple<A...> m_args;
};
} // namespace detail

template <class F>
class MessageDelegate0 : public detail::MessageDelegateN<F>
{
public:
    using detail::MessageDelegateN<F>::MessageDelegateN;
    MessageDelegate* clone() const override
    {
        return new MessageDelegate0(*this);
    }
};

template <class F, class A1>
class MessageDelegate1 : public detail::MessageDelegateN<F, A1>
{
public:
    using detail::MessageDelegateN<F, A1>::MessageDelegateN;
    MessageDelegate* clone() const override
    {
        return new MessageDelegate1(*this);
    }
};

template <class F, class A1, class A2>
class MessageDelegate2 : public detail::MessageDelegateN<F, A1, A2>
{
public:
    using detail::MessageDelegateN<F, A1, A2>::MessageDelegateN;
    MessageDelegate* clone() const override
    {
        return new MessageDelegate2(*this);
    }
};

template <class F, class A1, class A2, class A3>
class MessageDelegate3 : public detail::MessageDelegateN<F, A1, A2, A3>
{
public:
    using detail::MessageDelegateN<F, A1, A2, A3>::MessageDelegateN;
    MessageDelegate* clone() const override
    {
        return new MessageDelegate3(*this);
    }
};

/// The delegate of the fitting arity over a callable and copies of its arguments.
template <class F, class... A>
MessageDelegate* makeMessageDelegate(F f, A... args)
{
    static_assert(sizeof...(A) <= 3, "at most three arguments");
    if constexpr (sizeof...(A) == 0)
        return new MessageDelegate0<F>(std::move(f));
    else if constexpr (sizeof...(A) == 1)
        return new MessageDelegate1<F, A...>(std::move(f), std::move(args)...);
    else if constexpr (sizeof...(A) == 2)
        return new MessageDelegate2<F, A...>(std::move(f), std::move(args)...);
    else
        return new MessageDelegate3<F, A...>(std::move(f), std::move(args)...);
}

} // namespace orvo
