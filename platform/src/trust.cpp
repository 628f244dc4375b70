#include "orvo/platform/trust.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace orvo::platform {

namespace {

constexpr char kMagic[8] = {'O', 'R', 'V', 'O', 'S', 'I', 'G', '1'};
constexpr std::size_t kTrailer = 12;
// A signature block larger than this is not one we made.
constexpr std::uint32_t kMaxSignature = 1u << 20;

template <class T, void (*F)(T*)>
struct Deleter
{
    void operator()(T* p) const
    {
        F(p);
    }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;

void freeCerts(STACK_OF(X509) * certs)
{
    sk_X509_pop_free(certs, X509_free);
}
void freeCertRefs(STACK_OF(X509) * certs)
{
    sk_X509_free(certs);
}
using CertsPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeCerts>>;
using CertRefsPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeCertRefs>>;

// Where the signed bytes come from: a file read with pread, or memory.
class Source
{
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    virtual bool read(std::uint64_t offset, void* buffer, std::size_t length) const = 0;
    /// A BIO that yields the first length bytes.
    virtual BioPtr contentBio(std::uint64_t length) const = 0;
};

class MemorySource : public Source
{
public:
    MemorySource(const void* bytes, std::size_t size) : m_bytes(static_cast<const unsigned char*>(bytes)), m_size(size) {}
    std::uint64_t size() const override
    {
        return m_size;
    }
    bool read(std::uint64_t offset, void* buffer, std::size_t length) const override
    {
        if (offset > m_size || length > m_size - offset)
            return false;
        std::memcpy(buffer, m_bytes + offset, length);
        return true;
    }
    BioPtr contentBio(std::uint64_t length) const override;

private:
    const unsigned char* m_bytes;
    std::size_t m_size;
};

// A read-only BIO over the start of a file (so large installers are never held in memory) or of
// memory. It is not a memory BIO on purpose: CMS_verify copies those into a BIO of its own that
// it leaks when the signature names a digest it cannot set up.
struct FileWindow
{
    int fd;
    const unsigned char* bytes; // instead of the file when set
    std::uint64_t offset;
    std::uint64_t end;
};

int windowRead(BIO* bio, char* buffer, int length)
{
    auto* w = static_cast<FileWindow*>(BIO_get_data(bio));
    if (length <= 0 || w->offset >= w->end)
        return 0;
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t(length), w->end - w->offset));
    if (w->bytes) {
        std::memcpy(buffer, w->bytes + w->offset, want);
        w->offset += want;
        return int(want);
    }
    ssize_t n;
    do {
        n = ::pread(w->fd, buffer, want, off_t(w->offset));
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return -1; // the file shrank or failed: the signature check fails
    w->offset += std::uint64_t(n);
    return int(n);
}

long windowCtrl(BIO* bio, int cmd, long, void*)
{
    auto* w = static_cast<FileWindow*>(BIO_get_data(bio));
    switch (cmd) {
    case BIO_CTRL_EOF: return w->offset >= w->end ? 1 : 0;
    case BIO_CTRL_FLUSH: return 1;
    default: return 0;
    }
}

int windowDestroy(BIO* bio)
{
    delete static_cast<FileWindow*>(BIO_get_data(bio));
    BIO_set_data(bio, nullptr);
    return 1;
}

BIO_METHOD* windowMethod()
{
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "file window");
        BIO_meth_set_read(m, windowRead);
        BIO_meth_set_ctrl(m, windowCtrl);
        BIO_meth_set_destroy(m, windowDestroy);
        return m;
    }();
    return method;
}

class FileSource : public Source
{
public:
    explicit FileSource(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
    std::uint64_t size() const override
    {
        return m_size;
    }
    bool read(std::uint64_t offset, void* buffer, std::size_t length) const override
    {
        auto* p = static_cast<char*>(buffer);
        while (length > 0) {
            const ssize_t n = ::pread(m_fd, p, length, off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            offset += std::uint64_t(n);
            length -= std::size_t(n);
        }
        return true;
    }
    BioPtr contentBio(std::uint64_t length) const override
    {
        BioPtr bio(BIO_new(windowMethod()));
        if (!bio)
            return nullptr;
        BIO_set_data(bio.get(), new FileWindow{m_fd, nullptr, 0, length});
        BIO_set_init(bio.get(), 1);
        return bio;
    }

private:
    int m_fd;
    std::uint64_t m_size;
};

BioPtr MemorySource::contentBio(std::uint64_t length) const
{
    BioPtr bio(BIO_new(windowMethod()));
    if (!bio)
        return nullptr;
    BIO_set_data(bio.get(), new FileWindow{-1, m_bytes, 0, length});
    BIO_set_init(bio.get(), 1);
    return bio;
}

StorePtr trustedStore(const std::string& pem, int& count)
{
    count = 0;
    StorePtr store(X509_STORE_new());
    if (!store || pem.empty())
        return store;
    BioPtr bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(store.get(), cert) == 1)
            ++count;
        X509_free(cert);
    }
    ERR_clear_error();
    return store;
}

std::uint32_t chainError(int error)
{
    switch (error) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID: return trust::CERT_E_EXPIRED;
    case X509_V_ERR_CERT_REVOKED: return trust::CERT_E_REVOKED;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED: return trust::TRUST_E_SUBJECT_NOT_TRUSTED;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE: return trust::CERT_E_CHAINING;
    default: return trust::TRUST_E_FAIL;
    }
}

TrustResult verify(const Source& source, const std::string& trustedPem)
{
    const std::uint64_t size = source.size();
    unsigned char trailer[kTrailer];
    if (size < kTrailer || !source.read(size - kTrailer, trailer, kTrailer) ||
        std::memcmp(trailer + 4, kMagic, sizeof kMagic) != 0)
        return {trust::TRUST_E_NOSIGNATURE, trust::TRUST_E_NOSIGNATURE};
    const std::uint32_t length = std::uint32_t(trailer[0]) | std::uint32_t(trailer[1]) << 8 |
                                 std::uint32_t(trailer[2]) << 16 | std::uint32_t(trailer[3]) << 24;
    if (length == 0 || length > kMaxSignature || length > size - kTrailer)
        return {trust::CRYPT_E_ASN1_BADTAG, 0};
    const std::uint64_t contentLength = size - kTrailer - length;
    std::vector<unsigned char> der(length);
    if (!source.read(contentLength, der.data(), der.size()))
        return {trust::CRYPT_E_FILE_ERROR, 0};

    ERR_clear_error();
    const unsigned char* p = der.data();
    CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, long(der.size())));
    if (!cms || p != der.data() + der.size() || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed ||
        CMS_is_detached(cms.get()) != 1) {
        ERR_clear_error();
        return {trust::CRYPT_E_ASN1_BADTAG, 0};
    }

    BioPtr content = source.contentBio(contentLength);
    if (!content)
        return {trust::CRYPT_E_FILE_ERROR, 0};
    if (CMS_verify(cms.get(), nullptr, nullptr, content.get(), nullptr, CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
        const unsigned long e = ERR_peek_last_error();
        ERR_clear_error();
        if (ERR_GET_LIB(e) == ERR_LIB_CMS && ERR_GET_REASON(e) == CMS_R_SIGNER_CERTIFICATE_NOT_FOUND)
            return {trust::TRUST_E_SUBJECT_NOT_TRUSTED, 0};
        return {trust::TRUST_E_BAD_DIGEST, 0};
    }

    int trustedCount = 0;
    StorePtr store = trustedStore(trustedPem, trustedCount);
    if (!store || trustedCount == 0)
        return {trust::TRUST_E_SUBJECT_NOT_TRUSTED, 0};
    X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);
    CertRefsPtr signers(CMS_get0_signers(cms.get()));
    CertsPtr chain(CMS_get1_certs(cms.get()));
    if (!signers || sk_X509_num(signers.get()) == 0)
        return {trust::TRUST_E_SUBJECT_NOT_TRUSTED, 0};
    for (int i = 0; i < sk_X509_num(signers.get()); ++i) {
        StoreCtxPtr ctx(X509_STORE_CTX_new());
        if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), sk_X509_value(signers.get(), i), chain.get()) != 1)
            return {trust::TRUST_E_FAIL, 0};
        X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_ANY);
        if (X509_verify_cert(ctx.get()) != 1) {
            const int error = X509_STORE_CTX_get_error(ctx.get());
            ERR_clear_error();
            return {chainError(error), 0};
        }
    }
    return {0, 0};
}

} // namespace

TrustResult verifyFileTrust(const std::string& path, const std::string& trustedPem)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {trust::CRYPT_E_FILE_ERROR, 0};
    struct stat st {};
    TrustResult result{trust::CRYPT_E_FILE_ERROR, 0};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        result = verify(FileSource(fd, std::uint64_t(st.st_size)), trustedPem);
    ::close(fd);
    return result;
}

TrustResult verifyBytesTrust(const void* bytes, std::size_t size, const std::string& trustedPem)
{
    return verify(MemorySource(bytes ? bytes : "", bytes ? size : 0), trustedPem);
}

} // namespace orvo::platform
