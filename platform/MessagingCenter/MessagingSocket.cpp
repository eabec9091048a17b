/*
 * Carries the exchange between centres and servers over Unix stream sockets found by folder and
 * name. connectTo and listenOn both resolve the name through FolderAddress. The message itself
 * travels as a frame, a four-byte length and then a property list, while single bytes mark the
 * steps between; all of it goes through writeAll and readAll, which finish partial transfers.
 */
#include "MessagingSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Device.h"
#include "PropertyList.h"

namespace {
// Addresses the socket through an open folder descriptor, so a long host path still fits the small
// sun_path: descriptor 7 and name "abc" give "/proc/self/fd/7/abc", 19 characters. The path works
// only while the descriptor is open, so the object must live until connect or bind is done.
struct FolderAddress {
    int folder = -1;
    sockaddr_un address{};
    bool ok = false;
    FolderAddress(const std::string& deviceFolder, const std::string& name) {
        // The name has to be one plain entry of the folder; a slash or a dot name would lead
        // elsewhere.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return;
        folder = ::open(Device::shared().hostPath(deviceFolder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) return;
        std::string path = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
        // The equal case is refused too, as the closing zero needs a place.
        if (path.size() >= sizeof(address.sun_path)) return;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ok = true;
    }
    ~FolderAddress() {
        if (folder >= 0) ::close(folder);
    }
};

bool writeAll(int fd, const void* data, size_t size) {
    auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could
        // end the process.
        ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool readAll(int fd, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::recv(fd, bytes, size, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the peer closed, so a transfer cut off midway counts as a failure.
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

int MessagingSocket::connectTo(const std::string& deviceFolder, const std::string& name) {
    FolderAddress where(deviceFolder, name);
    if (!where.ok) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&where.address), sizeof(where.address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int MessagingSocket::listenOn(const std::string& deviceFolder, const std::string& name) {
    FolderAddress where(deviceFolder, name);
    if (!where.ok) return -1;
    struct stat info {};
    // bind fails on an existing name, so a socket file left behind has to go first. The lookup
    // does not follow links: a symbolic link counts as something other than a socket.
    if (::fstatat(where.folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISSOCK(info.st_mode)) return -1;   // never replaces anything but an old socket
        ::unlinkat(where.folder, name.c_str(), 0);
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&where.address), sizeof(where.address)) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<unsigned> MessagingSocket::peerUid(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The kernel supplies these credentials; the peer does not send them in the exchange.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return std::nullopt;
    return credentials.uid;
}

bool MessagingSocket::writeFrame(int fd, const std::shared_ptr<NSDictionary>& dictionary) {
    std::string bytes = PropertyList::serialize(dictionary ? dictionary : NSDictionary::make(), true);
    uint32_t size = static_cast<uint32_t>(bytes.size());
    // Highest byte first and without counting the header: 300 bytes give 0, 0, 1, 44. A null
    // dictionary is sent as an empty one.
    unsigned char header[4] = {static_cast<unsigned char>(size >> 24), static_cast<unsigned char>(size >> 16),
                               static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size)};
    return writeAll(fd, header, 4) && writeAll(fd, bytes.data(), bytes.size());
}

std::shared_ptr<NSDictionary> MessagingSocket::readFrame(int fd, size_t maximumBytes) {
    unsigned char header[4];
    if (!readAll(fd, header, 4)) return nullptr;
    size_t size = (size_t(header[0]) << 24) | (size_t(header[1]) << 16) | (size_t(header[2]) << 8) | size_t(header[3]);
    // Checked before the buffer is allocated, so the length sent by the peer cannot ask for more
    // than the limit; a size equal to it passes.
    if (size > maximumBytes) return nullptr;
    std::string bytes(size, '\0');
    if (!readAll(fd, bytes.data(), size)) return nullptr;
    try {
        return cast<NSDictionary>(PropertyList::parse(bytes, "message"));
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool MessagingSocket::writeByte(int fd, unsigned char byte) { return writeAll(fd, &byte, 1); }

bool MessagingSocket::readByte(int fd, unsigned char& byte, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int rc;
    // A negative timeout waits without limit. An interrupted poll starts again with the full
    // timeout.
    do rc = ::poll(&p, 1, timeoutMs);
    while (rc < 0 && errno == EINTR);
    // poll also reports a hang-up as ready; the read then finds no byte and the result is false.
    return rc == 1 && readAll(fd, &byte, 1);
}
