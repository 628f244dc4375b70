// Opening and saving sessions. A file of the current format is checked and its structure read before
// the session changes, while its large values stay in the file, read through a mapping when asked
// for; files of the first format are read whole. Saving writes a temporary file in the target's folder
// that replaces the target only once complete, by a rename, so a reader that has the old file open
// keeps reading the old, whole file.

#include "cv5_internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex gTempDirMutex;
std::u16string gTempDir;

constexpr std::uint16_t kCurrentMajor = 2;

// The major version an image's header names, 0 when it is too short or not a data file.
std::uint16_t majorVersion(const std::uint8_t* head, std::uint64_t size)
{
    static constexpr char kMagic[9] = {'C', 'O', 'R', 'V', 'A', 'N', 'E', ' ', 'v'};
    if (!head || size < 18 || std::memcmp(head, kMagic, sizeof kMagic) != 0)
        return 0;
    std::uint16_t major = 0;
    std::memcpy(&major, head + 16, 2);
    return major;
}

std::string systemError(const std::string& what, const std::string& path, int error)
{
    return what + " \"" + path + "\": " + std::strerror(error);
}

std::string pathOf(const CV5_Options& options)
{
    const auto* path = static_cast<const char16_t*>(options.source);
    return cv5::utf16ToUtf8(path, std::char_traits<char16_t>::length(path));
}

bool pwriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        ssize_t done = ::pwrite(fd, data, size, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = ENOSPC;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
        offset += done;
    }
    return true;
}

class FileSink : public cv5::ImageSink
{
public:
    explicit FileSink(int fd) : fd_(fd) {}

    bool writeAt(std::uint64_t offset, const void* data, std::size_t size) override
    {
        if (pwriteAll(fd_, static_cast<const std::uint8_t*>(data), size, static_cast<off_t>(offset)))
            return true;
        failed = true;
        error = errno ? errno : EIO;
        return false;
    }

    bool failed = false;
    int error = 0;

private:
    int fd_;
};

class MemorySink : public cv5::ImageSink
{
public:
    MemorySink(std::uint8_t* data, std::size_t capacity) : data_(data), capacity_(capacity) {}

    bool writeAt(std::uint64_t offset, const void* data, std::size_t size) override
    {
        if (offset > capacity_ || size > capacity_ - offset)
            return overflowed = true, false;
        if (size)
            std::memcpy(data_ + offset, data, size);
        return true;
    }

    bool overflowed = false;

private:
    std::uint8_t* data_;
    std::size_t capacity_;
};

class MemorySource : public cv5::ByteSource
{
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), left_(size) {}

    bool read(std::uint8_t* destination, std::size_t size) override
    {
        if (size > left_)
            return false;
        if (size)
            std::memcpy(destination, data_, size);
        data_ += size;
        left_ -= size;
        return true;
    }
    std::string failure() const override { return "The data file is truncated"; }

private:
    const std::uint8_t* data_;
    std::size_t left_;
};

class FileSource : public cv5::ByteSource
{
public:
    FileSource(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~FileSource() override { ::close(fd_); }

    bool read(std::uint8_t* destination, std::size_t size) override
    {
        while (size > 0) {
            ssize_t got = ::read(fd_, destination, size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                error_ = got < 0 ? errno : 0;
                return false;
            }
            destination += got;
            size -= static_cast<std::size_t>(got);
        }
        return true;
    }
    std::string failure() const override
    {
        if (error_ == 0)
            return "The data file \"" + path_ + "\" became shorter while it was read";
        return systemError("Cannot read", path_, error_);
    }

private:
    int fd_;
    std::string path_;
    int error_ = 0;
};

// Moves the parsed tree into the session; the old items stay allocated but detached, without values,
// and the old images go unless values copied into other sessions still hold them.
void replaceContents(CV5_Session& session, CV5_Session& parsed)
{
    session.items.forEach([](CV5_Item& item) {
        item.detached = true;
        item.storedImage = nullptr;
        item.storedRecords = nullptr;
        item.storedCount = 0;
    });
    parsed.items.forEach([&](CV5_Item& item) { item.session = &session; });
    session.items.absorb(parsed.items);
    session.values.forEach([](CV5_Value& value) {
        value.deleted = true;
        value.unstore();
    });
    session.values.absorb(parsed.values);
    session.images = std::move(parsed.images);
    session.root = parsed.root;
    session.fileType = parsed.fileType;
    session.bookmarks.clear();
}

std::string temporaryName(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(random()));
    return folder + "." + name + suffix + ".tmp";
}

void syncFolder(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::int32_t saveToFile(CV5_Session& session, const std::string& path)
{
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporaryName(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return session.fail(CV5_E_IO, systemError("Cannot create a temporary file for", path, errno));
    }
    if (fd < 0)
        return session.fail(CV5_E_IO, systemError("Cannot create a temporary file for", path, EEXIST));
    struct stat existing{};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);

    auto abandon = [&](int error, const char* what) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return session.fail(CV5_E_IO, systemError(what, path, error));
    };
    FileSink sink(fd);
    std::uint64_t written = 0;
    try {
        written = cv5::writeImage(session, &sink);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return session.fail(CV5_E_TOO_LARGE, "Not enough memory to save \"" + path + "\"");
    }
    if (written == 0) {
        if (sink.failed)
            return abandon(sink.error ? sink.error : EIO, "Cannot write");
        ::close(fd);
        ::unlink(temporary.c_str());
        return session.lastError; // a stored value could not be read; its error says which
    }
    if (::fsync(fd) != 0)
        return abandon(errno, "Cannot write");
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return session.fail(CV5_E_IO, systemError("Cannot write", path, error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return session.fail(CV5_E_IO, systemError("Cannot replace", path, error));
    }
    syncFolder(path);
    return CV5_OK;
}

} // namespace

std::int32_t CV5_open(CV5_Session* session, const CV5_Options* options)
{
    if (!session)
        return CV5_E_ARGUMENT;
    session->succeed();
    if (!options || (!options->source && !((options->flags & CV5_FLAG_MEMORY) && options->size == 0)))
        return session->fail(CV5_E_ARGUMENT, "No file or buffer to open");
    if (options->handler)
        return session->fail(CV5_E_UNSUPPORTED, "Protected data files are not supported");
    std::unique_ptr<CV5_Session> parsed(CV5_newSession());
    if (!parsed)
        return session->fail(CV5_E_TOO_LARGE, "Not enough memory to open a data file");
    std::int32_t code = CV5_OK;
    std::string error;
    if (options->flags & CV5_FLAG_MEMORY) {
        const auto* bytes = static_cast<const std::uint8_t*>(options->source);
        if (majorVersion(bytes, options->size) == kCurrentMajor) {
            if (!cv5::openImage(-1, std::string(), bytes, options->size, *parsed, code, error))
                return session->fail(code, error);
        } else {
            MemorySource source(bytes, static_cast<std::size_t>(options->size));
            if (!cv5::readImage(source, options->size, *parsed, code, error))
                return session->fail(code, error);
        }
    } else {
        std::string path = pathOf(*options);
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return session->fail(CV5_E_IO, systemError("Cannot open", path, errno));
        struct stat info{};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            int failure = errno ? errno : EISDIR;
            ::close(fd);
            return session->fail(CV5_E_IO, systemError("Cannot read", path, failure));
        }
        auto size = static_cast<std::uint64_t>(info.st_size);
        std::uint8_t head[18] = {};
        ssize_t got = ::pread(fd, head, sizeof head, 0);
        bool opened = false;
        if (got > 0 && majorVersion(head, static_cast<std::uint64_t>(got)) == kCurrentMajor) {
            opened = cv5::openImage(fd, path, nullptr, size, *parsed, code, error); // takes the descriptor
        } else {
            FileSource source(fd, path);
            opened = cv5::readImage(source, size, *parsed, code, error);
        }
        if (!opened)
            return session->fail(code, code == CV5_E_IO ? error : error + " (\"" + path + "\")");
    }
    replaceContents(*session, *parsed);
    return CV5_OK;
}

std::int32_t CV5_save(CV5_Session* session, const CV5_Options* options)
{
    if (!session)
        return CV5_E_ARGUMENT;
    session->succeed();
    if (!options || !options->source)
        return session->fail(CV5_E_ARGUMENT, "No file or buffer to save to");
    if (options->handler)
        return session->fail(CV5_E_UNSUPPORTED, "Protected data files are not supported");
    if (!(options->flags & CV5_FLAG_MEMORY))
        return saveToFile(*session, pathOf(*options));

    // Into a caller's buffer: measure first, so that a short buffer is refused untouched.
    try {
        std::uint64_t size = cv5::writeImage(*session, nullptr);
        if (size == 0)
            return session->lastError;
        if (options->size < size)
            return session->fail(CV5_E_BUFFER, "The buffer is smaller than the data file image");
        auto* out = static_cast<std::uint8_t*>(const_cast<void*>(options->source));
        MemorySink sink(out, static_cast<std::size_t>(size));
        if (cv5::writeImage(*session, &sink) == 0)
            return sink.overflowed ? session->fail(CV5_E_BUFFER, "The buffer is smaller than the data file image")
                                   : session->lastError.load();
    } catch (const std::bad_alloc&) {
        return session->fail(CV5_E_TOO_LARGE, "Not enough memory to save the data file");
    }
    return CV5_OK;
}

std::uint64_t CV5_saveSize(CV5_Session* session, const CV5_Options*)
{
    if (!session)
        return 0;
    session->succeed();
    try {
        return cv5::writeImage(*session, nullptr);
    } catch (const std::bad_alloc&) {
        session->fail(CV5_E_TOO_LARGE, "Not enough memory to measure the data file");
        return 0;
    }
}

void CV5_setGlobalTempDir(const char16_t* folder)
{
    std::lock_guard lock(gTempDirMutex);
    gTempDir = folder ? folder : u"";
}
