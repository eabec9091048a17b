/*
 * Turns a finished download into a file in the media folders plus an entry that names it.
 * install() picks the path by kind: ringtones and tones go to a plist, everything else to the
 * SQLite library. Both paths copy the file first through copyComplete(), because the entry needs
 * the name chosen there, and delete that copy if the entry cannot be written. One mutex is held
 * for the whole install and covers the cached library connection as well as the reading and
 * rewriting of the plist.
 */
#include "DownloadInstaller.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

#include "AVAsset.h"
#include "Device.h"
#include "MediaLibraryDatabase.h"
#include "NSDate.h"
#include "NSDictionary.h"
#include "NSFileManager.h"
#include "NSNumber.h"
#include "NSString.h"
#include "PropertyList.h"
#include "SSDownload.h"

namespace {
const char* const kErrorDomain = "SSErrorDomain";

std::string randomName(size_t letters) {
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> letter(0, 25);
    std::string name;
    for (size_t i = 0; i < letters; ++i) name += static_cast<char>('A' + letter(generator));
    return name;
}

std::string lowercase(std::string text) {
    // The cast matters: std::tolower is undefined for negative values, which bytes of UTF-8 text
    // can be where char is signed.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// write() may take only part of the data: if 4096 of 65536 bytes go out, the loop carries on with
// the remaining 61440. A return of 0 counts as a failure, so the loop cannot spin without
// progress.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A temporary file of the folder, opened for writing; -1 when it cannot be made.
int createTemporary(const std::string& hostFolder, std::string& temporary) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The temporary file sits in the destination folder itself, since link() and rename()
        // cannot cross file systems.
        temporary = hostFolder + "/.download-" + randomName(8) + ".part";
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only a name that is already taken is worth another try. Any other failure returns -1 at
        // once, with errno left for the caller's message.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

std::string text(const std::optional<std::string>& value) { return value.value_or(""); }

// A missing date becomes the current time; installIntoLibrary() passes nullptr on purpose to stamp
// date_added.
int64_t seconds(const std::shared_ptr<NSDate>& date) {
    return date ? static_cast<int64_t>(date->timeIntervalSince1970()) : static_cast<int64_t>(NSDate::date()->timeIntervalSince1970());
}

int64_t fileSize(const std::string& hostPath) {
    struct stat info {};
    return ::stat(hostPath.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

// A short digest of the file's bytes (FNV-1a), what the library keeps as its integrity.
std::string digest(const std::string& hostPath) {
    uint64_t hash = 1469598103934665603ull;
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            for (ssize_t i = 0; i < n; ++i) hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
        ::close(fd);
    }
    return NSString::stringWithFormat("%016llx", static_cast<unsigned long long>(hash));
}

// Returns false so that a caller can set the error and leave in one statement. The code tells
// which step failed: 2 is the copy in both installers, for example, and 4 the library's rows.
bool failWith(std::shared_ptr<NSError>& error, long long code, const std::string& message) {
    error = NSError::make(kErrorDomain, code, message);
    return false;
}

// The library's connection, kept open between downloads (they all run on the download queue's
// serial queue) for as long as the file at the path stays the same one.
struct OpenLibrary {
    std::string hostPath;
    dev_t device = 0;
    ino_t inode = 0;
    std::unique_ptr<MediaLibraryDatabase> database;
};
std::mutex libraryMutex;
OpenLibrary& openedLibrary() {
    static OpenLibrary opened;
    return opened;
}

// The pointer belongs to the cached OpenLibrary and holds until a later call reopens or drops the
// connection. Call it with libraryMutex held.
MediaLibraryDatabase* openLibrary(const std::string& hostPath, std::string& error) {
    auto& opened = openedLibrary();
    struct stat info {};
    // The path alone is not enough: if the library file was deleted or replaced, the old
    // connection would go on writing to a file that no longer has this name. Comparing device and
    // inode detects that and forces a reopen.
    bool same = opened.database && opened.hostPath == hostPath && ::stat(hostPath.c_str(), &info) == 0 &&
                info.st_dev == opened.device && info.st_ino == opened.inode;
    if (same) return opened.database.get();
    opened.database = MediaLibraryDatabase::openOrCreate(hostPath, error);
    // The stat comes after opening because openOrCreate() may just have made the file. On failure
    // the cache is emptied, so the next download tries again.
    if (!opened.database || ::stat(hostPath.c_str(), &info) != 0) {
        opened.database.reset();
        return nullptr;
    }
    opened.hostPath = hostPath;
    opened.device = info.st_dev;
    opened.inode = info.st_ino;
    return opened.database.get();
}

// Expects metadata and its primaryAssetURL to be present, which install() has checked.
bool installIntoLibrary(const SSDownload& download, const std::string& kind, std::shared_ptr<NSError>& error) {
    auto metadata = download.metadata();
    auto& device = Device::shared();
    std::string source = device.hostPath(metadata->primaryAssetURL()->path());
    // Spreads files over fifty folders, F00 to F49; a draw of 57 gives 57 % 50 = 7 and so "F07".
    std::string folderName = NSString::stringWithFormat("F%02i", static_cast<int>(std::random_device{}() % 50));
    std::string folder = std::string(DownloadInstaller::kMusicFolder) + "/" + folderName;
    if (!NSFileManager::defaultManager()->createDirectoryAtPath(folder, true))
        return failWith(error, 1, "cannot make " + folder);
    std::string hostFolder = device.hostPath(folder);
    std::string message;
    std::string name = DownloadInstaller::copyComplete(source, hostFolder,
                                                       lowercase(NSString::pathExtension(metadata->primaryAssetURL()->path())),
                                                       message);
    if (name.empty()) return failWith(error, 2, message);
    std::string hostFile = hostFolder + "/" + name;

    auto removeCopy = [&] { ::unlink(hostFile.c_str()); };
    std::string libraryFolder = NSString::stringByDeletingLastPathComponent(MediaLibraryDatabase::kDevicePath);
    NSFileManager::defaultManager()->createDirectoryAtPath(libraryFolder, true);
    auto library = openLibrary(device.hostPath(MediaLibraryDatabase::kDevicePath), message);
    if (!library) {
        removeCopy();
        return failWith(error, 3, "music library: " + message);
    }
    // Any kind other than "song" and "podcast" is stored as 8, so an unfamiliar kind is filed and
    // not refused.
    int64_t mediaType = kind == "song" ? 1 : kind == "podcast" ? 4 : 8;
    auto number = [](const std::shared_ptr<NSNumber>& n) -> int64_t { return n ? n->longLongValue() : 0; };
    double duration = metadata->durationInMilliseconds() ? metadata->durationInMilliseconds()->doubleValue() : 0;
    auto released = metadata->releaseDateString();
    // The release date may arrive as an NSDate or as text. A date is stored as whole seconds since
    // 1970 in decimal, text as it stands.
    std::string releasedText = cast<NSDate>(released)
                                   ? std::to_string(static_cast<long long>(cast<NSDate>(released)->timeIntervalSince1970()))
                                   : NSString::textOf(released);
    // The same folder as above, but written relative to the Media directory; it must change
    // together with kMusicFolder. The item's location column then holds just the file name.
    std::string base = "iTunes_Control/Music/" + folderName;
    // IMMEDIATE takes SQLite's write lock up front, so a library busy with another writer fails
    // here, before any row is written.
    bool ok = library->execute("BEGIN IMMEDIATE", message);
    if (ok) {
        ok = library->run("INSERT OR IGNORE INTO base_location (path) VALUES (?)", {base}, message);
        // An ignored insert does not update the last row id, so the id is looked up by path, which
        // works for new and existing folders alike.
        auto baseId = ok ? library->queryInteger("SELECT base_location_id FROM base_location WHERE path = ?", {base}) : std::nullopt;
        ok = ok && baseId;
        ok = ok && library->run("INSERT INTO item (media_type, location_kind_id, base_location_id, date_added) VALUES (?, 1, ?, ?)",
                                {mediaType, baseId.value_or(0), seconds(nullptr)}, message);
        // Must be read straight after the item insert, as the next insert would change it. The
        // three tables below use it to refer to the item. If a step above failed, the value is not
        // used.
        int64_t pid = library->lastInsertRowId();
        // In this chain of "ok = ok && ..." the first failure skips the remaining statements, so
        // message still holds its reason at the end.
        ok = ok && library->run(
                       "INSERT INTO item_extra (item_pid, title, sort_title, location, file_size, integrity, date_purchased, "
                       "date_released, year, track_number, total_time_ms, artist, album, genre, composer, copyright, "
                       "episode_guid, has_artwork) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {pid, text(metadata->title()), text(metadata->sortTitle()), name, fileSize(hostFile), digest(hostFile),
                        seconds(metadata->purchaseDate()), releasedText, number(metadata->releaseYear()),
                        number(metadata->indexInCollection()), duration, text(metadata->artistName()),
                        text(metadata->collectionName()), text(metadata->genre()), text(metadata->composerName()),
                        text(metadata->copyright()), text(metadata->podcastEpisodeGUID()),
                        int64_t(download.artworkData() && download.artworkData()->length() > 0)},
                       message);
        ok = ok && library->run("INSERT INTO item_search (item_pid, search_title, search_artist, search_album) VALUES (?, ?, ?, ?)",
                                {pid, lowercase(text(metadata->title())), lowercase(text(metadata->artistName())),
                                 lowercase(text(metadata->collectionName()))},
                                message);
        ok = ok && library->run("INSERT INTO item_stats (item_pid) VALUES (?)", {pid}, message);
        ok = ok && library->execute("COMMIT", message);
        if (!ok) {
            std::string ignored;
            // The connection outlives this download, so a transaction left open would make the
            // next BEGIN fail. The separate string keeps the rollback from overwriting the message
            // of the real failure.
            library->execute("ROLLBACK", ignored);
        }
    }
    if (!ok) {
        // The rollback covers only the rows; the file was copied before the transaction began and
        // has to be removed by hand.
        removeCopy();
        return failWith(error, 4, "music library: " + message);
    }
    return true;
}

bool installRingtone(const SSDownload& download, const std::string& kind, std::shared_ptr<NSError>& error) {
    auto metadata = download.metadata();
    auto& device = Device::shared();
    auto files = NSFileManager::defaultManager();
    if (!files->createDirectoryAtPath(DownloadInstaller::kRingtonesFolder, true))
        return failWith(error, 1, std::string("cannot make ") + DownloadInstaller::kRingtonesFolder);
    std::string plistFolder = NSString::stringByDeletingLastPathComponent(DownloadInstaller::kRingtonesPlist);
    files->createDirectoryAtPath(plistFolder, true);

    // The store as it is; a file that is there but cannot be read is not replaced.
    std::shared_ptr<NSDictionary> store;
    if (files->fileExistsAtPath(DownloadInstaller::kRingtonesPlist)) {
        try {
            store = cast<NSDictionary>(PropertyList::readFile(DownloadInstaller::kRingtonesPlist));
        } catch (const NSException&) {
            store = nullptr;
        }
        // Checked before the copy is made, so there is no file to clean up on this exit.
        if (!store) return failWith(error, 5, "ringtone store cannot be read");
    } else {
        store = NSDictionary::make();
    }
    auto tones = cast<NSDictionary>(store->objectForKey("Ringtones"));
    if (!tones) {
        tones = NSDictionary::make();
        // The new entry is added to tones while store is what gets serialized, so a fresh
        // dictionary has to be attached here or the tone would be lost.
        store->setObject(tones, "Ringtones");
    }

    std::string hostFolder = device.hostPath(DownloadInstaller::kRingtonesFolder);
    std::string message;
    std::string name =
        DownloadInstaller::copyComplete(device.hostPath(metadata->primaryAssetURL()->path()), hostFolder, "m4r", message);
    if (name.empty()) return failWith(error, 2, message);

    CMTime length = AVAsset::assetWithURL(metadata->primaryAssetURL())->duration();
    // Multiplying before dividing keeps the milliseconds: 66150 units at 44100 per second give
    // 66150000 / 44100 = 1500, while dividing first would give 1000. An invalid time or a
    // timescale of 0 is recorded as 0.
    long long milliseconds =
        (length.flags & kCMTimeFlags_Valid) && length.timescale > 0 ? length.value * 1000 / length.timescale : 0;
    tones->setObject(NSDictionary::make({{"Name", NSString::make(text(metadata->title()))},
                                         {"Kind", NSString::make(kind)},
                                         {"Total Time", NSNumber::make(milliseconds)}}),
                     name);
    // The plist is replaced only once the tone's file is in place, so the stored entry does not
    // name a file still being copied. The edited store lives only in memory until then, and a
    // failed replace needs just the copy removed.
    if (!DownloadInstaller::replaceFile(device.hostPath(DownloadInstaller::kRingtonesPlist), PropertyList::serialize(store),
                                        message)) {
        ::unlink((hostFolder + "/" + name).c_str());
        return failWith(error, 6, "ringtone store: " + message);
    }
    return true;
}
}  // namespace

bool DownloadInstaller::install(const SSDownload& download, std::shared_ptr<NSError>& error) {
    std::lock_guard<std::mutex> lock(libraryMutex);
    auto metadata = download.metadata();
    auto kind = metadata ? metadata->kind() : std::nullopt;
    // kind is empty when there is no metadata, so testing it first keeps the second check from
    // dereferencing null.
    if (!kind || !metadata->primaryAssetURL()) return failWith(error, 7, "nothing to download");
    if (*kind == "ringtone" || *kind == "tone") return installRingtone(download, *kind, error);
    return installIntoLibrary(download, *kind, error);
}

std::string DownloadInstaller::copyComplete(const std::string& hostSource, const std::string& hostFolder,
                                            const std::string& extension, std::string& error) {
    int in = ::open(hostSource.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = std::string("cannot read the file: ") + std::strerror(errno);
        return "";
    }
    std::string temporary;
    int out = createTemporary(hostFolder, temporary);
    if (out < 0) {
        error = std::string("cannot write in the media folder: ") + std::strerror(errno);
        ::close(in);
        return "";
    }
    char buffer[65536];
    ssize_t n = 0;
    bool ok = true;
    // A read of 0 bytes is the end of the file. An interrupted read leaves ok true and is simply
    // repeated.
    while (ok && (n = ::read(in, buffer, sizeof buffer)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            ok = writeAll(out, buffer, static_cast<size_t>(n));
        }
    }
    ::close(in);
    // close() stands first so that it runs even after a failed copy, and its result counts because
    // a write error may be reported only then.
    ok = ::close(out) == 0 && ok;
    std::string name;
    for (int attempt = 0; ok && attempt < 16 && name.empty(); ++attempt) {
        // Gives names such as "QXZB.m4r", or "QXZB" without a dot when the extension is empty.
        std::string candidate = randomName(4) + (extension.empty() ? "" : "." + extension);
        // link() never replaces: a name already taken is tried again.
        if (::link(temporary.c_str(), (hostFolder + "/" + candidate).c_str()) == 0) name = candidate;
        else if (errno != EEXIST) ok = false;
    }
    if (!ok || name.empty()) error = std::string("cannot write in the media folder: ") + std::strerror(errno);
    ::unlink(temporary.c_str());
    // On success the temporary name and the new one were links to the same file, so removing the
    // first leaves the copy intact. After sixteen taken names ok is still true but name is empty,
    // which callers treat as a failure.
    return ok ? name : "";
}

// Readers of hostPath see either the old contents or the new ones in full, because rename() swaps
// the name in one step. Until then the old file is untouched, so a failed write costs only the
// temporary file.
bool DownloadInstaller::replaceFile(const std::string& hostPath, const std::string& bytes, std::string& error) {
    std::string folder = NSString::stringByDeletingLastPathComponent(hostPath);
    std::string temporary;
    int out = createTemporary(folder, temporary);
    if (out < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = writeAll(out, bytes.data(), bytes.size());
    ok = ::close(out) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), hostPath.c_str()) == 0;
    if (!ok) {
        error = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
