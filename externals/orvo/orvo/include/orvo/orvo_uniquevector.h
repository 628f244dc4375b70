#pragma once
// A vector of owning pointers that reads as a container of values: inserting copies (or moves)
// into a new object, erasing deletes it, copying the container copies every element.
// Reordering moves the pointers, never the objects.

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace orvo {

template <class T>
class UniqueVector
{
    using Pointers = std::vector<std::unique_ptr<T>>;

public:
    template <class P, class Ref>
    class Iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::remove_reference_t<Ref>*;
        using reference = Ref;

        Iterator() = default;
        explicit Iterator(P it) : m_it(it) {}
        template <class Q, class R>
        Iterator(const Iterator<Q, R>& other) : m_it(other.base())
        {
        }

        Ref operator*() const
        {
            return **m_it;
        }
        pointer operator->() const
        {
            return m_it->get();
        }
        Ref operator[](difference_type n) const
        {
            return *m_it[n];
        }
        Iterator& operator++()
        {
            ++m_it;
            return *this;
        }
        Iterator operator++(int)
        {
            return Iterator(m_it++);
        }
        Iterator& operator--()
        {
            --m_it;
            return *this;
        }
        Iterator operator--(int)
        {
            return Iterator(m_it--);
        }
        Iterator& operator+=(difference_type n)
        {
            m_it += n;
            return *this;
        }
        Iterator& operator-=(difference_type n)
        {
            m_it -= n;
            return *this;
        }
        friend Iterator operator+(Iterator a, difference_type n)
        {
            return a += n;
        }
        friend Iterator operator+(difference_type n, Iterator a)
        {
            return a += n;
        }
        friend Iterator operator-(Iterator a, difference_type n)
        {
            return a -= n;
        }
        friend difference_type operator-(const Iterator& a, const Iterator& b)
        {
            return a.m_it - b.m_it;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) = default;
        friend auto operator<=>(const Iterator& a, const Iterator& b) = default;

        P base() const
        {
            return m_it;
        }

    private:
        P m_it{};
    };

    using value_type = T;
    using size_type = std::size_t;
    using iterator = Iterator<typename Pointers::iterator, T&>;
    using const_iterator = Iterator<typename Pointers::const_iterator, const T&>;

    UniqueVector() = default;
    UniqueVector(const UniqueVector& other)
    {
        m_items.reserve(other.m_items.size());
        for (const auto& p : other.m_items)
            m_items.push_back(std::make_unique<T>(*p));
    }
    UniqueVector(UniqueVector&&) noexcept = default;
    UniqueVector& operator=(const UniqueVector& other)
    {
        if (this != &other) {
            UniqueVector copy(other);
            m_items.swap(copy.m_items);
        }
        return *this;
    }
    UniqueVector& operator=(UniqueVector&&) noexcept = default;

    size_type size() const noexcept
    {
        return m_items.size();
    }
    bool empty() const noexcept
    {
        return m_items.empty();
    }
    void reserve(size_type n)
    {
        m_items.reserve(n);
    }
    void clear() noexcept
    {
        m_items.clear();
    }

    T& operator[](size_type i)
    {
        return *m_items[i];
    }
    const T& operator[](size_type i) const
    {
        return *m_items[i];
    }
    T& back()
    {
        return *m_items.back();
    }
    const T& back() const
    {
        return *m_items.back();
    }

    iterator begin() noexcept
    {
        return iterator(m_items.begin());
    }
    iterator end() noexcept
    {
        return iterator(m_items.end());
    }
    const_iterator begin() const noexcept
    {
        return const_iterator(m_items.begin());
    }
    const_iterator end() const noexcept
    {
        return const_iterator(m_items.end());
    }

    void push_back(const T& value)
    {
        m_items.push_back(std::make_unique<T>(value));
    }
    void push_back(T&& value)
    {
        m_items.push_back(std::make_unique<T>(std::move(value)));
    }
    /// Takes ownership of an object made elsewhere.
    void push_back(std::unique_ptr<T> owned)
    {
        m_items.push_back(std::move(owned));
    }
    iterator insert(const_iterator pos, const T& value)
    {
        return iterator(m_items.insert(pos.base(), std::make_unique<T>(value)));
    }
    iterator insert(const_iterator pos, T&& value)
    {
        return iterator(m_items.insert(pos.base(), std::make_unique<T>(std::move(value))));
    }
    iterator erase(const_iterator pos)
    {
        return iterator(m_items.erase(pos.base()));
    }

    /// Exchanges two elements' owners; the objects stay where they are in memory.
    void swapAt(size_type a, size_type b) noexcept
    {
        m_items[a].swap(m_items[b]);
    }
    /// Takes the element out at from and puts it back at to, counted after the removal.
    void moveAt(size_type from, size_type to)
    {
        std::unique_ptr<T> moving = std::move(m_items[from]);
        m_items.erase(m_items.begin() + std::ptrdiff_t(from));
        m_items.insert(m_items.begin() + std::ptrdiff_t(to), std::move(moving));
    }
    /// Reorders by a permutation: element i of the result is the old element order[i].
    void permute(const std::vector<int>& order)
    {
        Pointers sorted;
        sorted.reserve(m_items.size());
        for (int from : order)
            sorted.push_back(std::move(m_items[std::size_t(from)]));
        m_items = std::move(sorted);
    }

private:
    Pointers m_items;
};

} // namespace orvo
