#pragma once
// The search of the installed apps' folders for audio files. This part holds what decides
// whether a file is audio: the list of audio extensions (each search object has its own), the
// video test for containers that may hold video, and the content test through libmagic for
// files without extension, which the folder browser uses too.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "NSArray.h"
#include "NSDictionary.h"

class ALApplicationList;
class AppsTableViewController;
class CoreDataHelper;
class ID3Tag;
class ID3TagParser;
class NSManagedObject;
class NSManagedObjectContext;
class NSURL;
class TrovixApp;
class TrovixFile;

class FileSearch : public NSObject {
public:
    FileSearch();

    // The extension list, and the app list taken once (a search made this way serves only for
    // its extension list).
    // The audio extensions, lower case; membership is exact.
    const std::shared_ptr<NSArray>& extensions() const { return extensions_; }
    void defineExtensions();

    // For a file whose extension is in the list: YES unless it is an MP4, M4V, 3GP or 3G2
    // container (any case) that holds a video track.
    static bool extraCheck(const std::string& path);
    // YES when the asset of the file has a video track; a file that cannot be read has none.
    static bool isAVFileVideo(const std::string& path);
    // YES when libmagic's MIME type of the file holds the word of the audio file type. Below
    // iOS 11 only; NO without libmagic ("libmagic is missing! ..." in the log) and when
    // libmagic fails ("error: ..." in the log).
    static bool magicFileCheck(const std::string& path);

    // ---- the search ----
    // init plus a copy of the helper for the search's own context; the totals at 0; a new
    // process-wide tag parser working on that copy.
    explicit FileSearch(const std::shared_ptr<CoreDataHelper>& coreDataHelper);
    static std::shared_ptr<FileSearch> initWithCoreDataHelper(const std::shared_ptr<CoreDataHelper>& coreDataHelper);

    // One run: partial (records kept, apps with a complete record skipped) or not (app records
    // deleted first: all of them, or only bundleIdentifier's for a one-app refresh). The end
    // selector (empty for none) is sent to the Apps screen on the main queue at the end.
    void performSearchWithCallAtEndForOneApp(bool partial, const std::string& endSelector,
                                             const std::optional<std::string>& bundleIdentifier);
    // One pass over one folder (bundle or data) of one app.
    void processOneAppForSearchUsingAndSearchDataContainer(const std::string& bundleIdentifier, bool partial,
                                                           const std::shared_ptr<AppsTableViewController>& screen,
                                                           bool dataContainer);
    void fileFoundForAppAtPathFoundInDataContainer(const std::string& relativePath, const std::shared_ptr<TrovixApp>& app,
                                                   const std::string& root, bool dataContainer);
    void addTrovixFileForAppAtPathFoundInDataContainer(const std::string& relativePath, const std::shared_ptr<TrovixApp>& app,
                                                       const std::string& root, bool dataContainer);
    std::shared_ptr<ID3Tag> getID3TagsForURL(const std::shared_ptr<NSURL>& url);
    // The root folder that the file's pass walked.
    std::string getAppPathForTrovixFile(const std::shared_ptr<TrovixFile>& file);
    std::shared_ptr<TrovixApp> getApp(const std::string& bundleIdentifier);
    std::shared_ptr<TrovixApp> addApp(const std::string& bundleIdentifier);
    void deleteManagedObject(const std::shared_ptr<NSManagedObject>& object);
    void saveData();

    int64_t totalTrovixFiles() const { return totalTrovixFiles_; }
    int64_t totalTrovixApps() const { return totalTrovixApps_; }
    int64_t totalRemovedApps() const { return totalRemovedApps_; }
    uint64_t currentAppTrovixFileCount() const { return currentAppTrovixFileCount_; }
    const std::string& overlayText() const { return overlayText_; }
    const std::shared_ptr<CoreDataHelper>& coreDataHelper() const { return coreDataHelper_; }
    void setCoreDataHelper(std::shared_ptr<CoreDataHelper> helper) { coreDataHelper_ = std::move(helper); }
    const std::shared_ptr<ALApplicationList>& al() const { return al_; }
    void setAl(std::shared_ptr<ALApplicationList> list) { al_ = std::move(list); }

    // The process-wide tag parser (replaced by every search made with a helper).
    static std::shared_ptr<ID3TagParser> sharedTagParser();

    // The audio build's addition (answered only once the audio build is loaded): reads and
    // links the file's tags.
    void addTrovixFile_ExtraFields(const std::shared_ptr<TrovixFile>& file);

    // The methods the audio build adds ("addTrovixFile_ExtraFields:").
    static MethodTable& categoryMethods();

    std::string className() const override { return "FileSearch"; }

    static constexpr const char* kMagicLibraryPath = "/usr/lib/libmagic.dylib";
    static constexpr int kMagicFlags = 0x410;   // MAGIC_MIME_TYPE | MAGIC_MIME_ENCODING

protected:
    const MethodTable* methodTable() const override;

private:
    void postProgress(uint64_t count);
    // Whether the system has data folders, and whether a data pass follows the app's bundle pass.
    static bool hasDataPasses();
    bool dataPassFollows(const std::string& bundleIdentifier, bool system) const;
    // The search's own context (nil without a store).
    std::shared_ptr<NSManagedObjectContext> managedObjectContext() const;

    std::shared_ptr<NSArray> extensions_;
    int64_t totalTrovixFiles_ = 0;
    int64_t totalTrovixApps_ = 0;
    int64_t totalRemovedApps_ = 0;
    uint64_t currentAppTrovixFileCount_ = 0;
    std::string overlayText_;
    std::shared_ptr<AppsTableViewController> atvc_;
    std::shared_ptr<CoreDataHelper> coreDataHelper_;
    std::shared_ptr<ALApplicationList> al_;
    // The reading of the installed apps that the current run walks.
    std::shared_ptr<NSDictionary> applications_;
    // The root each pass of the current run walked, by bundle identifier and data flag.
    std::map<std::pair<std::string, bool>, std::string> passRoots_;
    // The apps whose record the current run has made.
    std::set<std::string> recordsOfThisRun_;
};
