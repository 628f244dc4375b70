#pragma once
// A partial calibration ("aspect"): so far the record of one object entry, which its reader and
// writer share.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_string.h"
#include "orvo/orvocom_var.h"

namespace orvocom {

class CalibrationAspect
{
public:
    /// One object of an aspect: its name and attributes, and the values of its value text with
    /// the literal texts they were read from.
    struct Item
    {
        orvo::String name;
        std::map<orvo::String, orvo::String> attributes;
        std::vector<Var> values;
        std::vector<std::string> texts;
    };

    /// A new empty item, its counts in the same allocation.
    static std::shared_ptr<Item> createItem();
};

} // namespace orvocom
