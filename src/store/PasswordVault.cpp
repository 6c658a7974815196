#include "store/PasswordVault.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Marks the sealed form and its layout. Text without it is taken as a plain password by unprotect.
const QLatin1String kPrefix("vkp1:");
constexpr qsizetype kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr qsizetype kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

bool sodiumReady()
{
    // sodium_init returns 0 the first time, 1 when already done and -1 on failure. The static
    // keeps the first result, so a failure is not tried again while the program runs.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// write may take fewer bytes than asked: if 20 of 32 go out, the next round starts at offset 20
// with 12 left. A call interrupted by a signal is repeated. fsync comes last so that the key is on
// disk before its final name is published.
bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return ::fsync(fd) == 0;
}

} // namespace

PasswordVault::PasswordVault(QString keyFolder)
    : m_keyFolder(std::move(keyFolder))
{
}

QString PasswordVault::defaultKeyFolder()
{
    // This location carries no application name, so the program's own folder is added.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/varnelle-assistant");
}

QString PasswordVault::keyFilePath() const
{
    return m_keyFolder + QStringLiteral("/password.key");
}

// Looks at the prefix only; it does not tell whether the rest can be opened.
bool PasswordVault::isProtected(const QString &stored)
{
    return stored.startsWith(kPrefix);
}

// Opened without blocking and read only when it is a regular file: a pipe, a device or a socket
// put in the key's place would otherwise hold the program until somebody writes to it. Such a
// key is an unreadable one, like a damaged file.
bool PasswordVault::readKey()
{
    const QByteArray path = QFile::encodeName(keyFilePath());
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    QByteArray key(kKeySize + 1, Qt::Uninitialized);
    qsizetype got = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        while (got < key.size()) {
            const ssize_t n = ::read(fd, key.data() + got, static_cast<size_t>(key.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
    }
    ::close(fd);
    if (got != kKeySize) {
        sodium_memzero(key.data(), static_cast<size_t>(key.size()));
        return false;
    }
    key.truncate(kKeySize);
    m_key = std::move(key);
    return true;
}

// Never makes a key: a new one could not open a password that was sealed with another.
bool PasswordVault::loadKey()
{
    if (!m_key.isEmpty())
        return true;
    return sodiumReady() && readKey();
}

// The key file is made once per user: written to a private temporary file, then published with
// link(), which fails when another process has published its key first; that key then wins, so
// two copies of the program never end up with different keys.
bool PasswordVault::loadOrCreateKey()
{
    if (!m_key.isEmpty())
        return true;
    if (!sodiumReady())
        return false;
    const QByteArray folder = QFile::encodeName(m_keyFolder);
    if (!QDir().mkpath(m_keyFolder))
        return false;
    ::chmod(folder.constData(), 0700);
    // An existing key is taken before any is made, since replacing it would make the passwords
    // sealed with it unreadable.
    if (readKey())
        return true;
    if (QFile::exists(keyFilePath()))
        return false; // there, but damaged or unreadable: never replace a key silently

    QByteArray key(kKeySize, Qt::Uninitialized);
    randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    const QByteArray finalPath = QFile::encodeName(keyFilePath());
    const QByteArray tempPath = finalPath + ".tmp." + QByteArray::number(::getpid());
    // O_EXCL refuses a name that already exists, so the key goes only into a file created here,
    // and mode 0600 keeps it from other users from the start.
    const int fd = ::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The result guards the link below: a key written only in part never gets the final name.
    const bool written = writeAll(fd, key);
    ::close(fd);
    if (written && ::link(tempPath.constData(), finalPath.constData()) != 0) {
        // Another copy linked its key first, or none could be linked: the read below takes
        // whichever key is there.
    }
    ::unlink(tempPath.constData());
    // Wipes this copy. The key in use is read back from the published file, which may hold another
    // process's key and not this one.
    sodium_memzero(key.data(), static_cast<size_t>(key.size()));
    return readKey();
}

// Each call draws a new random nonce, so the same password gives a different text each time and
// stored forms cannot be compared for equality.
std::optional<QString> PasswordVault::protect(const QString &plain)
{
    if (!loadOrCreateKey())
        return std::nullopt;
    const QByteArray message = plain.toUtf8();
    // Room for a 24-byte nonce, the message and a 16-byte tag. A password of 6 bytes takes 46
    // bytes, which is 64 characters in Base64 and 69 with the prefix.
    QByteArray sealed(kNonceSize + message.size() + kTagSize, Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, kNonceSize);
    unsigned long long sealedLength = 0;
    // The ciphertext and tag are written straight after the nonce in the same buffer. No
    // additional data is bound in, so decryption must pass none either.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + kNonceSize, &sealedLength,
        reinterpret_cast<const unsigned char *>(message.constData()), static_cast<unsigned long long>(message.size()),
        nullptr, 0, nullptr, nonce, reinterpret_cast<const unsigned char *>(m_key.constData()));
    sealed.truncate(kNonceSize + static_cast<qsizetype>(sealedLength));
    return kPrefix + QString::fromLatin1(sealed.toBase64());
}

// Gives no value when the text is malformed, the key cannot be loaded or the key does not fit. An
// empty password is a value and not a failure.
std::optional<QString> PasswordVault::unprotect(const QString &stored)
{
    if (!isProtected(stored))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Anything shorter than nonce and tag, 40 bytes, cannot be a sealed text; the test also keeps
    // the message size computed below from going negative. Exactly 40 bytes hold an empty
    // password.
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
        return std::nullopt;
    if (!loadKey())
        return std::nullopt;
    const QByteArray &sealed = decoded.decoded;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray message(sealed.size() - kNonceSize - kTagSize, Qt::Uninitialized);
    unsigned long long messageLength = 0;
    // The tag is checked as part of decryption, so a wrong key or a changed byte gives a nonzero
    // result and not a garbled password.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char *>(message.data()), &messageLength, nullptr,
            nonce + kNonceSize, static_cast<unsigned long long>(sealed.size() - kNonceSize),
            nullptr, 0, nonce, reinterpret_cast<const unsigned char *>(m_key.constData())) != 0) {
        return std::nullopt;
    }
    message.truncate(static_cast<qsizetype>(messageLength));
    return QString::fromUtf8(message);
}
