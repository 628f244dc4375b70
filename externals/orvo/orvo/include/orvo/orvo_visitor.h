#pragma once
// Double dispatch without a central list of classes: a visitor derives from VTarget<T> for each
// class T it handles, and each class's accept looks for its own target before handing on.

namespace orvo {

class Visitor
{
public:
    virtual ~Visitor() = default;
};

template <class T>
class VTarget
{
public:
    virtual ~VTarget() = default;
    virtual int visit(T& object) = 0;
};

} // namespace orvo
