#pragma once
// How a shell menu's Rename reaches a view: the view edits the row's name in place.

namespace orvo {

class IRename
{
public:
    virtual ~IRename();
    virtual void rename(int row) = 0;
};

} // namespace orvo
