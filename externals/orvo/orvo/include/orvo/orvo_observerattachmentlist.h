#pragma once
// An observer's list of what it has attached itself to, so that it detaches from all of them
// in one call (and at the latest when the list goes). Each object offers attach(observer) and
// detach(observer).

#include <vector>

namespace orvo {

template <class Observer, class Object>
class ObserverAttachmentList
{
public:
    explicit ObserverAttachmentList(Observer* owner) : m_owner(owner) {}
    ObserverAttachmentList(const ObserverAttachmentList&) = delete;
    ObserverAttachmentList& operator=(const ObserverAttachmentList&) = delete;
    ~ObserverAttachmentList()
    {
        detachAll();
    }

    void attach(Object* object)
    {
        object->attach(m_owner);
        m_objects.push_back(object);
    }
    /// In attachment order; the list is empty afterwards.
    void detachAll()
    {
        std::vector<Object*> objects;
        objects.swap(m_objects);
        for (Object* object : objects)
            object->detach(m_owner);
    }
    std::size_t size() const
    {
        return m_objects.size();
    }

private:
    Observer* m_owner;
    std::vector<Object*> m_objects;
};

} // namespace orvo
