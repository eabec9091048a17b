/*
 * Streams files from the device into a deflated zip archive, holding one open minizip handle
 * between calls. The handle is null whenever no archive is open, and the adding and closing
 * methods refuse to work then. An entry that fails partway is still closed, but its failure is
 * reported to the caller.
 */
#include "ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <minizip/zip.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "Device.h"

namespace {
constexpr unsigned kUTF8NamesFlag = 1u << 11;   // general purpose bit 11: names are UTF-8
constexpr size_t kChunk = 1 << 20;

zip_fileinfo infoFor(const struct stat& st) {
    zip_fileinfo info{};
    std::tm local{};
    time_t when = st.st_mtime;
    localtime_r(&when, &local);
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    // The C calendar counts years from 1900, whereas the month stays zero-based because minizip
    // expects 0 to 11.
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    // Unix permissions live in the upper 16 bits of the external attributes: mode 0644 becomes
    // 0x01A40000.
    info.external_fa = static_cast<uLong>(st.st_mode & 0777) << 16;
    return info;
}
}  // namespace

ZipArchive::~ZipArchive() {
    if (zip_) zipClose(static_cast<zipFile>(zip_), nullptr);
}

bool ZipArchive::CreateZipFile2(const std::string& path) {
    if (zip_) {
        zipClose(static_cast<zipFile>(zip_), nullptr);
        zip_ = nullptr;
    }
    std::string host = Device::shared().hostPath(path, false);
    if (::unlink(host.c_str()) != 0 && errno != ENOENT) return false;
    zip_ = zipOpen64(host.c_str(), APPEND_STATUS_CREATE);
    return zip_ != nullptr;
}

bool ZipArchive::addFileToZipNewname(const std::string& file, const std::string& newname) {
    if (!zip_ || newname.empty()) return false;
    auto zf = static_cast<zipFile>(zip_);
    std::string host = Device::shared().hostPath(file);
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    zip_fileinfo info = infoFor(st);
    // Zip64 has to be chosen before the data is written, since it affects the entry's local
    // header.
    int large = st.st_size >= 0xffffffffLL ? 1 : 0;
    if (zipOpenNewFileInZip4_64(zf, newname.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                0x0314 /* made by Unix, version 2.0 */, kUTF8NamesFlag, large) != ZIP_OK) {
        ::close(fd);
        return false;
    }
    std::vector<char> buffer(kChunk);
    bool ok = true;
    off_t total = 0;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        total += n;
        if (zipWriteInFileInZip(zf, buffer.data(), static_cast<unsigned>(n)) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    // A file that shrank while it was read is not what was asked for.
    if (total != st.st_size) ok = false;
    // The close stands first in the condition so that it runs even after a failed read or write;
    // an entry left open would get in the way of the next one.
    return zipCloseFileInZip(zf) == ZIP_OK && ok;
}

bool ZipArchive::CloseZipFile2() {
    if (!zip_) return false;
    auto zf = static_cast<zipFile>(zip_);
    // Cleared before the close, so that the destructor cannot close the same handle again, even
    // when this close fails.
    zip_ = nullptr;
    return zipClose(zf, nullptr) == ZIP_OK;
}
