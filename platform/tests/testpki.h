#pragma once
// Test certificates made at run time with the openssl command: a CA with a TLS server
// certificate for 127.0.0.1 and a code-signing certificate, and a second CA that nobody trusts
// with its own signer. signFile appends the installer signature block that the trust check
// reads, with the signature made by openssl cms.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace orvo::test {

class TestPki
{
public:
    /// Made once per test program.
    static const TestPki& instance()
    {
        static const TestPki pki;
        return pki;
    }

    TestPki()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvo-pki-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_dir = pattern;
        makeCa("ca", "Orvo Test CA");
        makeCa("rogue", "Untrusted Test CA");
        makeLeaf("server", "ca", "127.0.0.1", "subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n");
        makeLeaf("signer", "ca", "Orvo Test Signer", "keyUsage=digitalSignature\nextendedKeyUsage=codeSigning\n");
        makeLeaf("roguesigner", "rogue", "Rogue Signer", "keyUsage=digitalSignature\nextendedKeyUsage=codeSigning\n");
    }
    ~TestPki()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TestPki(const TestPki&) = delete;
    TestPki& operator=(const TestPki&) = delete;

    std::string file(const std::string& name) const
    {
        return (m_dir / name).string();
    }
    std::string pem(const std::string& name) const
    {
        return read(file(name + ".pem"));
    }
    /// The trusted CA's certificate as PEM.
    std::string caPem() const
    {
        return pem("ca");
    }

    /// Writes out = in + the signature block made with the named signer ("signer" or "roguesigner").
    void signFile(const std::string& in, const std::string& out, const std::string& signer = "signer") const
    {
        const std::string der = file("sig-" + std::to_string(::getpid()) + "-" + std::to_string(m_serial++) + ".der");
        run("openssl cms -sign -binary -in '" + in + "' -signer '" + file(signer + ".pem") + "' -inkey '" +
            file(signer + ".key") + "' -outform DER -out '" + der + "'");
        const std::string content = read(in);
        const std::string signature = read(der);
        std::filesystem::remove(der);
        std::string block = signature;
        const auto n = static_cast<std::uint32_t>(signature.size());
        for (int i = 0; i < 4; ++i)
            block.push_back(char((n >> (8 * i)) & 0xFF));
        block += "ORVOSIG1";
        write(out, content + block);
    }

    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

private:
    static void run(const std::string& command)
    {
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
            throw std::runtime_error("failed: " + command);
    }
    void makeCa(const std::string& name, const std::string& subject) const
    {
        run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" + file(name + ".key") +
            "' -out '" + file(name + ".pem") + "' -days 3 -subj '/CN=" + subject +
            "' -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign");
    }
    void makeLeaf(const std::string& name, const std::string& ca, const std::string& subject,
                  const std::string& extensions) const
    {
        write(file(name + ".ext"), extensions);
        run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" + file(name + ".key") +
            "' -out '" + file(name + ".csr") + "' -subj '/CN=" + subject + "'");
        run("openssl x509 -req -in '" + file(name + ".csr") + "' -CA '" + file(ca + ".pem") + "' -CAkey '" +
            file(ca + ".key") + "' -set_serial " + std::to_string(++m_serial) + " -days 3 -extfile '" +
            file(name + ".ext") + "' -out '" + file(name + ".pem") + "'");
    }

    std::filesystem::path m_dir;
    mutable int m_serial = 1;
};

} // namespace orvo::test
