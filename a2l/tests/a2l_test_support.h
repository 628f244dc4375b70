#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "a2l/a2l_errors.h"
#include "a2l/a2l_file.h"

namespace a2ltest {

/// Keeps every message and lets the parse go on.
class CollectingReporter final : public A2L::Reporter {
public:
    void report(const A2L::Message& message) override { messages.push_back(message); }
    bool has(int code) const
    {
        for (const auto& m : messages)
            if (m.code == code)
                return true;
        return false;
    }
    std::vector<A2L::Message> messages;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string dataFile(const std::string& name) { return std::string(A2L_TEST_DATA) + "/" + name; }

/// A description with one MODULE around the given body.
inline std::string inModule(const std::string& body)
{
    return "ASAP2_VERSION 1 71\n/begin PROJECT P \"p\"\n  /begin MODULE M \"m\"\n" + body +
           "\n  /end MODULE\n/end PROJECT\n";
}

inline int parse(A2L::File& file, const std::string& text, A2L::Reporter* reporter = nullptr)
{
    if (reporter)
        file.setReporter(reporter);
    return file.parseBuffer("test.a2l", text.data(), text.size());
}

inline A2L::MODULE& module(A2L::File& file) { return file.PROJECT->MODULE[0]; }

} // namespace a2ltest
