#pragma once
// Shared by the proxy tests: every signal a model emits, in order, as a short text.

#include <string>
#include <utility>
#include <vector>

#include "orvo/orvo_model.h"

namespace orvo::test {

class ModelSignalRecorder
{
public:
    explicit ModelSignalRecorder(orvo::Model& model)
    {
        model.changed.connect([this](const orvo::ModelSelection& s, const orvo::Model*) {
            std::string e = "changed";
            for (const auto& i : s)
                e += " " + cell(i);
            events.push_back(e);
        });
        model.rowsInserted.connect([this](const orvo::ModelIndex& p, int a, int b) { range("rowsInserted", p, a, b); });
        model.rowsRemoved.connect([this](const orvo::ModelIndex& p, int a, int b) { range("rowsRemoved", p, a, b); });
        model.columnsInserted.connect(
            [this](const orvo::ModelIndex& p, int a, int b) { range("columnsInserted", p, a, b); });
        model.columnsRemoved.connect(
            [this](const orvo::ModelIndex& p, int a, int b) { range("columnsRemoved", p, a, b); });
        model.aboutToReset.connect([this] { events.push_back("aboutToReset"); });
        model.reset.connect([this] { events.push_back("reset"); });
        model.sourceChanged.connect([this](orvo::Model*, orvo::Model*) { events.push_back("sourceChanged"); });
    }
    std::vector<std::string> take()
    {
        return std::exchange(events, {});
    }
    /// "r,c" with -1 for a whole row or column.
    static std::string cell(const orvo::ModelIndex& i)
    {
        return std::to_string(i.row()) + "," + std::to_string(i.column());
    }

    std::vector<std::string> events;

private:
    void range(const char* what, const orvo::ModelIndex& p, int a, int b)
    {
        events.push_back(std::string(what) + " " + std::to_string(p.row()) + ":" + std::to_string(a) + "-" +
                         std::to_string(b));
    }
};

} // namespace orvo::test
