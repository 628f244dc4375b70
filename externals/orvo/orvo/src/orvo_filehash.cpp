#include "orvo/orvo_filehash.h"

#include <algorithm>

#include "orvo/orvo_digest.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_tfilestream.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo/platform/file.h"

namespace orvo {

namespace {

constexpr std::uint64_t kViewSize = 67108864;

template <class Ctx, class Init, class Update, class Final>
void hashFile(const String& path, std::uint8_t* out, Init init, Update update, Final final)
{
    TFileStream file(path, TFileStream::ModeReadAlt | TFileStream::ModeShare);
    Ctx ctx;
    init(ctx);
    std::uint64_t remaining = file.size();
    std::uint64_t offset = 0;
    while (remaining) {
        const std::size_t length = std::size_t(std::min(remaining, kViewSize));
        const void* view = platform::mapView(file.handle(), offset, length);
        if (!view)
            throw EReadError(translate(String("FileHash: failed to map memory from file")) + String("\r\n\r\n") +
                             WinApiException::systemText(platform::lastError()));
        struct Feed
        {
            Ctx* ctx;
            Update update;
            const void* view;
            std::size_t length;
        } feed{&ctx, update, view, length};
        const bool readable = platform::runGuardedAgainstBusError(
            view, length,
            [](void* p) {
                auto* f = static_cast<Feed*>(p);
                f->update(*f->ctx, f->view, f->length);
            },
            &feed);
        platform::unmapView(view, length);
        if (!readable)
            throw EReadError(translate(String("Mapped memory access violation.")) + String("\r\n\r\n") +
                             WinApiException::systemText(platform::lastError()));
        offset += length;
        remaining -= length;
    }
    final(ctx, out);
}

} // namespace

void FileHash::sha256(const String& path, std::uint8_t out[32])
{
    hashFile<Sha256Context>(path, out, Sha256Init, Sha256Update, Sha256Final);
}

void FileHash::sha1(const String& path, std::uint8_t out[20])
{
    hashFile<Sha1Context>(path, out, Sha1Init, Sha1Update, Sha1Final);
}

} // namespace orvo
