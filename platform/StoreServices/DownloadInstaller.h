#pragma once
// The work of one download: the file copied complete into the device's media folders (a
// temporary name, then a rename), then its entry written: the music library's rows in one
// transaction, or the ringtone store's plist replaced by a rename. A failure leaves neither the
// file nor an entry. Like the app's store, nothing waits for the disk (no fsync, the library's
// journal synchronous=NORMAL): what a killed process wrote stays whole; a power cut may lose
// the last imports, never leave half of one.
#include <memory>
#include <string>

#include "NSError.h"

class SSDownload;

class DownloadInstaller {
public:
    static constexpr const char* kMusicFolder = "/var/mobile/Media/iTunes_Control/Music";
    static constexpr const char* kRingtonesFolder = "/var/mobile/Media/iTunes_Control/Ringtones";
    static constexpr const char* kRingtonesPlist = "/var/mobile/Media/iTunes_Control/iTunes/Ringtones.plist";

    // True when the download's file and entry are in; otherwise error says why.
    static bool install(const SSDownload& download, std::shared_ptr<NSError>& error);
    // Copies a host file into a host folder under a new name; the copy is complete on disk
    // before it gets that name. The name is returned ("" with error set on a failure).
    static std::string copyComplete(const std::string& hostSource, const std::string& hostFolder,
                                    const std::string& extension, std::string& error);
    // Writes bytes to a host path through a temporary file and a rename.
    static bool replaceFile(const std::string& hostPath, const std::string& bytes, std::string& error);
};
