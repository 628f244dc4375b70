#include "orvo/platform/registry.h"

#include "orvo/platform/folders.h"
#include "orvo/platform/winerror.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvo::platform::registry {

namespace {

struct Value
{
    std::string name;
    std::uint32_t type = REG_NONE;
    std::vector<std::uint8_t> data;
};

struct Node
{
    std::string name;
    std::vector<Node> keys; // kept in name order
    std::vector<Value> values;
};

bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x < 128 && y < 128 ? std::tolower(x) != std::tolower(y) : x != y)
            return false;
    }
    return true;
}

bool nameLess(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        unsigned char ux = static_cast<unsigned char>(x), uy = static_cast<unsigned char>(y);
        return (ux < 128 ? std::tolower(ux) : ux) < (uy < 128 ? std::tolower(uy) : uy);
    });
}

std::uint32_t utf16Length(const std::string& utf8)
{
    std::uint32_t n = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80)
            n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

// ---- the file format -------------------------------------------------------------------------

void appendEscaped(std::string& out, const std::string& text)
{
    for (unsigned char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "&#%u;", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

void writeNode(std::string& out, const Node& node, int depth)
{
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    static const char hex[] = "0123456789abcdef";
    for (const Value& v : node.values) {
        out += indent + "<value name=\"";
        appendEscaped(out, v.name);
        out += "\" type=\"" + std::to_string(v.type) + "\" data=\"";
        for (std::uint8_t b : v.data) {
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        out += "\"/>\n";
    }
    for (const Node& k : node.keys) {
        out += indent + "<key name=\"";
        appendEscaped(out, k.name);
        if (k.keys.empty() && k.values.empty()) {
            out += "\"/>\n";
            continue;
        }
        out += "\">\n";
        writeNode(out, k, depth + 1);
        out += indent + "</key>\n";
    }
}

std::string serialize(const Node& root, const char* hiveName)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<registry hive=\"";
    out += hiveName;
    out += "\">\n";
    writeNode(out, root, 1);
    out += "</registry>\n";
    return out;
}

// Reads exactly what serialize writes (any attribute order, any white space between tags).
class Reader
{
public:
    explicit Reader(const std::string& text) : m_s(text) {}

    bool read(Node& root)
    {
        skipSpace();
        if (m_s.compare(m_p, 5, "<?xml") == 0) {
            std::size_t end = m_s.find("?>", m_p);
            if (end == std::string::npos)
                return false;
            m_p = end + 2;
        }
        std::string tag;
        std::map<std::string, std::string> attrs;
        bool empty = false;
        if (!openTag(tag, attrs, empty) || tag != "registry")
            return false;
        if (!empty && !children(root, "registry", 0))
            return false;
        skipSpace();
        return m_p == m_s.size();
    }

private:
    void skipSpace()
    {
        while (m_p < m_s.size() && std::strchr(" \t\r\n", m_s[m_p]) && m_s[m_p] != 0)
            ++m_p;
    }

    bool openTag(std::string& tag, std::map<std::string, std::string>& attrs, bool& empty)
    {
        skipSpace();
        if (m_p >= m_s.size() || m_s[m_p] != '<' || m_s.compare(m_p, 2, "</") == 0)
            return false;
        ++m_p;
        tag = name();
        if (tag.empty())
            return false;
        for (;;) {
            skipSpace();
            if (m_p >= m_s.size())
                return false;
            if (m_s[m_p] == '>') {
                ++m_p;
                empty = false;
                return true;
            }
            if (m_s.compare(m_p, 2, "/>") == 0) {
                m_p += 2;
                empty = true;
                return true;
            }
            std::string key = name();
            skipSpace();
            if (key.empty() || m_p >= m_s.size() || m_s[m_p] != '=')
                return false;
            ++m_p;
            skipSpace();
            std::string value;
            if (!quoted(value) || !attrs.emplace(key, value).second)
                return false;
        }
    }

    std::string name()
    {
        std::size_t start = m_p;
        while (m_p < m_s.size() && (std::isalnum(static_cast<unsigned char>(m_s[m_p])) || m_s[m_p] == '_'))
            ++m_p;
        return m_s.substr(start, m_p - start);
    }

    bool quoted(std::string& out)
    {
        if (m_p >= m_s.size() || m_s[m_p] != '"')
            return false;
        ++m_p;
        for (;;) {
            if (m_p >= m_s.size() || m_s[m_p] == '<')
                return false;
            char c = m_s[m_p++];
            if (c == '"')
                return true;
            if (c != '&') {
                out += c;
                continue;
            }
            std::size_t semi = m_s.find(';', m_p);
            if (semi == std::string::npos || semi - m_p > 8)
                return false;
            std::string ent = m_s.substr(m_p, semi - m_p);
            m_p = semi + 1;
            if (ent == "amp") out += '&';
            else if (ent == "lt") out += '<';
            else if (ent == "gt") out += '>';
            else if (ent == "quot") out += '"';
            else if (ent == "apos") out += '\'';
            else if (ent.size() > 1 && ent[0] == '#' && ent.find_first_not_of("0123456789", 1) == std::string::npos) {
                unsigned long code = std::strtoul(ent.c_str() + 1, nullptr, 10);
                if (code == 0 || code > 127)
                    return false;
                out += static_cast<char>(code);
            } else
                return false;
        }
    }

    bool closeTag(const char* tag)
    {
        skipSpace();
        std::string expected = std::string("</") + tag + ">";
        if (m_s.compare(m_p, expected.size(), expected) != 0)
            return false;
        m_p += expected.size();
        return true;
    }

    static bool hexData(const std::string& text, std::vector<std::uint8_t>& out)
    {
        if (text.size() % 2)
            return false;
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        for (std::size_t i = 0; i < text.size(); i += 2) {
            int hi = nibble(text[i]), lo = nibble(text[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
        return true;
    }

    bool children(Node& node, const char* ownTag, int depth)
    {
        if (depth > 512)
            return false;
        for (;;) {
            skipSpace();
            if (m_s.compare(m_p, 2, "</") == 0)
                return closeTag(ownTag);
            std::string tag;
            std::map<std::string, std::string> attrs;
            bool empty = false;
            if (!openTag(tag, attrs, empty))
                return false;
            auto nameIt = attrs.find("name");
            if (nameIt == attrs.end())
                return false;
            if (tag == "key" && attrs.size() == 1) {
                if (nameIt->second.empty() || nameIt->second.find('\\') != std::string::npos)
                    return false;
                for (const Node& k : node.keys)
                    if (sameName(k.name, nameIt->second))
                        return false;
                Node child;
                child.name = nameIt->second;
                if (!empty && !children(child, "key", depth + 1))
                    return false;
                node.keys.push_back(std::move(child));
            } else if (tag == "value" && empty && attrs.size() == 3) {
                Value v;
                v.name = nameIt->second;
                auto type = attrs.find("type"), data = attrs.find("data");
                if (type == attrs.end() || data == attrs.end() || type->second.empty() || type->second.size() > 10 ||
                    type->second.find_first_not_of("0123456789") != std::string::npos)
                    return false;
                unsigned long long t = std::strtoull(type->second.c_str(), nullptr, 10);
                if (t > 0xFFFFFFFFull || !hexData(data->second, v.data))
                    return false;
                v.type = static_cast<std::uint32_t>(t);
                for (const Value& other : node.values)
                    if (sameName(other.name, v.name))
                        return false;
                node.values.push_back(std::move(v));
            } else {
                return false;
            }
        }
    }

    const std::string& m_s;
    std::size_t m_p = 0;
};

// ---- hives -----------------------------------------------------------------------------------

const char* hiveName(int hive)
{
    static const char* names[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
    return names[hive];
}

struct Hive
{
    Node root;
    bool loaded = false;
    bool corrupt = false;
    std::string path; // the file the cache was read from
    struct stat stamp {};
};

struct OpenKey
{
    int hive;
    std::vector<std::string> path;
    std::uint32_t access;
};

std::mutex g_mutex;
Hive g_hives[3];
std::map<Handle, OpenKey> g_handles;
Handle g_nextHandle = 0x1000;

bool sameStamp(const struct stat& a, const struct stat& b)
{
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::string hivePath(int hive)
{
    return storeFolder() + "/" + hiveName(hive) + ".xml";
}

// Brings the cache up to date with the file; answers ERROR_BADDB for a damaged file.
std::uint32_t refresh(int hive)
{
    Hive& h = g_hives[hive];
    const std::string path = hivePath(hive);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return ERROR_CANTREAD;
        h = Hive{};
        h.loaded = true;
        h.path = path;
        return ERROR_SUCCESS;
    }
    if (h.loaded && h.path == path && sameStamp(st, h.stamp))
        return h.corrupt ? ERROR_BADDB : ERROR_SUCCESS;
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return ERROR_CANTREAD;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    const bool readError = std::ferror(f);
    std::fclose(f);
    if (readError)
        return ERROR_CANTREAD;
    Node root;
    const bool ok = Reader(text).read(root);
    h = Hive{};
    h.loaded = true;
    h.path = path;
    h.stamp = st;
    h.corrupt = !ok;
    if (ok)
        h.root = std::move(root);
    return ok ? ERROR_SUCCESS : ERROR_BADDB;
}

bool makeFolders(const std::string& folder)
{
    std::string partial;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = folder.find('/', pos + 1);
        partial = folder.substr(0, pos);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool writeAll(int fd, const std::string& text)
{
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Holds the store's cross-process lock while a change is read, made and written.
class StoreLock
{
public:
    StoreLock()
    {
        const std::string folder = storeFolder();
        if (!makeFolders(folder))
            return;
        m_fd = ::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~StoreLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool held() const
    {
        return m_fd >= 0;
    }

private:
    int m_fd = -1;
};

// Temp file in the same folder, flushed, then renamed over the hive file.
std::uint32_t save(int hive)
{
    Hive& h = g_hives[hive];
    const std::string path = hivePath(hive);
    const std::string folder = storeFolder();
    std::string temp = path + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return winErrorFromErrno(errno);
    const std::string text = serialize(h.root, hiveName(hive));
    if (!writeAll(fd, text) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return err ? winErrorFromErrno(err) : ERROR_CANTWRITE;
    }
    ::close(fd);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return winErrorFromErrno(err);
    }
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        h.stamp = st;
    h.path = path;
    return ERROR_SUCCESS;
}

std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

Node* findKey(Node& root, const std::vector<std::string>& path)
{
    Node* node = &root;
    for (const std::string& part : path) {
        auto it = std::find_if(node->keys.begin(), node->keys.end(), [&](const Node& k) { return sameName(k.name, part); });
        if (it == node->keys.end())
            return nullptr;
        node = &*it;
    }
    return node;
}

// Resolves a handle to its hive and key path; predefined roots are always open.
bool lookup(Handle key, OpenKey& out)
{
    if (key == classesRoot || key == currentUser || key == localMachine) {
        out = OpenKey{static_cast<int>(key - classesRoot), {}, KEY_ALL_ACCESS};
        return true;
    }
    auto it = g_handles.find(key);
    if (it == g_handles.end())
        return false;
    out = it->second;
    return true;
}

Handle addHandle(int hive, std::vector<std::string> path, std::uint32_t access)
{
    Handle h = g_nextHandle++;
    g_handles.emplace(h, OpenKey{hive, std::move(path), access});
    return h;
}

// The node of an open key in the freshly read hive; ERROR_BADKEY once the key was deleted.
std::uint32_t keyNode(const OpenKey& base, Node*& node)
{
    if (std::uint32_t rc = refresh(base.hive))
        return rc;
    node = findKey(g_hives[base.hive].root, base.path);
    return node ? ERROR_SUCCESS : ERROR_BADKEY;
}

std::uint32_t result(std::uint32_t code)
{
    setLastError(code);
    return code;
}

} // namespace

std::string storeFolder()
{
    return configHome() + "/Orvo/registry";
}

std::uint32_t connectRegistry(const std::string& machine, Handle root, Handle& out)
{
    out = 0;
    if (root != classesRoot && root != currentUser && root != localMachine)
        return result(ERROR_INVALID_HANDLE);
    if (!machine.empty())
        return result(ERROR_BAD_NETPATH);
    out = root;
    return result(ERROR_SUCCESS);
}

std::uint32_t openKey(Handle key, const std::string& subKey, std::uint32_t access, Handle& out)
{
    std::lock_guard lock(g_mutex);
    OpenKey base;
    if (!lookup(key, base))
        return result(ERROR_INVALID_HANDLE);
    if (std::uint32_t rc = refresh(base.hive))
        return result(rc);
    std::vector<std::string> path = base.path;
    for (std::string& part : splitPath(subKey))
        path.push_back(std::move(part));
    Node* node = findKey(g_hives[base.hive].root, path);
    if (!node)
        return result(ERROR_FILE_NOT_FOUND);
    // Store the names as the keys spell them.
    Node* walk = &g_hives[base.hive].root;
    for (std::string& part : path) {
        walk = findKey(*walk, {part});
        part = walk->name;
    }
    out = addHandle(base.hive, std::move(path), access);
    return result(ERROR_SUCCESS);
}

std::uint32_t createKey(Handle key, const std::string& subKey, std::uint32_t access, Handle& out)
{
    std::lock_guard lock(g_mutex);
    OpenKey base;
    if (!lookup(key, base))
        return result(ERROR_INVALID_HANDLE);
    std::vector<std::string> parts = splitPath(subKey);
    StoreLock storeLock;
    if (!storeLock.held())
        return result(ERROR_ACCESS_DENIED);
    Node* node = nullptr;
    if (std::uint32_t rc = keyNode(base, node))
        return result(rc);
    std::vector<std::string> path = base.path;
    bool changed = false;
    for (const std::string& part : parts) {
        auto it = std::find_if(node->keys.begin(), node->keys.end(), [&](const Node& k) { return sameName(k.name, part); });
        if (it == node->keys.end()) {
            if (!(base.access & KEY_CREATE_SUB_KEY))
                return result(ERROR_ACCESS_DENIED);
            Node child;
            child.name = part;
            it = node->keys.insert(std::upper_bound(node->keys.begin(), node->keys.end(), child,
                                                    [](const Node& a, const Node& b) { return nameLess(a.name, b.name); }),
                                   std::move(child));
            changed = true;
        }
        path.push_back(it->name);
        node = &*it;
    }
    if (changed) {
        if (std::uint32_t rc = save(base.hive)) {
            g_hives[base.hive].loaded = false; // the cache holds a change the file does not
            return result(rc);
        }
    }
    out = addHandle(base.hive, std::move(path), access);
    return result(ERROR_SUCCESS);
}

std::uint32_t queryValue(Handle key, const std::string* name, std::uint32_t* type, std::uint8_t* data,
                         std::uint32_t* size)
{
    std::lock_guard lock(g_mutex);
    OpenKey base;
    if (!lookup(key, base))
        return result(ERROR_INVALID_HANDLE);
    if (!(base.access & KEY_QUERY_VALUE))
        return result(ERROR_ACCESS_DENIED);
    if (data && !size)
        return result(ERROR_INVALID_PARAMETER);
    Node* node = nullptr;
    if (std::uint32_t rc = keyNode(base, node))
        return result(rc);
    const std::string wanted = name ? *name : std::string();
    auto it = std::find_if(node->values.begin(), node->values.end(), [&](const Value& v) { return sameName(v.name, wanted); });
    if (it == node->values.end())
        return result(ERROR_FILE_NOT_FOUND);
    if (type)
        *type = it->type;
    const auto needed = static_cast<std::uint32_t>(it->data.size());
    if (data) {
        if (*size < needed) {
            *size = needed;
            return result(ERROR_MORE_DATA);
        }
        std::copy(it->data.begin(), it->data.end(), data);
    }
    if (size)
        *size = needed;
    return result(ERROR_SUCCESS);
}

std::uint32_t setValue(Handle key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                       std::uint32_t size)
{
    std::lock_guard lock(g_mutex);
    OpenKey base;
    if (!lookup(key, base))
        return result(ERROR_INVALID_HANDLE);
    if (!(base.access & KEY_SET_VALUE))
        return result(ERROR_ACCESS_DENIED);
    if (!data && size)
        return result(ERROR_INVALID_PARAMETER);
    StoreLock storeLock;
    if (!storeLock.held())
        return result(ERROR_ACCESS_DENIED);
    Node* node = nullptr;
    if (std::uint32_t rc = keyNode(base, node))
        return result(rc);
    auto it = std::find_if(node->values.begin(), node->values.end(), [&](const Value& v) { return sameName(v.name, name); });
    if (it == node->values.end()) {
        node->values.push_back(Value{name, type, {}});
        it = std::prev(node->values.end());
    }
    it->type = type;
    it->data.assign(data, data + size);
    if (std::uint32_t rc = save(base.hive)) {
        g_hives[base.hive].loaded = false;
        return result(rc);
    }
    return result(ERROR_SUCCESS);
}

std::uint32_t queryInfoKey(Handle key, std::uint32_t* subKeys, std::uint32_t* maxSubKeyLength)
{
    std::lock_guard lock(g_mutex);
    OpenKey base;
    if (!lookup(key, base))
        return result(ERROR_INVALID_HANDLE);
    if (!(base.access & KEY_QUERY_VALUE))
        return result(ERROR_ACCESS_DENIED);
    Node* node = nullptr;
    if (std::uint32_t rc = keyNode(base, node))
        return result(rc);
    std::uint32_t longest = 0;
    for (const Node& k : node->keys)
        longest = std::max(longest, utf16Length(k.name));
    if (subKeys)
        *subKeys = static_cast<std::uint32_t>(node->keys.size());
    if (maxSubKeyLength)
        *maxSubKeyLength = longest;
    return result(ERROR_SUCCESS);
}

std::uint32_t enumKey(Handle key, std::uint32_t index, std::string& name)
{
    std::lock_guard lock(g_mutex);
    OpenKey base;
    if (!lookup(key, base))
        return result(ERROR_INVALID_HANDLE);
    if (!(base.access & KEY_ENUMERATE_SUB_KEYS))
        return result(ERROR_ACCESS_DENIED);
    Node* node = nullptr;
    if (std::uint32_t rc = keyNode(base, node))
        return result(rc);
    if (index >= node->keys.size())
        return result(ERROR_NO_MORE_ITEMS);
    name = node->keys[index].name;
    return result(ERROR_SUCCESS);
}

std::uint32_t closeKey(Handle key)
{
    std::lock_guard lock(g_mutex);
    if (key == classesRoot || key == currentUser || key == localMachine)
        return result(ERROR_SUCCESS);
    return result(g_handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
}

} // namespace orvo::platform::registry
