#include "orvo/orvo_signal.h"

namespace orvo {

struct BasicSignal::Node
{
    RefCountedGuardedPtr<BasicSlot> slot;
    Node* next = nullptr;

    bool isLive() const noexcept
    {
        const BasicSlot* s = slot.get();
        return s != nullptr && s->isAlive();
    }
};

struct BasicSignal::Emission
{
    Emission* outer = nullptr;
    BasicSignal* signal = nullptr;
    Node* current = nullptr;
    Node* next = nullptr;
};

BasicSlot::BasicSlot() noexcept : m_receiver(StaticTarget{})
{
}

BasicSlot::~BasicSlot() = default;

void BasicSlot::setReceiver(GuardedObject* receiver)
{
    if (receiver != nullptr)
        m_receiver = GuardedPtr<GuardedObject>(receiver);
}

BasicSignal::BasicSignal(const BasicSignal& other) : GuardedObject()
{
    Node** tail = &m_slots;
    for (Node* n = other.m_slots; n != nullptr; n = n->next)
    {
        if (n->slot.get() == nullptr)
            continue;
        *tail = new Node{n->slot, nullptr};
        tail = &(*tail)->next;
    }
}

BasicSignal::~BasicSignal()
{
    Node* n = std::exchange(m_slots, nullptr);
    for (Emission* e = std::exchange(m_emission, nullptr); e != nullptr;)
    {
        Emission* outer = e->outer;
        e->signal = nullptr;
        e->outer = nullptr;
        e = outer;
    }
    while (n != nullptr)
        freeNode(std::exchange(n, n->next));
}

void BasicSignal::freeNode(Node* n) noexcept
{
    delete n;
}

SignalConnectionTemporary BasicSignal::connect(const RefCountedGuardedPtr<BasicSlot>& slot)
{
    BasicSlot* s = slot.get();
    if (s == nullptr)
        return {this, nullptr};
    Node** tail = &m_slots;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = new Node{slot, nullptr};
    return {this, s};
}

SignalConnectionTemporary BasicSignal::connect(BasicSlot* slot)
{
    return connect(RefCountedGuardedPtr<BasicSlot>(slot));
}

void BasicSignal::disconnect(BasicSlot* slot)
{
    if (slot == nullptr)
        return;
    if (m_emission == nullptr)
    {
        for (Node** link = &m_slots; *link != nullptr;)
        {
            Node* n = *link;
            if (n->slot.get() == slot)
            {
                *link = n->next;
                freeNode(n);
            }
            else
                link = &n->next;
        }
        return;
    }
    for (Node* n = m_slots; n != nullptr; n = n->next)
        if (n->slot.get() == slot)
            n->slot.reset();
}

void BasicSignal::disconnect(const GuardedObject* receiver)
{
    if (receiver == nullptr)
        return;
    auto matches = [receiver](const Node* n) {
        const BasicSlot* s = n->slot.get();
        return s != nullptr && s->receiver() == receiver;
    };
    if (m_emission == nullptr)
    {
        for (Node** link = &m_slots; *link != nullptr;)
        {
            Node* n = *link;
            if (matches(n))
            {
                *link = n->next;
                freeNode(n);
            }
            else
                link = &n->next;
        }
        return;
    }
    for (Node* n = m_slots; n != nullptr; n = n->next)
        if (matches(n))
            n->slot.reset();
}

bool BasicSignal::isConnected(BasicSlot* slot) const
{
    for (const Node* n = m_slots; n != nullptr; n = n->next)
        if (n->isLive() && n->slot.get() == slot)
            return true;
    return false;
}

bool BasicSignal::hasLiveSlots() const noexcept
{
    for (const Node* n = m_slots; n != nullptr; n = n->next)
        if (n->isLive())
            return true;
    return false;
}

std::size_t BasicSignal::nodeCount() const noexcept
{
    std::size_t count = 0;
    for (const Node* n = m_slots; n != nullptr; n = n->next)
        ++count;
    return count;
}

BasicSignal::Node* BasicSignal::nextLive(Emission& e)
{
    while (Node* n = e.next)
    {
        if (n->isLive())
        {
            e.current = n;
            e.next = n->next;
            return n;
        }
        e.next = n->next;
        if (m_emission != nullptr && m_emission->outer != nullptr)
            continue; // nested emissions leave dead nodes to the outermost one
        if (m_slots == n)
            m_slots = n->next;
        else if (e.current != nullptr)
            e.current->next = n->next;
        freeNode(n);
    }
    return nullptr;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer" // the record is unlinked before it goes
#endif
void BasicSignal::emitWith(Invoker invoker, void* args)
{
    if (m_blocked > 0)
        return;
    Emission record{m_emission, this, nullptr, m_slots};
    m_emission = &record;
    struct Unlink
    {
        Emission& record;
        ~Unlink()
        {
            if (record.signal != nullptr)
                record.signal->m_emission = record.outer;
        }
    } unlink{record};
    const GuardedPtr<BasicSignal> self(this);
    while (self.isAlive())
    {
        Node* n = nextLive(record);
        if (n == nullptr)
            break;
        // The slot may disconnect itself or destroy the signal: keep it alive while it runs.
        BasicSlot* slot = n->slot.get();
        slot->addRef();
        struct Hold
        {
            BasicSlot* slot;
            ~Hold()
            {
                slot->release();
            }
        } hold{slot};
        invoker(*slot, args);
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

SignalBlocker::SignalBlocker(std::weak_ptr<BasicSignal> impl) : m_impl(std::move(impl))
{
    if (auto s = m_impl.lock())
        s->block();
}

SignalBlocker::~SignalBlocker()
{
    unblock();
}

void SignalBlocker::unblock()
{
    if (auto s = m_impl.lock())
        s->unblock();
    m_impl.reset();
}

SignalConnection::SignalConnection(const SignalConnectionTemporary& c) : m_signal(c.signal), m_slot(c.slot)
{
}

SignalConnection& SignalConnection::operator=(SignalConnection&& o) noexcept
{
    m_signal = std::move(o.m_signal);
    m_slot = std::move(o.m_slot);
    return *this;
}

SignalConnection::~SignalConnection()
{
    disconnect();
}

void SignalConnection::disconnect()
{
    BasicSignal* signal = m_signal.get();
    BasicSlot* slot = m_slot.get();
    if (signal != nullptr && slot != nullptr)
        signal->disconnect(slot);
}

} // namespace orvo
