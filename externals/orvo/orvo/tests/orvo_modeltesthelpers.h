#pragma once
// Shared by the model tests: records what a model emits, in order, as short texts.

#include <string>
#include <vector>

#include "orvo/orvo_model.h"

namespace orvo::test {

class ModelEventLog
{
public:
    explicit ModelEventLog(orvo::Model& model)
    {
        model.rowsInserted.connect([this](const orvo::ModelIndex& p, int a, int b) { add("ins", p, a, b); });
        model.rowsRemoved.connect([this](const orvo::ModelIndex& p, int a, int b) { add("rem", p, a, b); });
        model.reset.connect([this] { events.push_back("reset"); });
        model.changed.connect([this](const orvo::ModelSelection& s) {
            std::string e = "chg";
            for (const auto& i : s)
                e += " " + std::to_string(i.row());
            events.push_back(e);
        });
    }
    std::vector<std::string> take()
    {
        return std::exchange(events, {});
    }

    std::vector<std::string> events;

private:
    void add(const char* what, const orvo::ModelIndex& p, int a, int b)
    {
        events.push_back(std::string(what) + " " + std::to_string(p.row()) + ":" + std::to_string(a) + "-" +
                         std::to_string(b));
    }
};

} // namespace orvo::test
