#pragma once
// A list of guarded pointers that may change while it is walked: an object removed during a
// walk only has its entry cleared, and the cleared or expired entries go at the next purge.

#include <cstddef>
#include <vector>

#include "orvo/orvo_guardedobject.h"

namespace orvo {

template <class T>
class GuardedPtrList
{
public:
    /// Appends the object unless the list holds it already.
    void add(T* object)
    {
        if (!object || contains(object))
            return;
        m_entries.emplace_back(object);
    }
    /// During a walk the matching entries are only cleared; otherwise they are unlinked.
    void remove(const T* object)
    {
        for (auto& entry : m_entries)
            if (entry.get() == object)
                entry.reset();
        if (!m_walking)
            dropEmpty();
    }
    /// Outside a walk, unlinks the entries whose object is gone.
    void purge()
    {
        if (!m_walking)
            dropEmpty();
    }
    bool contains(const T* object) const
    {
        for (const auto& entry : m_entries)
            if (object && entry.get() == object)
                return true;
        return false;
    }
    /// The living objects in order; objects added meanwhile are visited too.
    template <class F>
    void forEach(F&& visit)
    {
        struct Walk
        {
            GuardedPtrList& list;
            bool outer;
            ~Walk()
            {
                if (outer) {
                    list.m_walking = false;
                    list.dropEmpty();
                }
            }
        } walk{*this, !m_walking};
        m_walking = true;
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (T* object = m_entries[i].get())
                visit(*object);
    }
    /// Entries, cleared and expired ones included.
    std::size_t entryCount() const
    {
        return m_entries.size();
    }
    bool walking() const
    {
        return m_walking;
    }

private:
    void dropEmpty()
    {
        std::erase_if(m_entries, [](const GuardedPtr<T>& entry) { return !entry.get(); });
    }

    std::vector<GuardedPtr<T>> m_entries;
    bool m_walking = false;
};

} // namespace orvo
